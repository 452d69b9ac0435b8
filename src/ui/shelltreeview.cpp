#include "shelltreeview.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QUrl>

namespace velmaro {

ShellTreeView::ShellTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_fsModel(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("ShellTreeView1"));
    setAccessibleName(QStringLiteral("フォルダ"));
    m_fsModel->setFilter(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    m_fsModel->setReadOnly(true);
    m_fsModel->setRootPath(QStringLiteral("/"));
    // The tree shows what it read; it does not watch the disk.
    m_fsModel->setOption(QFileSystemModel::DontWatchForChanges, true);
    setModel(m_fsModel);
    for (int column = 1; column < m_fsModel->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setIndentation(19);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(ChangeDelayMs);
    connect(&m_changeTimer, &QTimer::timeout, this, &ShellTreeView::delayedChange);
    // Folders are read and sorted in the background, so the selected folder
    // moves while its parents fill in: keep it in view until the user acts.
    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(50);
    connect(&m_revealTimer, &QTimer::timeout, this, &ShellTreeView::revealCurrent);
    const auto revealSoon = [this] {
        if (m_revealPending)
            m_revealTimer.start();
    };
    connect(m_fsModel, &QFileSystemModel::directoryLoaded, this, revealSoon);
    connect(m_fsModel, &QFileSystemModel::rowsInserted, this, revealSoon);
    connect(m_fsModel, &QFileSystemModel::layoutChanged, this, revealSoon);
}

bool ShellTreeView::selectFolder(const QString &path)
{
    const QString absolute = QDir(path).absolutePath();
    if (!QFileInfo(absolute).isDir())
        return false;
    const QModelIndex index = m_fsModel->index(absolute);
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    setCurrentIndex(index);
    expand(index);
    scrollTo(index);
    m_revealPending = true;
    m_revealTimer.start();
    return true;
}

void ShellTreeView::revealCurrent()
{
    if (!currentIndex().isValid())
        return;
    executeDelayedItemsLayout();
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void ShellTreeView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    m_revealTimer.start();
}

void ShellTreeView::mousePressEvent(QMouseEvent *event)
{
    m_revealPending = false;
    QTreeView::mousePressEvent(event);
}

void ShellTreeView::keyPressEvent(QKeyEvent *event)
{
    m_revealPending = false;
    QTreeView::keyPressEvent(event);
}

void ShellTreeView::wheelEvent(QWheelEvent *event)
{
    m_revealPending = false;
    QTreeView::wheelEvent(event);
}

QString ShellTreeView::selectedPath() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? m_fsModel->filePath(index) : QString();
}

std::string ShellTreeView::selectedPathBytes() const
{
    return QFile::encodeName(selectedPath()).toStdString();
}

void ShellTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (current != previous)
        m_changeTimer.start();
}

void ShellTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QString path = m_fsModel->filePath(index);
    QMenu menu(this);
    QAction *open = menu.addAction(QStringLiteral("ファイルマネージャで開く"));
    if (menu.exec(event->globalPos()) == open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velmaro
