#pragma once

#include <QSplitter>

namespace velmaro {

/// The splitter between the folder tree and the grid. The tree keeps a
/// minimum width; dragging the border below that minimum closes the tree
/// entirely instead of stopping at the minimum, and dragging it out again
/// opens it. The new border shows as a rubber band while dragging.
class TreeSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TreeSplitter(QWidget *parent = nullptr);

    /// The tree's width, in pixels, below which a drag closes it.
    void setMinimumTreeWidth(int width) { m_minimumTree = width; }
    [[nodiscard]] int minimumTreeWidth() const { return m_minimumTree; }

protected:
    QSplitterHandle *createHandle() override;

private:
    friend class TreeSplitterHandle;
    /// Where a drag of the first handle to \p pos puts the border: 0 below
    /// the tree's minimum width, else the nearest position the widgets allow.
    [[nodiscard]] int borderFor(int pos);
    void showBorder(int pos) { setRubberBand(pos); }
    /// Moves the border to \p pos; 0 closes the tree.
    void dropBorder(int pos);

    int m_minimumTree = 0;
};

} // namespace velmaro
