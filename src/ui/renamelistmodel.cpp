#include "ui/renamelistmodel.h"

#include <algorithm>

#include <QElapsedTimer>

#include "model/encoding.h"
#include "ui/screentext.h"

namespace velmaro {

RenameListModel::RenameListModel(RenameList &list, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
{
    m_preview.reset(m_list);
    m_marksTimer.setInterval(0);
    connect(&m_marksTimer, &QTimer::timeout, this, &RenameListModel::continueMarks);
}

// After a begin of the preview's pass: its first rows at once, which is all
// of a short list, the rest in slices.
void RenameListModel::startMarks()
{
    // advance() returns true once the pass is through. A pass that ends here emits no signal of
    // its own: endListReset() and columnChanged() announce their change after this call, and that
    // repaint already shows the marks.
    if (m_preview.advance(m_list, PreviewRowsAtOnce))
        m_marksTimer.stop();
    else
        m_marksTimer.start();
}

// The clock is read only between steps, so each slice does at least one step even on a slow
// machine. Returning early leaves the timer running, which brings the next slice.
void RenameListModel::continueMarks()
{
    // A slice short enough for keys and paints to pass in between.
    constexpr int SliceMs = 8;
    constexpr int RowsPerStep = 2048;
    QElapsedTimer clock;
    clock.start();
    while (!m_preview.advance(m_list, RowsPerStep)) {
        if (clock.elapsed() >= SliceMs)
            return;
    }
    m_marksTimer.stop();
    const int column = modelColumn(RenameList::ColNewName);
    Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
    Q_EMIT marksReady();
}

RowVerdict RenameListModel::shownVerdict(int row) const
{
    if (m_preview.rowCount() != m_list.rowCount())
        return {};
    return m_preview.verdict(row);
}

int RenameListModel::rowCount(const QModelIndex &parent) const
{
    // The list counts its header row, which the model leaves out: a list of 4 rows gives 3 here.
    return parent.isValid() ? 0 : m_list.rowCount() - 1;
}

int RenameListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RenameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int col = listColumn(index.column());
    if (col == RenameList::ColCheck) {
        if (role == Qt::CheckStateRole)
            return m_list.isChecked(row) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return m_list.isChecked(row) ? QStringLiteral("チェックあり")
                                         : QStringLiteral("チェックなし");
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return FromCp932(m_list.cell(col, row));
    if (col == RenameList::ColNewName) {
        switch (role) {
        case ProblemRole:
            return shownVerdict(row).problem != RowProblem::None;
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole: {
            const RowVerdict verdict = shownVerdict(row);
            if (verdict.problem == RowProblem::None)
                return {};
            const std::string other = verdict.otherRow != 0
                ? Cp932ToUtf8Lossy(m_list.cell(RenameList::ColName, verdict.otherRow))
                : std::string();
            return QString::fromStdString(RowVerdictText(verdict, other));
        }
        default:
            break;
        }
    }
    return {};
}

QVariant RenameListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (listColumn(section)) {
    case RenameList::ColCheck:
        return QStringLiteral(" ");
    case RenameList::ColName:
        return QStringLiteral("ファイル名");
    case RenameList::ColNewName:
        return QStringLiteral("更新後");
    case RenameList::ColExt:
        return QStringLiteral("拡張子");
    default:
        return QString();
    }
}

Qt::ItemFlags RenameListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The check column is not user-checkable here; toggling goes through toggleCheck().
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (listColumn(index.column()) == RenameList::ColNewName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RenameListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole
        || listColumn(index.column()) != RenameList::ColNewName)
        return false;
    const std::string text = ToCp932(value.toString());
    if (text == m_list.cell(RenameList::ColNewName, index.row() + 1))
        return true;
    setCell(RenameList::ColNewName, index.row() + 1, text);
    return true;
}

void RenameListModel::setCell(int col, int row, std::string_view cp932)
{
    m_list.setCell(col, row, cp932);
    // ColBase is stored, but no view shows it, so nothing is signalled.
    if (modelColumn(col) < 0)
        return;
    const QModelIndex cell = index(row - 1, modelColumn(col));
    Q_EMIT dataChanged(cell, cell);
    if (col == RenameList::ColCheck || col == RenameList::ColNewName)
        rowChanged(row);
}

void RenameListModel::rowChanged(int row)
{
    // An edit while the marks are being worked out finishes that pass.
    const bool wasPending = m_preview.pending();
    const RenamePlan::RowSpan span = m_preview.rowChanged(m_list, row);
    if (span.first <= span.last)
        Q_EMIT dataChanged(index(span.first - 1, modelColumn(RenameList::ColNewName)),
            index(span.last - 1, modelColumn(RenameList::ColNewName)));
    if (wasPending) {
        m_marksTimer.stop();
        Q_EMIT marksReady();
    }
}

void RenameListModel::endListReset(Rows rows)
{
    if (rows == Rows::SameFiles)
        m_preview.beginUpdate(m_list);
    else
        m_preview.beginReset(m_list);
    startMarks();
    endResetModel();
}

void RenameListModel::setFolderNames(const std::vector<std::string> &unlisted, bool foldsCase,
    const std::vector<std::string> &folders, const FolderStamp &stamp)
{
    m_preview.setFolderNames(unlisted, foldsCase, folders, stamp);
}

void RenameListModel::toggleCheck(int row)
{
    setCell(RenameList::ColCheck, row, m_list.isChecked(row) ? "0" : "1");
}

void RenameListModel::columnChanged(int col)
{
    if (col == RenameList::ColCheck || col == RenameList::ColNewName) {
        m_preview.beginUpdate(m_list);
        startMarks();
        // The marks show in the new-name column, whichever column changed.
        const int first = std::min(modelColumn(col), modelColumn(RenameList::ColNewName));
        Q_EMIT dataChanged(
            index(0, first), index(rowCount() - 1, modelColumn(RenameList::ColNewName)));
        return;
    }
    if (modelColumn(col) < 0)
        return;
    Q_EMIT dataChanged(index(0, modelColumn(col)), index(rowCount() - 1, modelColumn(col)));
}

} // namespace velmaro
