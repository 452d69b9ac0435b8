#include "nametools.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "bytecopy.h"
#include "cp932.h"
#include "namerules.h"
#include "stringedits.h"

namespace velmaro {
namespace {

// Calls edit(row, workingName, out) for each checked data row, in order. An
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
        if (list.isChecked(row) && edit(row, list.workingName(row), out))
            list.swapNewName(row, out);
    }
}

// Calls convert(row, workingName, buffer) for each checked data row, in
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
        if (!list.isChecked(row))
            continue;
        if (const std::optional<std::string_view> newName
            = convert(row, list.workingName(row), buffer))
            list.setCell(RenameList::ColNewName, row, *newName);
    }
}

// \p text through \p map, then \p suffix, written into \p buffer. No result
// when the mapped text is longer than \p limit bytes.
std::optional<std::string_view> mapInto(const CharMap &map, std::string_view text,
    std::string_view suffix, std::size_t limit, std::string &buffer)
{
    const std::size_t room = text.size() * CharMap::MaxReplacement + suffix.size();
    if (buffer.size() < room)
        buffer.resize(std::max(room, buffer.size() * 2));
    const std::size_t length = map.write(text, buffer.data());
    if (length > limit)
        return std::nullopt;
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
            return mapInto(map, name, {}, MaxConvertedLength, buffer);
        const SplitName split = splitName(list, row, name);
        return mapInto(map, split.base, split.fileExt, MaxConvertedLength, buffer);
    });
}

void ConvertCase(RenameList &list, CaseDirection direction)
{
    const CharMap &map = CaseMap(direction);
    forEachCheckedRowConverted(list, [&](int, std::string_view name, std::string &buffer) {
        return mapInto(map, name, {}, std::string_view::npos, buffer);
    });
}

} // namespace velmaro
