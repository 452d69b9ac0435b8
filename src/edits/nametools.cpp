#include "nametools.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "bytecopy.h"
#include "cp932.h"
#include "namerules.h"
#include "stringedits.h"

namespace velmaro {
namespace {

// A row the tools act on: checked, and with a file name that stands for its
// name on disk, not one with a "?" in place of what it could not hold (no
// tool may turn that "?" into a name that would then be written).
bool takesPart(const RenameList &list, int row) noexcept
{
    return list.isChecked(row) && list.hasExactName(row);
}

// Calls edit(row, workingName, out) for each row that takes part, in order. An
// edit that returns true has written the row's new name into out, which then
// becomes the row's new-name cell without a copy; out takes over the cell's
// previous buffer for the next row, so a list whose cells held names before
// costs no allocation at all. An edit that returns false leaves the cell as
// it was. RowCount is read once: no tool changes it.
template <typename Edit> void forEachCheckedRow(RenameList &list, Edit edit)
{
    std::string out;
    const int rows = list.rowCount();
    for (int row = 1; row < rows; ++row) {
        if (takesPart(list, row) && edit(row, list.workingName(row), out))
            list.swapNewName(row, out);
    }
}

// Calls convert(row, workingName, buffer) for each row that takes part, in
// order, and copies the new name it returns, which lies in buffer, into the
// row's new-name cell; nothing when it returns none. The conversions write
// into one buffer that only grows: a result whose length is known only once
// it is written would otherwise need its room filled in first, which costs
// more than the copy.
template <typename Convert> void forEachCheckedRowConverted(RenameList &list, Convert convert)
{
    std::string buffer;
    const int rows = list.rowCount();
    for (int row = 1; row < rows; ++row) {
        if (!takesPart(list, row))
            continue;
        if (const std::optional<std::string_view> newName
            = convert(row, list.workingName(row), buffer))
            list.setCell(RenameList::ColNewName, row, *newName);
    }
}

// How mapInto treats a zero byte in the mapped text.
enum class AtZero { Keep, Cut };

// \p text through \p map, then \p suffix, written into \p buffer. No result
// when the mapped text is longer than \p limit bytes. With AtZero::Cut the
// mapped text ends at its first zero byte, as a zero-terminated one does.
std::optional<std::string_view> mapInto(const CharMap &map, std::string_view text,
    std::string_view suffix, std::size_t limit, AtZero atZero, std::string &buffer)
{
    const std::size_t room = text.size() * CharMap::MaxReplacement + suffix.size();
    if (buffer.size() < room)
        buffer.resize(std::max(room, buffer.size() * 2));
    std::size_t length = map.write(text, buffer.data());
    if (length > limit)
        return std::nullopt;
    if (atZero == AtZero::Cut) {
        if (const void *zero = std::memchr(buffer.data(), 0, length))
            length = static_cast<std::size_t>(static_cast<const char *>(zero) - buffer.data());
    }
    CopyBytes(buffer.data() + length, suffix);
    return std::string_view(buffer.data(), length + suffix.size());
}

// A working name split for the tools that leave the extension aside: the
// name less its own extension, and the file's extension (ColExt) that takes
// its place.
struct SplitName {
    std::string_view base;
    std::string_view fileExt;
};

SplitName splitName(const RenameList &list, int row, std::string_view name)
{
    const std::string_view fileExt = list.cell(RenameList::ColExt, row);
    // A row without a new name works on its file name, whose extension the
    // list already holds.
    if (list.cell(RenameList::ColNewName, row).empty())
        return { name.substr(0, name.size() - fileExt.size()), fileExt };
    return { name.substr(0, BaseLength(name)), fileExt };
}

} // namespace

EditStatus InsertText(RenameList &list, const InsertOptions &options)
{
    if (!IsValidNameText(options.text))
        return EditStatus::InvalidText;
    forEachCheckedRow(list, [&](int row, std::string_view name, std::string &out) {
        const std::ptrdiff_t position = options.beforeExtension
            ? static_cast<std::ptrdiff_t>(splitName(list, row, name).base.size()) + 1
            : options.position;
        InsertAt(name, position, options.text, out);
        return true;
    });
    return EditStatus::Done;
}

void DeleteText(RenameList &list, const DeleteOptions &options)
{
    forEachCheckedRow(list, [&](int row, std::string_view name, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(list, row, name) : SplitName { name, {} };
        if (options.fromBack)
            DeleteLastBytes(split.base, options.count, out);
        else
            DeleteBytes(split.base, options.start, options.count, out);
        // The file's own extension, whatever the working name carried.
        out.append(split.fileExt);
        return true;
    });
}

void SwapAroundDelimiter(RenameList &list, const SwapOptions &options)
{
    forEachCheckedRow(list, [&](int row, std::string_view name, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(list, row, name) : SplitName { name, {} };
        SwapAround(split.base, options.delimiter, out);
        out.append(split.fileExt);
        return true;
    });
}

EditStatus ReplaceText(RenameList &list, const ReplaceOptions &options)
{
    if (!IsValidNameText(options.newText))
        return EditStatus::InvalidText;
    forEachCheckedRow(list, [&](int, std::string_view name, std::string &out) {
        StringReplace(name, options.oldText, options.newText, options.replaceAll, out);
        return true;
    });
    return EditStatus::Done;
}

void ConvertWidth(RenameList &list, const WidthOptions &options)
{
    const CharMap &map = WidthMap(options.direction);
    // The conversion has room for 255 bytes; a longer result leaves the row
    // alone rather than being cut inside a name.
    forEachCheckedRowConverted(list, [&](int row, std::string_view name, std::string &buffer) {
        if (!options.keepExtension)
            return mapInto(map, name, {}, MaxConvertedLength, AtZero::Cut, buffer);
        const SplitName split = splitName(list, row, name);
        return mapInto(map, split.base, split.fileExt, MaxConvertedLength, AtZero::Cut, buffer);
    });
}

void ConvertCase(RenameList &list, CaseDirection direction)
{
    const CharMap &map = CaseMap(direction);
    forEachCheckedRowConverted(list, [&](int, std::string_view name, std::string &buffer) {
        return mapInto(map, name, {}, std::string_view::npos, AtZero::Keep, buffer);
    });
}

} // namespace velmaro
