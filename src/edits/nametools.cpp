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

// Calls edit(row, workingName, scratch) for each checked data row, in order,
// and writes the new name it returns, which may live in scratch, into the
// row's new-name cell; nothing when it returns no name. RowCount is read once:
// no tool changes it. One scratch buffer serves every row, so a row costs no
// allocation of its own.
template <typename Edit> void forEachCheckedRow(RenameList &list, Edit edit)
{
    std::string scratch;
    const int rows = list.rowCount();
    for (int row = 1; row < rows; ++row) {
        if (!list.isChecked(row))
            continue;
        if (const std::optional<std::string_view> newName
            = edit(row, list.workingName(row), scratch))
            list.setCell(RenameList::ColNewName, row, *newName);
    }
}

// \p text through \p map, then \p suffix, written into \p buffer, which grows
// only when a longer name comes. No result when the mapped text is longer than
// \p limit bytes.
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
        return std::optional<std::string_view>(out);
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
        return std::optional<std::string_view>(out);
    });
}

void SwapAroundDelimiter(RenameList &list, const SwapOptions &options)
{
    forEachCheckedRow(list, [&](int row, std::string_view name, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(list, row, name) : SplitName { name, {} };
        SwapAround(split.base, options.delimiter, out);
        out.append(split.fileExt);
        return std::optional<std::string_view>(out);
    });
}

EditStatus ReplaceText(RenameList &list, const ReplaceOptions &options)
{
    if (!IsValidNameText(options.newText))
        return EditStatus::InvalidText;
    forEachCheckedRow(list, [&](int, std::string_view name, std::string &out) {
        StringReplace(name, options.oldText, options.newText, options.replaceAll, out);
        return std::optional<std::string_view>(out);
    });
    return EditStatus::Done;
}

void ConvertWidth(RenameList &list, const WidthOptions &options)
{
    const CharMap &map = WidthMap(options.direction);
    // The conversion has room for 255 bytes; a longer result leaves the row
    // alone rather than being cut inside a name.
    forEachCheckedRow(list, [&](int row, std::string_view name, std::string &buffer) {
        if (!options.keepExtension)
            return mapInto(map, name, {}, MaxConvertedLength, buffer);
        const SplitName split = splitName(list, row, name);
        return mapInto(map, split.base, split.fileExt, MaxConvertedLength, buffer);
    });
}

void ConvertCase(RenameList &list, CaseDirection direction)
{
    const CharMap &map = CaseMap(direction);
    forEachCheckedRow(list, [&](int, std::string_view name, std::string &buffer) {
        return mapInto(map, name, {}, std::string_view::npos, buffer);
    });
}

} // namespace velmaro
