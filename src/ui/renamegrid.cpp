#include "ui/renamegrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include "ui/newnamedelegate.h"
#include "model/renamelist.h"
#include "ui/renamelistmodel.h"

namespace velmaro {
namespace {

constexpr int RowHeight = 20;

// The header row: flat in the system menu colour, with the grid's lines
// between its cells and the captions on the left, like a row of the grid.
class FlatHeader final : public QHeaderView {
public:
    explicit FlatHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        QPalette flat = palette();
        flat.setColor(QPalette::Window, menuColor());
        flat.setColor(QPalette::Button, menuColor());
        setPalette(flat);
        setFixedHeight(RowHeight);
    }

    static QColor menuColor() { return QApplication::palette("QMenu").color(QPalette::Window); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        painter->fillRect(rect, menuColor());
        QStyleOption option;
        option.initFrom(this);
        const QColor line = QColor::fromRgba(
            static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        painter->setPen(line);
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        const QString caption = model()->headerData(logicalIndex, orientation()).toString();
        const QRect textRect = rect.adjusted(2, 0, -2, -1);
        painter->setPen(QApplication::palette("QMenu").color(QPalette::WindowText));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
            fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
        painter->restore();
    }
};

// The check cells: the style's own check box, centred in the cell, ticked for
// "1". A check box usually stands on the window colour, and a style may draw
// its frame as a shade of that colour (Qt's Fusion, the style of Linux
// desktops without a Qt style of their own, does); in a cell it stands on the
// base colour or the selection's, which a dark theme makes about as dark as
// that frame, so that a clear box all but vanishes. The box is drawn with a
// window colour three quarters of the way from the cell's background to its
// text colour, whose shade stands out from the cell in light and dark themes
// alike.
class CheckCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const bool checked = cell.checkState == Qt::Checked;
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        // The cell's background, selection and focus, as for any cell.
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionButton box;
        box.QStyleOption::operator=(option);
        box.state = (option.state & (QStyle::State_Enabled | QStyle::State_Active))
            | (checked ? QStyle::State_On : QStyle::State_Off);
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget));
        box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor background
            = option.palette.color(selected ? QPalette::Highlight : QPalette::Base);
        const QColor foreground
            = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const auto between = [](int from, int to) { return from + (to - from) * 3 / 4; };
        box.palette.setColor(QPalette::Window,
            QColor(between(background.red(), foreground.red()),
                between(background.green(), foreground.green()),
                between(background.blue(), foreground.blue())));
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
};

} // namespace

RenameGrid::RenameGrid(QWidget *parent)
    : QTableView(parent)
{
    setHorizontalHeader(new FlatHeader(this));
    setObjectName(QStringLiteral("MoStg"));
    setAccessibleName(QStringLiteral("ファイル一覧"));
    m_newNames = new NewNameDelegate(this);
    setItemDelegateForColumn(
        RenameListModel::modelColumn(RenameList::ColCheck), new CheckCellDelegate(this));
    setItemDelegateForColumn(RenameListModel::modelColumn(RenameList::ColNewName), m_newNames);
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::DoubleClicked);
    setWordWrap(false);
    setShowGrid(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setMinimumSectionSize(RowHeight);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header row is a row of the grid: a right click there opens the
    // grid's pop-up menu too.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
        [this](const QPoint &pos) { openPopup(horizontalHeader()->mapToGlobal(pos)); });
}

void RenameGrid::setRenameModel(RenameListModel *model)
{
    m_model = model;
    setModel(model);
    const std::pair<int, int> widths[] = { { RenameList::ColCheck, 25 },
        { RenameList::ColName, 224 }, { RenameList::ColNewName, 207 }, { RenameList::ColExt, 60 } };
    for (const auto &[col, width] : widths)
        horizontalHeader()->resizeSection(RenameListModel::modelColumn(col), width);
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
        const bool opensEditor = event->key() == Qt::Key_F2 || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter
            || (!event->text().isEmpty() && event->text().at(0).isPrint());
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
    openPopup(event->globalPos());
    event->accept();
}

void RenameGrid::openPopup(const QPoint &globalPos)
{
    closeOpenEditor();
    setFocus(Qt::PopupFocusReason);
    if (m_popup)
        m_popup->exec(globalPos);
}

void RenameGrid::keyboardSearch(const QString &)
{
    // Typing on a read-only cell neither edits it nor jumps to another row.
}

void RenameGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab and Shift+Tab in the editor leave the grid as they do from a cell,
    // instead of opening the editor of the next or previous cell.
    const bool leave = hint == QAbstractItemDelegate::EditNextItem
        || hint == QAbstractItemDelegate::EditPreviousItem;
    QTableView::closeEditor(editor, leave ? QAbstractItemDelegate::NoHint : hint);
    if (leave)
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

} // namespace velmaro
