#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/renamelist.h"

// Tells, before "実行", which rows it would refuse or fail and why, so that
// the list can show the problems while the user builds the new names.
namespace velmaro {

/// Why "実行" would refuse or fail a row, in the order in which it finds out.
enum class RowProblem : std::uint8_t {
    None,
    ForbiddenChar, ///< a checked row's new name holds a forbidden character
    TooLong, ///< the new name is longer than MaxNameBytes (checked or not)
    Duplicate, ///< the same new name as another row, under the duplicate check
    NotBare, ///< the new name on disk is "." or ".."
    NoDiskName, ///< the new name does not convert to UTF-8 exactly
    DiskNameTooLong, ///< the new name is longer than 255 bytes in UTF-8
    Occupied, ///< another entry of the folder holds the name at the row's turn
};

/// Rows whose marks a window works out within a change itself (a tool, a
/// load); the marks of the rows below follow in slices.
inline constexpr int PreviewRowsAtOnce = 256;

/// The longest name on disk, in bytes (Linux's NAME_MAX).
inline constexpr std::size_t MaxDiskNameBytes = 255;

/// Cp932ToDiskName into a buffer that is reused: true and the UTF-8 name
/// in \p utf8 when \p name converts exactly, else false. Each character
/// converts by a table learnt from Cp932ToDiskName at the first call.
bool ConvertToDiskName(std::string_view name, std::string &utf8);

/// A row's problem; for a duplicate, the data row it clashes with.
struct RowVerdict {
    RowProblem problem = RowProblem::None;
    int otherRow = 0;
    bool operator==(const RowVerdict &) const = default;
};

/// The reason in Japanese (UTF-8) for the user; empty for RowProblem::None.
/// A duplicate names the other row by its line, as the execution's error
/// boxes count lines (the first data row is line 2).
[[nodiscard]] std::string RowVerdictText(const RowVerdict &verdict);

/// The verdict of every data row of a rename list: the refusals of the
/// checks (forbidden character, length, duplicates, both rows of each pair
/// marked) and the failures on disk that the execution would meet, the rows
/// renamed one after another in row order. A checked row frees its name on
/// disk for the rows after it when it renames; a new name held by another
/// entry of the folder (hidden files and sub-folders included) fails unless
/// an earlier row has freed it. Rows that the checks refuse count as not
/// renamed, as they would be unchecked by then.
///
/// Costs: update() is linear in the rows; rowChanged() touches only the rows
/// that share a new name with the edited row, before or after the edit, and
/// the rows whose turn on disk depends on it (in practice a handful).
///
/// A pass over the whole list can also run in slices (beginUpdate(),
/// beginReset(), then advance() until it returns true), so that a window
/// stays responsive on a long list while the marks are worked out. While a
/// pass is unfinished every verdict is None: a half-done pass knows nothing
/// yet of the rows below, which may clash with the rows above.
class RenamePreview {
public:
    /// The rows on disk are compared by their exact bytes, as a rename on a
    /// case-sensitive file system compares them.
    RenamePreview();

    /// The names on disk (bytes) of the folder's entries that the list does
    /// not show: hidden files, sub-folders, links to folders. Call at each
    /// load, before reset().
    void setFolderNames(const std::vector<std::string> &unlisted);

    /// The rows were replaced or moved (a load, the filter, a change of the
    /// row count): maps each row's file anew, then update(). The names on
    /// disk of the files seen here stay known until the next
    /// setFolderNames(), so rows that the filter drops still hold theirs.
    void reset(const RenameList &list) { beginReset(list), finish(list); }

    /// New names or check marks of any number of rows changed (a tool,
    /// check-all, the checks of an execution).
    void update(const RenameList &list) { beginUpdate(list), finish(list); }

    /// reset() and update() up to their pass over the rows, which then runs
    /// in advance(). A pass still unfinished is given up. The list must not
    /// change until the pass is finished but through rowChanged() or another
    /// begin: rowChanged() finishes it first.
    void beginReset(const RenameList &list);
    void beginUpdate(const RenameList &list);

    /// Runs the pass over up to \p rows further rows. Returns true when the
    /// pass is finished (at once when none is under way).
    bool advance(const RenameList &list, int rows);

    /// True while a pass is begun and not finished.
    [[nodiscard]] bool pending() const noexcept { return m_passRow != 0; }

    /// The rows whose verdict may have changed, first to last; empty when
    /// first > last.
    struct RowSpan {
        int first = 1;
        int last = 0;
    };

    /// The new name or the check mark of data row \p row changed. Returns the
    /// rows whose verdict may have changed: every row when it had to finish a
    /// pass first.
    RowSpan rowChanged(const RenameList &list, int row);

    /// The verdict of data row \p row; None for a row out of range and
    /// while a pass is unfinished.
    [[nodiscard]] RowVerdict verdict(int row) const noexcept;

private:
    static constexpr std::uint32_t NoId = UINT32_MAX;

    // Byte strings with dense ids; nothing is removed but by clear(). Each
    // slot holds 16 bits of its name's hash and the generation of the table
    // beside the id, so that a probe reads one word and clear() only starts
    // a new generation: a slot of an older one counts as free.
    class NameTable {
    public:
        void clear();
        /// Room for \p count names without growing.
        void reserve(std::size_t count);
        [[nodiscard]] std::uint32_t find(std::string_view name, std::size_t hash) const noexcept;
        /// The id of \p name; \p added tells whether it is new.
        std::uint32_t intern(std::string_view name, std::size_t hash, bool &added);
        void prefetch(std::size_t hash) const noexcept;
        [[nodiscard]] std::string_view name(std::uint32_t id) const noexcept
        {
            return std::string_view(m_bytes).substr(m_starts[id], m_starts[id + 1] - m_starts[id]);
        }
        [[nodiscard]] std::uint32_t size() const noexcept
        {
            return static_cast<std::uint32_t>(m_starts.size() - 1);
        }

    private:
        [[nodiscard]] std::uint64_t slotKey(std::size_t hash) const noexcept;
        [[nodiscard]] bool isTaken(std::uint64_t slot) const noexcept;
        void place(std::size_t hash, std::uint32_t id) noexcept;
        void rehash(std::size_t slots);
        std::string m_bytes;
        std::vector<std::uint32_t> m_starts { 0 };
        std::vector<std::uint64_t> m_slots; // tag << 48 | generation << 32 | id + 1
        std::uint64_t m_generation = 1;
    };

    // Rows that share a name, in row order: a list threaded through the
    // rows. `first` is, for a new name, its first row that the execution
    // would try; for a name on disk, the row that makes it. A group whose
    // stamp is old is empty.
    struct Group {
        int head = 0;
        int tail = 0;
        int first = 0;
        std::uint32_t stamp = 0;
    };
    // One name: as a new name (code page 932), as a name on disk (UTF-8,
    // the same bytes for ASCII) and as an entry of the folder.
    struct Entry {
        Group key;
        Group target;
        int sourceRow = 0; // the row whose file has this name, or 0
        bool inFolder = false;
    };
    struct Link {
        std::uint32_t entry = NoId;
        int prev = 0;
        int next = 0;
    };
    struct RowState {
        Link key; // the new name as the checks compare it
        Link target; // the new name on disk
        std::uint32_t source = NoId; // the entry of the file's name on disk
        RowProblem checkProblem = RowProblem::None;
        RowProblem diskProblem = RowProblem::None;
        bool tried = false; // the execution would try to rename it
        bool renames = false; // it would rename its file to another name
    };
    using LinkOf = Link RowState::*;
    using GroupOf = Group Entry::*;

    std::uint32_t internName(std::string_view name, std::size_t hash);
    std::uint32_t internFolderName(std::string_view name, std::size_t hash);
    [[nodiscard]] std::string_view nameOf(std::uint32_t entry) const noexcept;
    void forgetNewNames();
    void mapRows(const RenameList &list, const std::vector<std::uint32_t> &previous);
    Group &group(GroupOf which, std::uint32_t entry);
    struct NewName {
        enum Disk : std::uint8_t { Same, Converted, Fails };
        std::size_t keyHash = 0;
        std::size_t diskHash = 0;
        Disk disk = Same; // Fails also for a row that is never tried on disk
        bool forbidden = false; // it holds a forbidden character
    };
    NewName prepare(const RenameList &list, int row, std::string &disk) const;
    void readRow(const RenameList &list, int row, const NewName &prepared, std::string_view disk);
    void link(LinkOf link, GroupOf group, int row);
    void unlink(LinkOf link, GroupOf group, int row);
    void evaluate(int row);
    void finish(const RenameList &list) { (void)advance(list, INT_MAX); }
    [[nodiscard]] int firstTriedFrom(int row) const noexcept;
    [[nodiscard]] int nextAfter(const Group &group, int row) const noexcept;

    // The names of the folder's entries, which stay until the next load,
    // and the names that only new names of the present pass hold, which
    // every pass starts again. An entry's id is its id in m_folder, or
    // m_folder.size() + its id in m_newNames.
    NameTable m_folder;
    NameTable m_newNames;
    std::vector<Entry> m_entries; // by id
    std::uint32_t m_stamp = 1;
    std::vector<RowState> m_rows; // index 0 unused
    std::vector<int> m_queue; // rows to evaluate again, as a min-heap
    std::vector<char> m_queued;
    std::vector<std::uint32_t> m_previous; // the rows' files before a reset
    std::string m_scratch;
    std::vector<NewName> m_prepared; // by row, for one update()
    std::vector<std::size_t> m_diskStarts; // each row's name on disk in m_diskBytes
    std::string m_diskBytes;
    int m_passRow = 0; // the next row of an unfinished pass; 0 when none is
};

} // namespace velmaro
