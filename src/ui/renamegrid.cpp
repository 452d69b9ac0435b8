#include "renamegrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "newnamedelegate.h"
#include "renamelist.h"
#include "renamelistmodel.h"

namespace velmaro {

RenameGrid::RenameGrid(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("MoStg"));
    setAccessibleName(QStringLiteral("ファイル一覧"));
    m_newNames = new NewNameDelegate(this);
    setItemDelegateForColumn(RenameList::ColNewName, m_newNames);
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::DoubleClicked);
    setWordWrap(false);
    setShowGrid(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void RenameGrid::setRenameModel(RenameListModel *model)
{
    m_model = model;
    setModel(model);
    horizontalHeader()->resizeSection(RenameList::ColCheck, 25);
    horizontalHeader()->resizeSection(RenameList::ColName, 224);
    horizontalHeader()->resizeSection(RenameList::ColNewName, 207);
    horizontalHeader()->resizeSection(RenameList::ColExt, 60);
    setColumnHidden(RenameList::ColBase, true);
}

bool RenameGrid::isCheckCell(const QModelIndex &index) const
{
    return index.isValid() && index.column() == RenameList::ColCheck;
}

void RenameGrid::closeOpenEditor()
{
    // Every keystroke is stored already; closing only ends the editing.
    if (QLineEdit *editor = m_newNames->openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void RenameGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isCheckCell(index) && m_model) {
        closeOpenEditor();
        m_model->toggleCheck(index.row() + 1);
        m_swallowRelease = true;
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // Handled by the context menu; the current cell stays.
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void RenameGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_swallowRelease || event->button() == Qt::RightButton) {
        m_swallowRelease = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void RenameGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isCheckCell(index) && m_model) {
        // The second click of a double click is a click like the first.
        m_model->toggleCheck(index.row() + 1);
        m_swallowRelease = true;
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void RenameGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (isCheckCell(current) && m_model && state() != QAbstractItemView::EditingState) {
        const bool opensEditor = event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return ||
                                 event->key() == Qt::Key_Enter ||
                                 (!event->text().isEmpty() && event->text().at(0).isPrint());
        if (opensEditor) {
            // The check cell's editor is a check box: what is typed is never
            // stored, only the box's state.
            const int row = current.row() + 1;
            m_model->setCell(RenameList::ColCheck, row, m_model->list().isChecked(row) ? "1" : "0");
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void RenameGrid::contextMenuEvent(QContextMenuEvent *event)
{
    closeOpenEditor();
    setFocus(Qt::PopupFocusReason);
    if (m_popup)
        m_popup->exec(event->globalPos());
    event->accept();
}

} // namespace velmaro
