#pragma once

#include <QTableView>

class QMenu;

namespace velmaro {

class NewNameDelegate;
class RenameListModel;

/// The grid of the rename list. A left click on a check cell toggles it and
/// a right click, on a cell or on the header row, opens the pop-up menu;
/// neither moves the current cell. Typing on a check cell stores the check
/// box's state ("1" or "0") instead of text, and typing on a read-only cell
/// does nothing at all. Tab leaves the grid, also from the open editor.
class RenameGrid : public QTableView {
    Q_OBJECT
public:
    explicit RenameGrid(QWidget *parent = nullptr);

    void setRenameModel(RenameListModel *model);
    void setPopupMenu(QMenu *menu) { m_popup = menu; }

    /// Commits and closes an open in-place editor.
    void closeOpenEditor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    [[nodiscard]] bool isCheckCell(const QModelIndex &index) const;
    void openPopup(const QPoint &globalPos);

    RenameListModel *m_model = nullptr;
    NewNameDelegate *m_newNames = nullptr;
    QMenu *m_popup = nullptr;
    bool m_swallowRelease = false;
};

} // namespace velmaro
