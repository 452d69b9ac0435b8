#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/largearrays.h"

namespace velmaro {

/// One file of a folder as the listing found it.
struct FileEntry {
    std::string name; ///< the name in code page 932, as the list shows it
    std::string disk; ///< the exact name on disk; empty when equal to name
    /// False when name shows "?" for what it could not hold (ListedName):
    /// no tool derives a new name from it.
    bool exact = true;
};

/// The rename list: a table of RowCount rows and five string columns. Row 0 is
/// the header, which holds no text here; rows 1 to RowCount - 1 are the data
/// rows, one per file, and there is always at least one. Every text is code
/// page 932; positions and lengths count bytes.
///
/// Besides the five cells, each row keeps the file's exact name on disk, so a
/// rename always starts from the bytes the folder holds.
class RenameList {
public:
    enum Column : int { ColCheck = 0, ColName = 1, ColNewName = 2, ColBase = 3, ColExt = 4 };
    static constexpr int ColumnCount = 5;

    /// One blank data row, unchecked.
    RenameList();

    /// Number of rows, header included; at least 2.
    [[nodiscard]] int rowCount() const noexcept { return static_cast<int>(m_rows.size()) + 1; }

    /// Makes the table \p count rows long (at least 2): rows past the end are
    /// dropped, new blank rows are appended.
    void setRowCount(int count);

    /// The text of cell (\p col, \p row); empty for the header row and for
    /// rows out of range. ColCheck reads "1", "0" or "". The view stays valid
    /// until the row is next written.
    [[nodiscard]] std::string_view cell(int col, int row) const noexcept
    {
        if (!inRange(row))
            return {};
        const Row &r = rowAt(row);
        switch (col) {
        case ColCheck:
            return checkText(r.check);
        case ColName:
            return r.name;
        case ColNewName:
            return r.newName;
        // baseLength never exceeds the name's length: it was measured on it.
        case ColBase:
            return { r.name.data(), r.baseLength };
        case ColExt:
            return { r.name.data() + r.baseLength, r.name.size() - r.baseLength };
        default:
            return {};
        }
    }

    /// Writes ColCheck or ColNewName of data row \p row. A check text other
    /// than "1", "0" and "" is stored as "0": it means unchecked all the same.
    /// ColName, ColBase and ColExt belong to the file and change only through
    /// setFile() and clearRow(). Out-of-range cells are ignored.
    void setCell(int col, int row, std::string_view text);

    /// Writes data row \p row for a file, as a load does: checked, the name,
    /// no new name, the name's base and extension.
    void setFile(int row, FileEntry file);

    /// Empties every cell of data row \p row (the check mark reads "").
    void clearRow(int row);

    /// Replaces the whole list by one checked row per file, in order, or by
    /// one blank row checked "1" when \p files is empty.
    void load(std::vector<FileEntry> files);

    /// The same with the files in the order of \p order, the indexes of
    /// \p files (each once), which come in an array of huge pages as a load
    /// of a large folder makes them (LoadFolderFiles).
    void load(LargeVector<FileEntry> files, const std::vector<std::size_t> &order);

    /// True when the data rows are the files named \p diskNames (distinct
    /// names on disk, as a folder holds them), one row each, in any order.
    [[nodiscard]] bool holdsFiles(const std::vector<std::string> &diskNames) const;

    /// Writes every data row as a load of its file writes it: checked "1",
    /// no new name; name, base, extension, name on disk and exactness stay.
    void resetToLoaded()
    {
        keepRows([](std::string_view) { return true; });
    }

    /// True when data row \p row is checked: its ColCheck is exactly "1".
    [[nodiscard]] bool isChecked(int row) const noexcept
    {
        return inRange(row) && rowAt(row).check == '1';
    }

    /// ColNewName of data row \p row when not empty, else its ColName.
    [[nodiscard]] std::string_view workingName(int row) const noexcept
    {
        if (!inRange(row))
            return {};
        const Row &r = rowAt(row);
        return r.newName.empty() ? std::string_view(r.name) : std::string_view(r.newName);
    }

    /// The exact name on disk of the file of data row \p row.
    [[nodiscard]] std::string_view diskName(int row) const noexcept
    {
        if (!inRange(row))
            return {};
        return diskOf(rowAt(row));
    }

    /// False when the file name of data row \p row shows "?" for something
    /// it could not hold (FileEntry::exact); true for any other row.
    [[nodiscard]] bool hasExactName(int row) const noexcept
    {
        return !inRange(row) || rowAt(row).exact;
    }

    /// Writes \p mark ("1" or "0") into ColCheck of every data row.
    void setAllChecks(std::string_view mark);

    /// What a tool derives a data row's new name from.
    struct EditSource {
        std::string_view workingName; ///< as workingName(row)
        std::string_view fileExt; ///< ColExt: the extension of the file name
        /// Bytes of workingName before its extension, when the list knows
        /// them without a search (the working name is the file name);
        /// std::string_view::npos otherwise.
        std::size_t knownBaseLength;
    };

    /// Calls \p edit(source, out) for each checked data row (ColCheck "1")
    /// whose file name is exact (hasExactName), first to last. An edit that
    /// returns true has written the row's new name into \p out (a string of
    /// unspecified content, to be overwritten), which becomes the row's
    /// ColNewName; one that returns false leaves the row as it was, whatever
    /// it did to \p out. No new name is copied: a row without one gets its
    /// result written straight into its empty cell, and a row with one swaps
    /// it for the result, handing its buffer on to the next row.
    template <typename Edit> void editNewNames(Edit edit);

    /// Calls \p visit(diskName) with the exact name on disk of the file of
    /// each data row that editNewNames() edits, in the same order.
    template <typename Visit> void forEachEditedRow(Visit visit) const;

    /// Calls \p keep(name) with the file name (ColName) of each data row,
    /// first to last, and keeps the rows for which it returns true, in their
    /// order, as a load of their files would write them: checked "1", no new
    /// name, the same name, base, extension, name on disk and exactness. When no row is
    /// kept the list is one blank row checked "1", as after a load of no
    /// files. The kept rows move up within the list, reusing its buffers.
    template <typename Keep> void keepRows(Keep keep);

private:
    struct Row {
        std::string name;
        std::string newName;
        std::string disk; // empty when the name on disk is `name` itself
        std::uint32_t baseLength = 0; // bytes; wide enough for any name handed in
        char check = 0; // '1', '0', or 0 for the empty text
        bool exact = true; // FileEntry::exact
    };

    [[nodiscard]] bool inRange(int row) const noexcept { return row >= 1 && row < rowCount(); }
    // The rows a tool edits: checked, and with a file name that is exact.
    static bool isEdited(const Row &r) noexcept { return r.check == '1' && r.exact; }
    static std::string_view diskOf(const Row &r) noexcept
    {
        return r.disk.empty() ? std::string_view(r.name) : std::string_view(r.disk);
    }
    [[nodiscard]] const Row &rowAt(int row) const noexcept
    {
        return m_rows[static_cast<std::size_t>(row - 1)];
    }
    static constexpr std::string_view checkText(char check) noexcept
    {
        return check == '1' ? std::string_view("1")
                            : (check == '0' ? std::string_view("0") : std::string_view());
    }
    static Row makeRow(FileEntry file);
    // Empties the list for a load; with \p none, to the one blank row of a
    // load of no files. Returns \p none.
    bool loadNone(bool none);
    void finishKeep(std::size_t kept);

    LargeVector<Row> m_rows;
};

template <typename Edit> void RenameList::editNewNames(Edit edit)
{
    std::string spare;
    for (Row &r : m_rows) {
        if (!isEdited(r))
            continue;
        const std::string_view ext(r.name.data() + r.baseLength, r.name.size() - r.baseLength);
        if (r.newName.empty()) {
            // The working name is the file name, so the empty cell is free to
            // take the result; emptied again when the edit gives none.
            if (!edit(EditSource { r.name, ext, r.baseLength }, r.newName))
                r.newName.clear();
        } else if (edit(EditSource { r.newName, ext, std::string_view::npos }, spare)) {
            r.newName.swap(spare);
        }
    }
}

template <typename Visit> void RenameList::forEachEditedRow(Visit visit) const
{
    for (const Row &r : m_rows) {
        if (isEdited(r))
            visit(diskOf(r));
    }
}

template <typename Keep> void RenameList::keepRows(Keep keep)
{
    const std::size_t count = m_rows.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Row &r = m_rows[i];
        if (!keep(std::string_view(r.name)))
            continue;
        Row &to = m_rows[kept];
        if (kept != i) {
            // Copied into the buffers of the dropped row whose place it
            // takes, not moved with its own: every row keeps buffers that lie
            // in list order, so later passes over the list read memory in
            // order. The base length goes along; no name is measured again.
            to.name.assign(r.name);
            to.disk.assign(r.disk);
            to.baseLength = r.baseLength;
            to.exact = r.exact;
        }
        to.newName.clear();
        to.check = '1';
        ++kept;
    }
    finishKeep(kept);
}

} // namespace velmaro
