#pragma once

#include <vector>

#include <QRect>
#include <QString>
#include <QWidget>

class QStyleOptionTab;

namespace velmaro {

/// A bar of tabs, drawn by the style as QTabBar draws its tabs, that wraps
/// into further rows when the tabs need more than its width (QTabBar cannot:
/// it scrolls). The row of the current tab lies at the bottom, next to the
/// sheet, so that the current tab always joins its sheet; the other rows keep
/// their order above it. While wrapped, every row is stretched to the whole
/// width. The bar is one keyboard stop: Left and Right choose the tab before
/// or after the current one. Each tab is an accessible page tab of its own.
class WrappingTabBar : public QWidget {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget *parent = nullptr);

    /// Appends a tab with the caption \p text; returns its index. The first
    /// tab becomes the current one.
    int addTab(const QString &text);

    [[nodiscard]] int count() const { return static_cast<int>(m_texts.size()); }
    /// The caption of tab \p index; empty out of range.
    [[nodiscard]] QString tabText(int index) const;

    /// The current tab, -1 while there is none.
    [[nodiscard]] int currentIndex() const { return m_current; }
    /// Makes tab \p index current and emits currentChanged() when that is a
    /// change; an index out of range is ignored.
    void setCurrentIndex(int index);

    /// Where tab \p index lies in the bar at its present width; empty out of
    /// range.
    [[nodiscard]] QRect tabRect(int index) const;
    /// The tab at \p pos (bar coordinates), or -1.
    [[nodiscard]] int tabAt(const QPoint &pos) const;
    /// The rows the tabs take at the present width; 1 at least.
    [[nodiscard]] int rowCount() const { return m_rowCount; }
    /// The height of one row of tabs, in pixels.
    [[nodiscard]] int rowHeight() const;
    /// The rows the tabs take at \p width; 1 at least.
    [[nodiscard]] int rowsForWidth(int width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    /// All tabs in one row.
    [[nodiscard]] QSize sizeHint() const override;
    /// The widest tab alone.
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Tabs [first, end) in one row.
    struct Row {
        int first;
        int end;
    };

    [[nodiscard]] QSize tabSizeHint(int index) const;
    [[nodiscard]] std::vector<Row> rowsFor(int width) const;
    void layoutTabs();
    void setHover(int index);
    void initStyleOption(QStyleOptionTab *option, int index) const;
    void notifyAccessibility(int index, bool focus);

    std::vector<QString> m_texts;
    std::vector<QRect> m_rects; // each tab's place at the present width
    std::vector<Row> m_rows; // at the present width, in tab order
    int m_rowCount = 1;
    int m_current = -1;
    int m_hover = -1;
};

} // namespace velmaro
