#include "edits/nametools.h"

#include <string_view>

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

} // namespace

EditStatus InsertText(RenameList &list, const InsertOptions &options)
{
    if (!IsValidNameText(options.text))
        return EditStatus::InvalidText;
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const std::ptrdiff_t position = options.beforeExtension
            ? static_cast<std::ptrdiff_t>(splitName(source).base.size()) + 1
            : options.position;
        InsertAt(source.workingName, position, options.text, out);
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

} // namespace velmaro
