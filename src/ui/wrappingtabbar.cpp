#include "ui/wrappingtabbar.h"

#include <algorithm>
#include <numeric>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

namespace velmaro {
namespace {

// One tab as the accessibility tools see it: a page tab with the caption for
// its name, selected while current, which the press action makes current.
class TabAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(WrappingTabBar *bar, int index)
        : m_bar(bar)
        , m_index(index)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
            ? static_cast<QAccessibleActionInterface *>(this)
            : nullptr;
    }
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_bar->tabText(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        return { m_bar->mapToGlobal(r.topLeft()), r.size() };
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = m_bar->currentIndex() == m_index;
        s.selectable = true;
        s.selected = current;
        s.focused = current && m_bar->hasFocus();
        s.invisible = !m_bar->isVisible();
        s.disabled = !m_bar->isEnabled();
        return s;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<WrappingTabBar> m_bar;
    int m_index;
};

// The bar as a page tab list whose children are its tabs. The tabs'
// interfaces are registered once and go with the bar's.
class TabBarAccessible final : public QAccessibleWidget {
public:
    explicit TabBarAccessible(WrappingTabBar *bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {
    }
    ~TabBarAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }
    TabBarAccessible(const TabBarAccessible &) = delete;
    TabBarAccessible &operator=(const TabBarAccessible &) = delete;

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (index >= static_cast<int>(m_tabs.size()))
            m_tabs.resize(static_cast<std::size_t>(index) + 1, 0);
        QAccessible::Id &id = m_tabs[static_cast<std::size_t>(index)];
        if (id == 0)
            id = QAccessible::registerAccessibleInterface(new TabAccessible(bar(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
        const auto it = std::find(m_tabs.begin(), m_tabs.end(), id);
        return id != 0 && it != m_tabs.end() ? static_cast<int>(it - m_tabs.begin()) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return child(bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    WrappingTabBar *bar() const { return static_cast<WrappingTabBar *>(widget()); }

    mutable std::vector<QAccessible::Id> m_tabs;
};

QAccessibleInterface *accessibleTabBar(const QString &className, QObject *object)
{
    if (className == QLatin1String(WrappingTabBar::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new TabBarAccessible(static_cast<WrappingTabBar *>(object));
    return nullptr;
}

} // namespace

WrappingTabBar::WrappingTabBar(QWidget *parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleTabBar);
        return true;
    }();
    static_cast<void>(factoryInstalled);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
}

int WrappingTabBar::addTab(const QString &text)
{
    m_texts.push_back(text);
    if (m_current < 0)
        m_current = 0;
    layoutTabs();
    updateGeometry();
    return count() - 1;
}

QString WrappingTabBar::tabText(int index) const
{
    return index >= 0 && index < count() ? m_texts[static_cast<std::size_t>(index)] : QString();
}

void WrappingTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    // The current tab's row moves next to the sheet.
    layoutTabs();
    notifyAccessibility(index, hasFocus());
    Q_EMIT currentChanged(index);
}

QRect WrappingTabBar::tabRect(int index) const
{
    return index >= 0 && index < count() ? m_rects[static_cast<std::size_t>(index)] : QRect();
}

int WrappingTabBar::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rects[static_cast<std::size_t>(i)].contains(pos))
            return i;
    }
    return -1;
}

int WrappingTabBar::rowHeight() const
{
    int height = 0;
    for (int i = 0; i < count(); ++i)
        height = std::max(height, tabSizeHint(i).height());
    return height;
}

int WrappingTabBar::rowsForWidth(int width) const
{
    return static_cast<int>(rowsFor(width).size());
}

int WrappingTabBar::heightForWidth(int width) const
{
    return rowsForWidth(width) * rowHeight();
}

QSize WrappingTabBar::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += tabSizeHint(i).width();
    return { width, rowHeight() };
}

QSize WrappingTabBar::minimumSizeHint() const
{
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width = std::max(width, tabSizeHint(i).width());
    return { width, rowHeight() };
}

QSize WrappingTabBar::tabSizeHint(int index) const
{
    // As QTabBar measures a tab with a caption only.
    QStyleOptionTab option;
    initStyleOption(&option, index);
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QFontMetrics metrics = fontMetrics();
    const QSize contents(metrics.size(Qt::TextShowMnemonic, tabText(index)).width() + hframe,
        metrics.height() + vframe);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

std::vector<WrappingTabBar::Row> WrappingTabBar::rowsFor(int width) const
{
    std::vector<Row> rows;
    int used = 0;
    for (int i = 0; i < count(); ++i) {
        const int tabWidth = tabSizeHint(i).width();
        // Every row holds one tab at least, however narrow the bar.
        if (rows.empty() || used + tabWidth > width) {
            rows.push_back({ i, i + 1 });
            used = tabWidth;
        } else {
            rows.back().end = i + 1;
            used += tabWidth;
        }
    }
    if (rows.empty())
        rows.push_back({ 0, 0 });
    return rows;
}

void WrappingTabBar::layoutTabs()
{
    m_rows = rowsFor(width());
    m_rowCount = static_cast<int>(m_rows.size());
    m_rects.assign(m_texts.size(), QRect());
    const int height = rowHeight();
    const auto front = std::find_if(m_rows.begin(), m_rows.end(),
        [&](const Row &row) { return m_current >= row.first && m_current < row.end; });
    const int frontRow = front == m_rows.end() ? 0 : static_cast<int>(front - m_rows.begin());
    for (int r = 0; r < m_rowCount; ++r) {
        const Row &row = m_rows[static_cast<std::size_t>(r)];
        // Top to bottom: the rows in their order, less the front row, which
        // comes last.
        const int shown = r == frontRow ? m_rowCount - 1 : (r < frontRow ? r : r - 1);
        std::vector<int> widths;
        for (int i = row.first; i < row.end; ++i)
            widths.push_back(tabSizeHint(i).width());
        if (m_rowCount > 1 && !widths.empty()) {
            const int extra = width() - std::accumulate(widths.begin(), widths.end(), 0);
            const int n = static_cast<int>(widths.size());
            for (int k = 0; k < n && extra > 0; ++k)
                widths[static_cast<std::size_t>(k)] += extra / n + (k < extra % n ? 1 : 0);
        }
        int x = 0;
        for (int i = row.first; i < row.end; ++i) {
            const int w = widths[static_cast<std::size_t>(i - row.first)];
            m_rects[static_cast<std::size_t>(i)] = QRect(x, shown * height, w, height);
            x += w;
        }
    }
    update();
}

void WrappingTabBar::initStyleOption(QStyleOptionTab *option, int index) const
{
    // As QTabBar fills it for a tab of a bar above its sheets, each row
    // drawn as a bar of its own.
    option->initFrom(this);
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->shape = QTabBar::RoundedNorth;
    // The bar stands on the frame of its sheets, as a tab widget's does.
    option->features |= QStyleOptionTab::HasFrame;
    option->text = tabText(index);
    if (index < 0 || index >= static_cast<int>(m_rects.size()))
        return;
    option->rect = m_rects[static_cast<std::size_t>(index)];
    const bool current = index == m_current;
    if (current)
        option->state |= QStyle::State_Selected;
    if (current && hasFocus())
        option->state |= QStyle::State_HasFocus;
    if (isActiveWindow())
        option->state |= QStyle::State_Active;
    if (index == m_hover)
        option->state |= QStyle::State_MouseOver;
    const auto row = std::find_if(m_rows.begin(), m_rows.end(),
        [&](const Row &r) { return index >= r.first && index < r.end; });
    if (row == m_rows.end())
        return;
    const bool first = index == row->first;
    const bool last = index == row->end - 1;
    option->position = first && last ? QStyleOptionTab::OnlyOneTab
        : first                      ? QStyleOptionTab::Beginning
        : last                       ? QStyleOptionTab::End
                                     : QStyleOptionTab::Middle;
    if (!first && index - 1 == m_current)
        option->selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else if (!last && index + 1 == m_current)
        option->selectedPosition = QStyleOptionTab::NextIsSelected;
    else
        option->selectedPosition = QStyleOptionTab::NotAdjacent;
    // Rows count from the front row, the one next to the sheet.
    option->row = m_rowCount - 1 - option->rect.y() / std::max(1, option->rect.height());
}

void WrappingTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // The current tab last, so that it lies on top of its neighbours.
    for (int i = 0; i < count(); ++i) {
        if (i == m_current)
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
    if (m_current >= 0) {
        QStyleOptionTab option;
        initStyleOption(&option, m_current);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void WrappingTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

void WrappingTabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void WrappingTabBar::mouseMoveEvent(QMouseEvent *event)
{
    setHover(tabAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void WrappingTabBar::leaveEvent(QEvent *event)
{
    setHover(-1);
    QWidget::leaveEvent(event);
}

void WrappingTabBar::setHover(int index)
{
    if (index == m_hover)
        return;
    m_hover = index;
    update();
}

void WrappingTabBar::keyPressEvent(QKeyEvent *event)
{
    // As QTabBar: Left and Right, no wrapping round at either end.
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
        event->ignore();
        return;
    }
    const bool back = event->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
    setCurrentIndex(std::clamp(m_current + (back ? -1 : 1), 0, count() - 1));
}

void WrappingTabBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layoutTabs();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void WrappingTabBar::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    notifyAccessibility(m_current, true);
}

void WrappingTabBar::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void WrappingTabBar::notifyAccessibility(int index, bool focus)
{
    if (!QAccessible::isActive() || index < 0)
        return;
    if (focus) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    QAccessibleEvent event(this, QAccessible::Selection);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

} // namespace velmaro
