#pragma once

#include <cstdint>

#include <QAbstractTableModel>
#include <QTimer>

#include <string>
#include <vector>

#include "rename/renameplan.h"
#include "model/renamelist.h"

namespace velmaro {

/// Adapts the rename list for the grid: model row i is data row i + 1, the
/// header row is the view's header. The model shows four of the list's five
/// columns: ColBase is no column of the model at all, so that neither the
/// view nor screen readers meet an invisible column. The model never copies
/// the list; a load is one reset, and a tool's run one dataChanged for the
/// new-name column.
///
/// The marks of the rows that "実行" would refuse or fail follow every
/// change. After a change of many rows, the pass that works them out runs in
/// slices between the window's other events once its first rows are done, so
/// that a tool's button answers at once on a long list; the marks show when
/// the pass is through (marksReady()).
class RenameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// The new-name cell of a row that "実行" would refuse or fail answers
    /// this role with true; its tooltip and accessible description give why.
    static constexpr int ProblemRole = Qt::UserRole + 1;

    static constexpr int ColumnCount = 4;

    explicit RenameListModel(RenameList &list, QObject *parent = nullptr);

    /// The list column (RenameList::Column) shown in model column \p column.
    [[nodiscard]] static constexpr int listColumn(int column) noexcept
    {
        return column >= RenameList::ColBase ? column + 1 : column;
    }
    /// The model column that shows list column \p col; -1 for ColBase.
    [[nodiscard]] static constexpr int modelColumn(int col) noexcept
    {
        return col == RenameList::ColBase ? -1 : (col > RenameList::ColBase ? col - 1 : col);
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    [[nodiscard]] RenameList &list() { return m_list; }

    /// Writes \p cp932 into list column \p col of data row \p row and repaints
    /// exactly that cell.
    void setCell(int col, int row, std::string_view cp932);

    /// Toggles the check mark of data row \p row: "1" becomes "0", anything
    /// else "1".
    void toggleCheck(int row);

    /// Call around a change of the whole list (a load, the filter, a row
    /// count change).
    void beginListReset() { beginResetModel(); }
    /// What the rows are after a change of the whole list.
    enum class Rows : std::uint8_t {
        New,
        /// The same files in the same order as before (only their edits
        /// changed): the marks keep what they know of each row's file.
        SameFiles,
    };
    void endListReset(Rows rows = Rows::New);

    /// Repaints list column \p col of every row after a tool has written it.
    void columnChanged(int col);

    /// At a load, before the list changes: the names on disk of the folder's
    /// entries that are not listed (hidden files, sub-folders), and whether
    /// the folder ignores case, and which of them are folders, with the
    /// folder's stamp (RenamePlan::setFolderNames).
    void setFolderNames(const std::vector<std::string> &unlisted, bool foldsCase,
        const std::vector<std::string> &folders, const FolderStamp &stamp = {});

    /// The plan behind the marks, for a run that plans in it (Execute, Undo).
    /// A run leaves it to columnChanged() or a load to follow the list again;
    /// until then no marks show where its rows are not the list's.
    [[nodiscard]] RenamePlan &plan() noexcept { return m_preview; }

    /// What "実行" would make of data row \p row; None while the marks are
    /// being worked out, and while a run holds the plan for rows of its own.
    [[nodiscard]] RowVerdict verdict(int row) const { return shownVerdict(row); }

    /// True while the marks of a change are still being worked out.
    [[nodiscard]] bool marksPending() const noexcept { return m_preview.pending(); }

Q_SIGNALS:
    /// The marks of a change whose pass ran in slices are all known and
    /// repainted.
    void marksReady();

private:
    [[nodiscard]] RowVerdict shownVerdict(int row) const;
    void rowChanged(int row);
    void startMarks();
    void continueMarks();

    RenameList &m_list;
    RenamePlan m_preview;
    QTimer m_marksTimer; // runs the slices of an unfinished pass
};

} // namespace velmaro
