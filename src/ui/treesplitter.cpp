#include "ui/treesplitter.h"

#include <QMouseEvent>

namespace velmaro {

// The handle reads the mouse itself: the stock handle stops the border at
// the tree's minimum width and closes the tree only near the very edge.
class TreeSplitterHandle final : public QSplitterHandle {
public:
    TreeSplitterHandle(Qt::Orientation orientation, TreeSplitter *parent)
        : QSplitterHandle(orientation, parent)
        , m_splitter(parent)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_grab = pick(event->position().toPoint());
        QSplitterHandle::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!ownsDrag() || !(event->buttons() & Qt::LeftButton))
            return QSplitterHandle::mouseMoveEvent(event);
        const int pos = m_splitter->borderFor(borderAt(event));
        if (opaqueResize())
            m_splitter->dropBorder(pos);
        else
            m_splitter->showBorder(pos);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!ownsDrag() || event->button() != Qt::LeftButton)
            return QSplitterHandle::mouseReleaseEvent(event);
        m_splitter->showBorder(-1);
        m_splitter->dropBorder(m_splitter->borderFor(borderAt(event)));
        // The stock handle then only ends its pressed look; while the splitter
        // resizes opaquely it moves nothing on release.
        const bool opaque = m_splitter->opaqueResize();
        m_splitter->setOpaqueResize(true);
        QSplitterHandle::mouseReleaseEvent(event);
        m_splitter->setOpaqueResize(opaque);
    }

private:
    // Only the border between the tree and the grid follows these rules.
    [[nodiscard]] bool ownsDrag() const
    {
        return m_splitter->indexOf(const_cast<TreeSplitterHandle *>(this)) == 1;
    }
    [[nodiscard]] int pick(const QPoint &p) const
    {
        return orientation() == Qt::Horizontal ? p.x() : p.y();
    }
    // The position of the border's leading edge under the mouse.
    [[nodiscard]] int borderAt(const QMouseEvent *event) const
    {
        return pick(m_splitter->mapFromGlobal(event->globalPosition().toPoint())) - m_grab;
    }
    TreeSplitter *m_splitter;
    int m_grab = 0;
};

TreeSplitter::TreeSplitter(QWidget *parent)
    : QSplitter(Qt::Horizontal, parent)
{
}

QSplitterHandle *TreeSplitter::createHandle()
{
    return new TreeSplitterHandle(orientation(), this);
}

int TreeSplitter::borderFor(int pos)
{
    if (pos < m_minimumTree)
        return 0;
    return closestLegalPosition(pos, 1);
}

void TreeSplitter::dropBorder(int pos)
{
    if (pos > 0) {
        moveSplitter(pos, 1);
        return;
    }
    // Closing: the tree gets nothing, the rest keeps the whole width.
    QList<int> widths = sizes();
    int total = 0;
    for (int w : widths)
        total += w;
    widths.fill(0);
    if (widths.size() > 1)
        widths[1] = total;
    setSizes(widths);
    Q_EMIT splitterMoved(0, 1);
}

} // namespace velmaro
