#include "ui/pagecontrol.h"

#include <algorithm>

#include <QKeyEvent>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "ui/wrappingtabbar.h"

namespace velmaro {

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
    , m_tabs(new WrappingTabBar(this))
    , m_stack(new QStackedWidget(this))
{
    m_tabs->setObjectName(QStringLiteral("pc1Tabs"));
    m_tabs->setAccessibleName(QStringLiteral("タブ"));
    m_stack->setObjectName(QStringLiteral("pc1Sheets"));
    m_stack->setLineWidth(0);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_tabs);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_tabs, &WrappingTabBar::currentChanged, this, [this](int index) {
        m_stack->setCurrentIndex(index);
        // The front row of tabs changes, and the frame's gap with it.
        update();
        Q_EMIT currentChanged(index);
    });
}

int PageControl::addTab(QWidget *sheet, const QString &caption)
{
    m_stack->addWidget(sheet);
    const int index = m_tabs->addTab(caption);
    setUpLayout();
    return index;
}

int PageControl::count() const
{
    return m_tabs->count();
}

int PageControl::currentIndex() const
{
    return m_tabs->currentIndex();
}

QWidget *PageControl::currentWidget() const
{
    return m_stack->currentWidget();
}

QWidget *PageControl::widget(int index) const
{
    return m_stack->widget(index);
}

void PageControl::setCurrentIndex(int index)
{
    m_tabs->setCurrentIndex(index);
}

void PageControl::setCurrentWidget(QWidget *sheet)
{
    m_tabs->setCurrentIndex(m_stack->indexOf(sheet));
}

void PageControl::setOneRowHeight(int height)
{
    m_oneRowHeight = height;
    setUpLayout();
}

int PageControl::tabBarWidth() const
{
    // As QTabWidget gives its bar: what the tabs need, at most the width.
    return std::min(m_tabs->sizeHint().width(), width());
}

void PageControl::initStyleOption(QStyleOptionTabWidgetFrame *option) const
{
    option->initFrom(this);
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option->shape = QTabBar::RoundedNorth;
    // No corner widgets; the option's own default is an invalid size.
    option->leftCornerWidgetSize = QSize(0, 0);
    option->rightCornerWidgetSize = QSize(0, 0);
    const int barWidth = tabBarWidth();
    option->tabBarSize = QSize(barWidth, m_tabs->heightForWidth(barWidth));
    option->tabBarRect = m_tabs->geometry();
    QRect selected = m_tabs->tabRect(m_tabs->currentIndex());
    selected.translate(m_tabs->pos());
    option->selectedTabRect = selected;
}

void PageControl::setUpLayout()
{
    if (m_oneRowHeight > 0) {
        const int rows = m_tabs->rowsForWidth(tabBarWidth());
        const int height = m_oneRowHeight + (rows - 1) * m_tabs->rowHeight();
        if (height != this->height() || minimumHeight() != height)
            setFixedHeight(height);
    }
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    m_tabs->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this));
    // The selected tab's place, once the bar has its size.
    initStyleOption(&option);
    m_panelRect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    m_stack->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this));
    update();
}

void PageControl::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = m_panelRect;
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

void PageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setUpLayout();
}

void PageControl::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab))
        step = event->key() == Qt::Key_Backtab || event->modifiers() & Qt::ShiftModifier ? -1 : 1;
    else if (control && event->key() == Qt::Key_PageDown)
        step = 1;
    else if (control && event->key() == Qt::Key_PageUp)
        step = -1;
    if (step == 0 || count() < 2) {
        event->ignore();
        return;
    }
    setCurrentIndex((currentIndex() + step + count()) % count());
}

void PageControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        setUpLayout();
    QWidget::changeEvent(event);
}

} // namespace velmaro
