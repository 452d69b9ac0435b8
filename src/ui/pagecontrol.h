#pragma once

#include <QWidget>

class QStackedWidget;
class QStyleOptionTabWidgetFrame;

namespace velmaro {

class WrappingTabBar;

/// The tool tabs' page control: a WrappingTabBar above a stack of sheets,
/// framed and laid out by the style as QTabWidget lays out its pages. With
/// its tabs in one row the control is as high as set with setOneRowHeight();
/// each further row of tabs makes it one row of tabs higher, so that the
/// sheets keep their height and their controls stay where they are below the
/// tabs. While the focus is inside it, Ctrl+Tab and Ctrl+PageDown go to the
/// next sheet and Ctrl+Shift+Tab and Ctrl+PageUp to the one before, round.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    /// Appends \p sheet under a tab with the caption \p caption; returns its
    /// index. The first sheet becomes the current one.
    int addTab(QWidget *sheet, const QString &caption);

    [[nodiscard]] int count() const;
    [[nodiscard]] int currentIndex() const;
    [[nodiscard]] QWidget *currentWidget() const;
    /// The sheet at \p index; null out of range.
    [[nodiscard]] QWidget *widget(int index) const;
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget *sheet);

    [[nodiscard]] WrappingTabBar *tabBar() const { return m_tabs; }

    /// The control's height, in pixels, while its tabs take one row.
    void setOneRowHeight(int height);

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initStyleOption(QStyleOptionTabWidgetFrame *option) const;
    void setUpLayout();
    [[nodiscard]] int tabBarWidth() const;

    WrappingTabBar *m_tabs = nullptr;
    QStackedWidget *m_stack = nullptr;
    QRect m_panelRect;
    int m_oneRowHeight = 0;
};

} // namespace velmaro
