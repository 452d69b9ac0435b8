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
    // Folders are read in the background: reveal the selection once its
    // parents have been read.
    connect(m_fsModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &) {
        if (currentIndex().isValid())
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    });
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
    return true;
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
