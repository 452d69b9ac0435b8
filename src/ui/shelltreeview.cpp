#include "ui/shelltreeview.h"

#include <cerrno>

#include <unistd.h>

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QMenu>
#include <QUrl>

#include "model/folderreader.h"
#include "model/paths.h"
#include "model/systemfolderreader.h"
#include "ui/foldertreemodel.h"

namespace velmaro {
namespace {

// The file URL of a path given as bytes: bytes that are no UTF-8 stay as
// they are, percent-encoded.
QUrl fileUrl(const std::string &path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

// A right click only opens the folder's menu (contextMenuEvent): its
// press, release, double click and drag leave the selection alone.
bool swallowRightButton(QMouseEvent *event)
{
    const bool right = event->button() == Qt::RightButton
        || (event->button() == Qt::NoButton && event->buttons() == Qt::RightButton);
    if (right)
        event->accept();
    return right;
}

} // namespace

ShellTreeView::ShellTreeView(QWidget *parent)
    : ShellTreeView(std::make_unique<SystemFolderReader>(), "/", parent)
{
}

ShellTreeView::ShellTreeView(
    std::unique_ptr<FolderReader> reader, const std::string &top, QWidget *parent)
    : QTreeView(parent)
    , m_reader(std::move(reader))
    , m_model(new FolderTreeModel(*m_reader, top, this))
    , m_openFolder([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("ShellTreeView1"));
    setAccessibleName(QStringLiteral("フォルダ"));
    setModel(m_model);
    header()->hide();
    // Deep folders scroll sideways instead of eliding their names.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setIndentation(19);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(ChangeDelayMs);
    connect(&m_changeTimer, &QTimer::timeout, this, &ShellTreeView::delayedChange);

    // The tree does not watch the disk; a folder collapsed and expanded
    // again shows its sub-folders as they are now.
    connect(this, &QTreeView::collapsed, m_model,
        [this](const QModelIndex &index) { m_model->markStale(index); });
    connect(this, &QTreeView::expanded, m_model, [this](const QModelIndex &index) {
        if (m_model->isStale(index))
            m_model->refresh(index);
    });
}

ShellTreeView::~ShellTreeView()
{
    // The model reads through m_reader: it goes first.
    setModel(nullptr);
    delete m_model;
}

bool ShellTreeView::selectFolder(const std::string &path, Expand when)
{
    if (path.empty())
        return false;
    std::string absolute = path;
    if (path.front() != '/') {
        const std::string current = CurrentDirectory();
        if (current.empty())
            return false;
        absolute = AbsolutePath(path, current);
    }
    if (!m_reader->isFolder(absolute))
        return false;
    const QModelIndex index = m_model->indexForPath(absolute);
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    setCurrentIndex(index);
    m_revealPending = true;
    m_expandPending = when == Expand::Later;
    if (m_expandPending)
        revealCurrent();
    else
        expandSelected();
    return true;
}

void ShellTreeView::offerSubFolders(const std::string &path, std::vector<std::string> names)
{
    if (m_expandPending && path == selectedPathBytes())
        m_model->adoptSubFolders(currentIndex(), std::move(names));
}

void ShellTreeView::expandSelected()
{
    m_expandPending = false;
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    if (m_model->canFetchMore(index))
        m_model->fetchMore(index);
    expand(index);
    revealCurrent();
}

bool ShellTreeView::selectFolder(const QString &path)
{
    return selectFolder(QFile::encodeName(path).toStdString());
}

void ShellTreeView::revealCurrent()
{
    if (!currentIndex().isValid())
        return;
    executeDelayedItemsLayout();
    scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void ShellTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTreeView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // Every row is as wide as the widest name shown, so the base class
    // scrolls the right end of the row into view and the folder's own name
    // off the left edge: bring the start of its name back instead.
    const int start = visualRect(index).left();
    if (start < 0 || start >= viewport()->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + start - indentation());
}

void ShellTreeView::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    if (m_revealPending)
        revealCurrent();
}

void ShellTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // The window manager may size the window after it was shown.
    if (m_revealPending)
        revealCurrent();
}

void ShellTreeView::mousePressEvent(QMouseEvent *event)
{
    m_revealPending = false;
    if (!swallowRightButton(event))
        QTreeView::mousePressEvent(event);
}

void ShellTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!swallowRightButton(event))
        QTreeView::mouseReleaseEvent(event);
}

void ShellTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!swallowRightButton(event))
        QTreeView::mouseDoubleClickEvent(event);
}

void ShellTreeView::mouseMoveEvent(QMouseEvent *event)
{
    if (!swallowRightButton(event))
        QTreeView::mouseMoveEvent(event);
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

std::string ShellTreeView::selectedPathBytes() const
{
    return m_model->path(currentIndex());
}

QString ShellTreeView::selectedPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(selectedPathBytes()));
}

void ShellTreeView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    if (current != previous)
        m_changeTimer.start();
}

void ShellTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index
        = event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid())
        return;
    const std::string path = m_model->path(index);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("folderMenu"));
    QAction *open = menu.addAction(QStringLiteral("ファイルマネージャで開く"));
    connect(open, &QAction::triggered, this, [this, &path] { m_openFolder(fileUrl(path)); });
    menu.exec(event->reason() == QContextMenuEvent::Keyboard
            ? viewport()->mapToGlobal(visualRect(index).center())
            : event->globalPos());
}

} // namespace velmaro
