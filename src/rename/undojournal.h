#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "model/folderid.h"

namespace velmaro {

/// One data row of the last execution, by the exact names on disk (bytes as
/// the folder holds them, not the code page 932 names of the list). The
/// names are views into the UndoRecords that the record was read from.
struct UndoRecord {
    /// The file's name on disk before the execution; empty for a row that the
    /// execution skipped because it was unchecked.
    std::string_view OldName;
    /// The name on disk that the file was to get (UTF-8); empty for a skipped
    /// row and for a row whose new name has no name on disk (it failed).
    std::string_view NewName;
    /// True when the execution moved the file from OldName to NewName. False
    /// for a skipped or failed row, and for a row whose new name already was
    /// its name on disk: the undo has nothing to take back there.
    bool Renamed = false;

    bool operator==(const UndoRecord &) const = default;
};

/// The records of an execution, in row order, with their names packed one
/// after the other in blocks of memory: a record costs the bytes of its two
/// names and 16 bytes, not two strings of their own, so that a journal of a
/// million rows is a small part of the list it was made from. Blocks never
/// move, so the views of a record stay valid while records are appended or
/// changed, until clear(), an assignment or the end of the records.
class UndoRecords {
public:
    class const_iterator;

    UndoRecords() = default;
    /// Records holding copies of \p records' names.
    UndoRecords(std::initializer_list<UndoRecord> records);

    /// The number of records.
    [[nodiscard]] std::size_t size() const noexcept { return m_slots.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_slots.empty(); }
    /// Record \p i, which must be below size().
    [[nodiscard]] UndoRecord operator[](std::size_t i) const noexcept;
    [[nodiscard]] const_iterator begin() const noexcept;
    [[nodiscard]] const_iterator end() const noexcept;

    /// Drops every record and gives back the memory of their names.
    void clear() noexcept;
    /// Makes room for \p count records, so that appending them moves none.
    void reserve(std::size_t count) { m_slots.reserve(count); }
    /// Appends a copy of \p record. Throws std::length_error for a name of
    /// more than MaxNameSize bytes, which no name on disk comes near.
    void push_back(const UndoRecord &record);
    /// Record \p i (below size()) now has the new name \p name (a copy) and
    /// the flag \p renamed.
    void setNewName(std::size_t i, std::string_view name);
    void setRenamed(std::size_t i, bool renamed) noexcept;

    /// The same records, names compared by their bytes.
    bool operator==(const UndoRecords &other) const noexcept;

    /// The longest name a record holds, in bytes.
    static constexpr std::size_t MaxNameSize = 0xFFFF;

private:
    // Where a name's bytes are: block << BlockBits | offset, and its size.
    struct Slot {
        std::uint64_t oldAt : 47;
        std::uint64_t renamed : 1;
        std::uint64_t oldSize : 16;
        std::uint64_t newAt : 48;
        std::uint64_t newSize : 16;
    };
    static constexpr unsigned BlockBits = 18;
    static constexpr std::size_t BlockBytes = std::size_t { 1 } << BlockBits;

    [[nodiscard]] std::string_view view(std::uint64_t at, std::size_t size) const noexcept;
    std::uint64_t store(std::string_view name);

    std::vector<Slot> m_slots;
    // Each block keeps the capacity it was made with; one whose capacity is
    // used up (or, in a copy, its size) takes no more names.
    std::vector<std::vector<char>> m_blocks;
};

/// Reads UndoRecords record by record, each by value.
class UndoRecords::const_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = UndoRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = UndoRecord;

    const_iterator() = default;
    const_iterator(const UndoRecords *records, std::size_t i) noexcept
        : m_records(records)
        , m_i(i)
    {
    }
    UndoRecord operator*() const noexcept { return (*m_records)[m_i]; }
    const_iterator &operator++() noexcept { return ++m_i, *this; }
    const_iterator operator++(int) noexcept { return { m_records, m_i++ }; }
    bool operator==(const const_iterator &other) const noexcept { return m_i == other.m_i; }

private:
    const UndoRecords *m_records = nullptr;
    std::size_t m_i = 0;
};

/// The undo journal: what the last execution did, so that the undo can take it
/// back. Lives only in memory, for the run of the program.
struct UndoJournal {
    /// One record per data row of the list at the last execution, checked or
    /// not; element i belongs to data row i + 1.
    UndoRecords BackupList;
    /// The canonical absolute path of the folder of the last execution. Empty
    /// means that there is nothing to undo, whatever BackupList holds.
    std::string BackupDir;
    /// The number of data rows of the list at the last execution.
    int BackupCount = 0;
    /// The identity of the folder BackupDir: the undo renames only while BackupDir
    /// still leads to it.
    FolderId BackupDirId;

    /// True when there is nothing to undo.
    [[nodiscard]] bool empty() const noexcept { return BackupDir.empty(); }

    bool operator==(const UndoJournal &) const = default;
};

} // namespace velmaro
