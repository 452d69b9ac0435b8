#include "edits/nametools.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "edits/bytecopy.h"
#include "model/cp932.h"
#include "model/namerules.h"
#include "edits/stringedits.h"

namespace velmaro {
namespace {

// The tools walk the rows with RenameList::editNewNames: only checked rows
// with an exact file name take part (no tool may turn the "?" of a name that
// could not be held into a name that would then be written), and each result
// goes into its cell without a copy.

// \p text written by \p write (which returns the bytes written, or npos), then
// \p suffix, into \p out. False, with \p out unspecified, when the written
// text is npos or longer than \p limit bytes. \p write may write up to
// CharMap::MaxReplacement bytes per byte of \p text.
template <class Write>
bool mapInto(std::string_view text, std::string_view suffix, std::size_t limit, const Write &write,
    std::string &out)
{
    out.resize(text.size() * CharMap::MaxReplacement + suffix.size());
    const std::size_t length = write(text, out.data());
    if (length == std::string_view::npos || length > limit)
        return false;
    CopyBytes(out.data() + length, suffix);
    out.resize(length + suffix.size());
    return true;
}

// A working name split for the tools that leave the extension aside: the
// name less its own extension, and the file's extension (ColExt) that takes
// its place.
struct SplitName {
    std::string_view base;
    std::string_view fileExt;
};

SplitName splitName(const RenameList::EditSource &source)
{
    const std::string_view name = source.workingName;
    const std::size_t baseLength = source.knownBaseLength != std::string_view::npos
        ? source.knownBaseLength
        : BaseLength(name);
    return { name.substr(0, baseLength), source.fileExt };
}

// Where the insert tool puts its text into the working name of \p source:
// at \p position, or with \p beforeExtension at the dot of the working
// name's own extension (one past its end when it has none).
std::ptrdiff_t insertPosition(
    const RenameList::EditSource &source, bool beforeExtension, int position)
{
    return beforeExtension ? static_cast<std::ptrdiff_t>(splitName(source).base.size()) + 1
                           : position;
}

// \p value in decimal digits, with zeros in front up to \p digits digits
// (all its digits when it has more), written into \p out.
void writeNumber(std::uint64_t value, int digits, std::string &out)
{
    char buffer[24];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view number(buffer, static_cast<std::size_t>(end.ptr - buffer));
    out.assign(static_cast<std::size_t>(std::max<std::ptrdiff_t>(
                   digits - static_cast<std::ptrdiff_t>(number.size()), 0)),
        '0');
    out.append(number);
}

// For each row that the tools edit, in list order, its place in the order of
// the files' modification times: oldest first, equal times in list order,
// and the rows without a time after all the others, in list order too.
std::vector<std::size_t> timeRanks(const RenameList &list, FileTimeReader *times)
{
    std::vector<std::optional<FileTime>> known;
    list.forEachEditedRow([&](std::string_view diskName) {
        known.push_back(times ? times->modifiedTime(diskName) : std::nullopt);
    });
    std::vector<std::size_t> order(known.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::optional<FileTime> &ta = known[a];
        const std::optional<FileTime> &tb = known[b];
        if (!ta || !tb)
            return ta.has_value() && !tb.has_value();
        return *ta < *tb;
    });
    std::vector<std::size_t> ranks(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        ranks[order[place]] = place;
    return ranks;
}

} // namespace

EditStatus InsertText(RenameList &list, const InsertOptions &options)
{
    if (!IsValidNameText(options.text))
        return EditStatus::InvalidText;
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        InsertAt(source.workingName,
            insertPosition(source, options.beforeExtension, options.position), options.text, out);
        return true;
    });
    return EditStatus::Done;
}

void DeleteText(RenameList &list, const DeleteOptions &options)
{
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(source) : SplitName { source.workingName, {} };
        // The file's own extension follows, whatever the working name carried.
        if (options.fromBack)
            DeleteLastBytes(split.base, options.count, out, split.fileExt);
        else
            DeleteBytes(split.base, options.start, options.count, out, split.fileExt);
        return true;
    });
}

void SwapAroundDelimiter(RenameList &list, const SwapOptions &options)
{
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(source) : SplitName { source.workingName, {} };
        SwapAround(split.base, options.delimiter, out, split.fileExt);
        return true;
    });
}

EditStatus ReplaceText(RenameList &list, const ReplaceOptions &options)
{
    if (!IsValidNameText(options.newText))
        return EditStatus::InvalidText;
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        StringReplace(
            source.workingName, options.oldText, options.newText, options.replaceAll, out);
        return true;
    });
    return EditStatus::Done;
}

void ConvertWidth(RenameList &list, const WidthOptions &options)
{
    const WidthConversion conversion(options.direction);
    // The conversion has room for 255 bytes; a longer result leaves the row
    // alone rather than being cut inside a name. The converted text ends at
    // its first zero byte, as a zero-terminated one does.
    const auto write = [&conversion](std::string_view text, char *dest) {
        return conversion.writeTerminated(text, dest, MaxConvertedLength);
    };
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(source) : SplitName { source.workingName, {} };
        return mapInto(split.base, split.fileExt, MaxConvertedLength, write, out);
    });
}

void ConvertCase(RenameList &list, CaseDirection direction)
{
    const CharMap &map = CaseMap(direction);
    const auto write = [&map](std::string_view text, char *dest) { return map.write(text, dest); };
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        return mapInto(source.workingName, {}, std::string_view::npos, write, out);
    });
}

void NumberRows(RenameList &list, const NumberOptions &options, FileTimeReader *times)
{
    const std::vector<std::size_t> ranks = options.order == NumberOrder::ModifiedTime
        ? timeRanks(list, times)
        : std::vector<std::size_t> {};
    std::size_t row = 0; // the edited rows so far
    std::string number;
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const std::size_t k = ranks.empty() ? row : ranks[row];
        ++row;
        writeNumber(std::uint64_t { options.start } + std::uint64_t { options.step } * k,
            options.digits, number);
        if (options.place == NumberPlace::WholeName) {
            out.assign(number);
            if (options.keepExtension)
                out.append(source.fileExt);
        } else {
            InsertAt(source.workingName,
                insertPosition(
                    source, options.place == NumberPlace::BeforeExtension, options.position),
                number, out);
        }
        return true;
    });
}

} // namespace velmaro
