#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/largearrays.h"
#include "model/folderid.h"
#include "model/renamelist.h"
#include "rename/disk.h"

// What "実行" and "元に戻す" will do, worked out once: the verdict of every
// row, which the list shows as marks while the user builds the new names,
// and the steps that the run then takes on disk.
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
    Occupied, ///< an entry of the folder that stays holds the name
};

/// Rows whose marks a window works out within a change itself (a tool, a
/// load); the marks of the rows below follow in slices.
inline constexpr int PreviewRowsAtOnce = 256;

/// A row's problem; for a duplicate, the data row it clashes with.
struct RowVerdict {
    /// What holds the name of an Occupied row.
    enum Holder : std::uint8_t {
        Entry, ///< an entry of the folder that is no row: a hidden file, a link
        Folder, ///< a sub-folder, or a link to one
        StayingRow, ///< the file of `otherRow`, which keeps its name
        MakingRow, ///< `otherRow`, which makes the same name on disk first
    };
    RowProblem problem = RowProblem::None;
    /// For a duplicate, the data row it clashes with; for Occupied by a
    /// row, that row; else 0.
    int otherRow = 0;
    Holder holder = Entry;
    bool operator==(const RowVerdict &) const = default;
};

/// The reason in Japanese (UTF-8) for the user; empty for RowProblem::None.
/// Where another row is to blame, \p otherName (UTF-8, the name of that
/// row's file as the list shows it) names it, so that the user need not
/// count rows.
[[nodiscard]] std::string RowVerdictText(
    const RowVerdict &verdict, std::string_view otherName = {});

/// One step of a run on disk, over data rows of the plan.
struct RenameStep {
    enum Kind : std::uint8_t {
        /// Rename the file of `row` to its new name; the name is free by
        /// the time the step comes (the rows of a chain come last first).
        Move,
        /// The rows from `row` to `row + count - 1` of cycleRows() form a
        /// cycle: each wants the name of the next one's file, the last the
        /// first one's. They move together, or not at all.
        Cycle,
    };
    Kind kind = Move;
    int row = 0;
    int count = 1;
    bool operator==(const RenameStep &) const = default;
};

/// One file's rename for planMoves(): from its name on disk to another,
/// both bytes as on disk.
struct DiskMove {
    std::string_view from;
    std::string_view to;
};

/// The verdict of every data row of a rename list, and the steps of a run:
/// the refusals of the checks (forbidden character, length, duplicates, both
/// rows of each pair marked) and the failures on disk. The rows of a run
/// (checked rows that the checks pass) rename as one: a row whose new name is
/// held by another row's file waits until that file has moved away, so
/// shifts (a to b, b to c), chains and cycles (a to b, b to a) succeed. A new
/// name held by anything that stays (an entry of the folder that is no row
/// of the run: a hidden file, a sub-folder, a file not checked or without a
/// new name, a row that fails itself) fails the row, and with it every row
/// that waits for it. Of two rows that would make the same name on disk
/// (names that differ only in case where the folder ignores case), the first
/// makes it and the other fails.
///
/// Costs: a pass is linear in the rows; rowChanged() touches only the rows
/// that share a new name with the edited row, before or after the edit, and
/// the rows that wait for it, in a chain or a cycle.
///
/// A pass over the whole list can also run in slices (beginUpdate(),
/// beginReset(), then advance() until it returns true), so that a window
/// stays responsive on a long list while the marks are worked out. While a
/// pass is unfinished every verdict is None: a half-done pass knows nothing
/// yet of the rows below, which may clash with the rows above.
class RenamePlan {
public:
    RenamePlan();

    /// The names on disk (bytes) of the folder's entries that the list does
    /// not show: hidden files, sub-folders, links to folders; the rows' own
    /// names may be among them. \p foldsCase tells that the folder finds a
    /// name under any case (FoldsCaseAt): names on disk are then compared
    /// as FoldNameCase() gives them, else by their exact bytes. Call at each
    /// load, before reset(). \p folders are those of \p unlisted that are
    /// folders or links to folders, so that the marks can say so. \p stamp
    /// is the folder's stamp from before its names were read, if known.
    void setFolderNames(const std::vector<std::string> &unlisted, bool foldsCase = false,
        const std::vector<std::string> &folders = {}, const FolderStamp &stamp = {});

    /// The stamp given with the folder's names: while the folder's stamp is
    /// the same, they are the names it holds.
    [[nodiscard]] const FolderStamp &folderStamp() const noexcept { return m_folderStamp; }

    /// A plan of renames on disk alone, for the undo: each of \p count moves
    /// is a row (data row i is moveOf(i - 1)), tried, and its verdict and
    /// steps follow as for a list's rows, against the folder of
    /// setFolderNames(). \p moveOf gives the same move each time it is
    /// asked, with names that stay valid while the plan is worked out.
    using MoveOf = std::function<DiskMove(std::size_t i)>;
    void planMoves(std::size_t count, const MoveOf &moveOf);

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
    [[nodiscard]] bool pending() const noexcept { return m_phase != Phase::None; }

    /// The rows of the last reset(), planMoves() or update(), header row
    /// included.
    [[nodiscard]] int rowCount() const noexcept { return static_cast<int>(m_rows.size()); }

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

    /// True when the duplicate check refuses: some row's verdict is
    /// Duplicate. False while a pass is pending.
    [[nodiscard]] bool anyDuplicate() const noexcept;

    /// True when data row \p row would rename its file to another name.
    [[nodiscard]] bool renames(int row) const noexcept;

    /// The steps of a run over the rows that rename, in an order that frees
    /// each name before it is taken; none while a pass is pending. A row
    /// whose file already has its new name needs no step.
    [[nodiscard]] std::vector<RenameStep> steps();

    /// The rows of the cycles of the last steps(), each cycle in the order of
    /// its rows' wishes: a row wants the name of the file of the next.
    [[nodiscard]] const std::vector<int> &cycleRows() const noexcept { return m_cycleRows; }

    /// Forgets the folder's names and every row and lets go of the memory,
    /// as a plan just made: for a run that has all it needs of the plan
    /// (steps(), cycleRows(), renames()) and frees room for its renames.
    void clear() { *this = RenamePlan(); }

private:
    static constexpr std::uint32_t NoId = UINT32_MAX;

    // Byte strings with dense ids, in two tiers: the lasting names (the
    // folder's entries), which stay until clear(), and the names of one
    // pass, which dropPassing() forgets at once. Lasting names are added
    // only while no name of a pass is held, so that no lasting name's probe
    // ever runs through a slot of a pass. Each slot holds 16 bits of its
    // name's hash and the pass that added it (0 for a lasting name) beside
    // the id: a probe reads one word, and a slot of an earlier pass counts
    // as free.
    class NameTable {
    public:
        /// Forgets every name and lets go of the memory.
        void clear() noexcept;
        /// Forgets the names of the pass.
        void dropPassing();
        /// Room for \p count names of \p bytes bytes in all without growing.
        void reserve(std::size_t count, std::size_t bytes);
        [[nodiscard]] std::size_t bytes() const noexcept { return m_bytes.size(); }
        [[nodiscard]] std::uint32_t find(std::string_view name, std::size_t hash) const noexcept;
        /// The id of \p name, added when it is new (\p added), as a lasting
        /// name or as one of the pass.
        std::uint32_t intern(std::string_view name, std::size_t hash, bool lasting, bool &added);
        void prefetch(std::size_t hash) const noexcept;
        [[nodiscard]] std::string_view name(std::uint32_t id) const noexcept
        {
            return std::string_view(m_bytes).substr(m_starts[id], m_starts[id + 1] - m_starts[id]);
        }
        [[nodiscard]] std::uint32_t size() const noexcept
        {
            return static_cast<std::uint32_t>(m_starts.size() - 1);
        }
        [[nodiscard]] std::uint32_t lasting() const noexcept { return m_lasting; }

    private:
        [[nodiscard]] std::uint64_t slotKey(std::size_t hash, bool lasting) const noexcept;
        [[nodiscard]] bool isTaken(std::uint64_t slot) const noexcept;
        void place(std::size_t hash, std::uint32_t id, bool lasting) noexcept;
        void rehash(std::size_t slots);
        std::string m_bytes;
        LargeVector<std::uint32_t> m_starts { 0 };
        LargeVector<std::uint64_t> m_slots; // tag << 48 | pass << 32 | id + 1
        std::size_t m_mask = 0; // m_slots.size() - 1, or 0 without slots
        std::uint32_t m_lasting = 0; // ids below are lasting
        std::uint64_t m_pass = 1;
    };

    // Rows that share a name, in row order: a list threaded through the
    // rows.
    struct Group {
        int head = 0;
        int tail = 0;
    };
    // One name: as a new name (code page 932), as a name on disk (UTF-8,
    // the same bytes for ASCII) and as an entry of the folder. The groups
    // belong to the pass of the stamp; an older stamp means empty groups.
    struct Entry {
        Group key; // the rows with this new name
        Group target; // the tried rows with this name on disk; the first makes it
        int keyFirst = 0; // the first row of `key` that the execution would try
        std::uint32_t stamp = 0;
        int sourceRow = 0; // the row whose file has this name, or 0
        bool inFolder = false;
        bool isFolder = false; // a sub-folder holds the name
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
        // The row whose file holds the new name: while it waits, and for an
        // Occupied row whose chain ends at a file that stays, that row.
        int holder = 0;
        std::uint16_t targetSize = 0; // the new name's bytes on disk, at most 65535
        RowProblem checkProblem = RowProblem::None;
        RowProblem diskProblem = RowProblem::None;
        RowVerdict::Holder blockedBy = RowVerdict::Entry;
        bool tried : 1 = false; // the execution would try to rename it
        bool sameName : 1 = false; // the new name is its name on disk already
        bool renames : 1 = false; // it would rename its file to another name
        bool waits : 1 = false; // it moves once the holder's file has moved
        bool resolved : 1 = true; // renames and diskProblem are final
        bool onWalk : 1 = false;
        bool dirty : 1 = false; // in m_touched
    };
    using LinkOf = Link RowState::*;
    using GroupOf = Group Entry::*;

    std::uint32_t internName(std::string_view name, std::size_t hash);
    std::uint32_t internFolderName(std::string_view name, std::size_t hash);
    [[nodiscard]] std::string_view nameOf(std::uint32_t entry) const noexcept
    {
        return m_names.name(entry);
    }
    std::string_view diskKey(std::string_view disk);
    void forgetNewNames();
    std::vector<std::uint32_t> unmapRows();
    void mapSlice(const RenameList &list, int from, int end);
    void startRead();
    Entry &entry(std::uint32_t id);
    Group &group(GroupOf which, std::uint32_t id) { return entry(id).*which; }
    struct NewName {
        enum Disk : std::uint8_t { Same, Converted, Fails };
        std::size_t keyHash = 0;
        std::size_t diskHash = 0;
        std::uint32_t diskSize = 0; // the bytes of the name on disk, unfolded
        Disk disk = Same; // Fails also for a row that is never tried on disk
        bool forbidden = false; // it holds a forbidden character
        bool sameName = false; // the name on disk is the file's name already
    };
    NewName prepare(const RenameList &list, int row, std::string &disk);
    void readSlice(const RenameList &list, int from, int end);
    void readRow(const RenameList &list, int row, const NewName &prepared, std::string_view disk);
    void link(LinkOf link, GroupOf group, int row);
    void unlink(LinkOf link, GroupOf group, int row);
    void evaluate(int row);
    void resolve(int row);
    void finish(const RenameList &list) { (void)advance(list, INT_MAX); }
    [[nodiscard]] int firstTriedFrom(int row) const noexcept;
    [[nodiscard]] int waiterFor(int row) const noexcept;

    enum class Phase : std::uint8_t { None, Map, Read, Evaluate, Resolve };
    struct Touched {
        int row;
        bool renames;
        RowProblem problem;
    };
    // A row prepared for the read a few rows ahead of it, so that the
    // table's slots for its names are fetched while earlier rows are read.
    struct Prepared {
        NewName name;
        std::string disk;
    };

    // The names of the folder's entries, which stay until the next load,
    // and the names that only new names of the present pass hold, which
    // every pass starts again.
    NameTable m_names;
    LargeVector<Entry> m_entries; // by id
    std::uint32_t m_stamp = 1;
    LargeVector<RowState> m_rows; // index 0 unused
    std::vector<Touched> m_touched; // rows that one edit works out again
    std::vector<int> m_walk;
    std::vector<int> m_cycleRows;
    std::string m_scratch;
    std::vector<Prepared> m_ahead; // a ring of the rows read next
    std::string m_folded;
    FolderStamp m_folderStamp;
    // The rows' files before a reset whose mapping is under way (by row),
    // and where its search among them goes on.
    std::vector<std::uint32_t> m_previous;
    std::size_t m_mapCursor = 1;
    bool m_mapped = true; // every row's file is mapped
    int m_passRow = 1; // the next row of the pass's phase
    Phase m_phase = Phase::None;
    bool m_foldsCase = false;
};

} // namespace velmaro
