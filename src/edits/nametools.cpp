#include "nametools.h"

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

// \p text through \p map, then \p suffix, written into \p out. False, with
// \p out in no particular state, when the mapped text is longer than \p limit
// bytes.
bool mapInto(const CharMap &map, std::string_view text, std::string_view suffix, std::size_t limit,
    std::string &out)
{
    out.resize(text.size() * CharMap::MaxReplacement + suffix.size());
    const std::size_t length = map.write(text, out.data());
    if (length > limit)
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
    forEachCheckedRow(list, [&](int row, std::string_view name, std::string &out) {
        if (!options.keepExtension)
            return mapInto(map, name, {}, MaxConvertedLength, out);
        const SplitName split = splitName(list, row, name);
        return mapInto(map, split.base, split.fileExt, MaxConvertedLength, out);
    });
}

void ConvertCase(RenameList &list, CaseDirection direction)
{
    const CharMap &map = CaseMap(direction);
    forEachCheckedRow(list, [&](int, std::string_view name, std::string &out) {
        return mapInto(map, name, {}, std::string_view::npos, out);
    });
}

} // namespace velmaro
