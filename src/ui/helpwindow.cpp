#include "ui/helpwindow.h"

#include <algorithm>

#include <QAction>
#include <QBuffer>
#include <QDesktopServices>
#include <QIcon>
#include <QImageReader>
#include <QKeySequence>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include "help/chmfile.h"

namespace velmaro {

namespace {

// Holds an entry's page path with its fragment; empty for an entry that leads to no page.
constexpr int LocalRole = Qt::UserRole;

// The path bytes inside the help file that \p url names, without its fragment.
std::string pagePath(const QUrl &url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing, and decoding afterwards
    // gives back the raw bytes whatever their encoding. "help:/a%20b.html#c" gives "/a b.html".
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// Whether the page or style sheet \p bytes is one the window lays out: there,
// and small enough to take no noticeable time.
bool fitsOnAPage(const std::shared_ptr<const std::string> &bytes)
{
    return bytes && bytes->size() <= HelpWindow::MaxPageSize;
}

// The pages' view: every resource a page asks for (the page itself, its style
// sheet, its images) comes out of the help file.
class HelpBrowser final : public QTextBrowser {
public:
    HelpBrowser(const ChmFile &file, QWidget *parent)
        : QTextBrowser(parent)
        , m_file(file)
    {
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (url.scheme() != QLatin1String(HelpWindow::Scheme))
            return {};
        const auto bytes = m_file.read(pagePath(url));
        if (!bytes)
            return {};
        switch (type) {
        case QTextDocument::HtmlResource:
        case QTextDocument::StyleSheetResource:
            if (!fitsOnAPage(bytes))
                return {};
            return m_file.decodePage(*bytes);
        case QTextDocument::ImageResource:
            return picture(*bytes);
        default:
            return {};
        }
    }

private:
    // The picture of \p bytes, or none when it is damaged or would take too
    // much memory to show.
    static QImage picture(const std::string &bytes)
    {
        QByteArray data
            = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(HelpWindow::MaxPictureMegabytes);
        return reader.read();
    }

    const ChmFile &m_file;
};

// The frame's width on each side of \p window, as far as it is known: none
// for a window that has not been shown.
QMargins frameMargins(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    return { inside.left() - frame.left(), inside.top() - frame.top(),
        frame.right() - inside.right(), frame.bottom() - inside.bottom() };
}

} // namespace

QRect HelpWindowPlace(const QRect &screen, const QRect &main, const QSize &wanted)
{
    const QSize size = wanted.boundedTo(screen.size());
    QRect place(QPoint(), size);
    if (main.right() + size.width() <= screen.right()) {
        place.moveTopLeft({ main.right() + 1, main.top() });
    } else if (main.left() - size.width() >= screen.left()) {
        place.moveTopLeft({ main.left() - size.width(), main.top() });
    } else {
        place.moveCenter(main.center());
    }
    // Wholly on the screen: pushed back from whichever edge it crosses.
    place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() - size.width() + 1));
    place.moveTop(std::clamp(place.top(), screen.top(), screen.bottom() - size.height() + 1));
    return place;
}

HelpWindow::HelpWindow(std::unique_ptr<ChmFile> file, QWidget *parent)
    : QMainWindow(parent)
    , m_file(std::move(file))
{
    setObjectName(QStringLiteral("HelpWindow"));
    const QString title
        = m_file->title().isEmpty() ? QStringLiteral("Velmaro.chm") : m_file->title();
    setWindowTitle(title);
    setAccessibleName(title);
    // The help stays open beside the main window but never keeps the program
    // running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("HelpSplitter"));
    m_contents = new QTreeWidget(splitter);
    m_contents->setObjectName(QStringLiteral("Contents"));
    m_contents->setAccessibleName(QStringLiteral("目次"));
    m_contents->setHeaderHidden(true);
    m_contents->setColumnCount(1);
    m_browser = new HelpBrowser(*m_file, splitter);
    m_browser->setObjectName(QStringLiteral("Page"));
    m_browser->setAccessibleName(QStringLiteral("ヘルプのページ"));
    // Links are followed here, so that the web's go to the browser and the
    // file's stay inside it.
    m_browser->setOpenLinks(false);
    // Japanese has no spaces: a line may break between any two characters.
    m_browser->setLineWrapMode(QTextEdit::WidgetWidth);
    m_browser->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // Both panes give way as the window narrows, in the proportion they have,
    // so that a narrow window still has room for the page.
    splitter->setSizes({ ContentsWidth, DefaultSize.width() - ContentsWidth });
    setCentralWidget(splitter);

    // The desktop's own icons where its theme has them.
    const auto themeIcon = [this](const char *name, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QLatin1String(name), style()->standardIcon(fallback));
    };
    auto *tools = addToolBar(QStringLiteral("移動"));
    tools->setObjectName(QStringLiteral("HelpTools"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back
        = tools->addAction(themeIcon("go-previous", QStyle::SP_ArrowBack), QStringLiteral("戻る"));
    m_back->setObjectName(QStringLiteral("Back"));
    m_back->setShortcuts(QKeySequence::Back);
    m_back->setEnabled(false);
    m_forward
        = tools->addAction(themeIcon("go-next", QStyle::SP_ArrowForward), QStringLiteral("進む"));
    m_forward->setObjectName(QStringLiteral("Forward"));
    m_forward->setShortcuts(QKeySequence::Forward);
    m_forward->setEnabled(false);
    m_home = tools->addAction(
        themeIcon("go-home", QStyle::SP_DirHomeIcon), QStringLiteral("最初のページ"));
    m_home->setObjectName(QStringLiteral("Home"));
    // F1 asks for help: here, the help's first page.
    m_home->setShortcuts({ QKeySequence(Qt::ALT | Qt::Key_Home), QKeySequence(Qt::Key_F1) });
    auto *closeWindow = new QAction(QStringLiteral("閉じる"), this);
    closeWindow->setObjectName(QStringLiteral("CloseHelp"));
    closeWindow->setShortcuts({ QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) });
    addAction(closeWindow);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, [this] { showPage(m_file->defaultTopic()); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::openLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::selectContentsOf);
    connect(m_contents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        const QString local = item->data(0, LocalRole).toString();
        if (!local.isEmpty())
            showPage(local.toStdString());
    });

    buildContents();
    resize(DefaultSize);
    showPage(m_file->defaultTopic());
}

// Defined here, where ChmFile is complete, for the unique_ptr that deletes it.
HelpWindow::~HelpWindow() = default;

QUrl HelpWindow::pageUrl(const std::string &path)
{
    // The fragment is split off before encoding, or its '#' would be encoded as part of the path.
    // "/a b.html#c" becomes "help:/a%20b.html#c"; slashes are left as they are. Without a '#',
    // substr takes the whole path.
    const std::size_t hash = path.find('#');
    const QByteArray page = QByteArray::fromStdString(path.substr(0, hash));
    QUrl url = QUrl::fromEncoded(QByteArray(Scheme) + ':' + page.toPercentEncoding("/"));
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(path.substr(hash + 1)));
    return url;
}

bool HelpWindow::canShow(const ChmFile &file, const std::string &path)
{
    return fitsOnAPage(file.read(pagePath(pageUrl(path))));
}

void HelpWindow::showPage(const std::string &path)
{
    go(pageUrl(path));
}

void HelpWindow::go(const QUrl &url)
{
    const QUrl shown = m_browser->source();
    if (url.matches(shown, QUrl::None))
        return;
    // Another part of the page shown only scrolls; another page is read
    // first, so that one that cannot be shown leaves the window as it is.
    if (!url.matches(shown, QUrl::RemoveFragment) && !canShow(*m_file, pagePath(url))) {
        // The contents go back to the page shown once the key or click that
        // chose the entry is done: the view selects that entry after it has
        // told of the change.
        QMetaObject::invokeMethod(
            this, [this] { selectContentsOf(m_browser->source()); }, Qt::QueuedConnection);
        Q_EMIT pageUnreadable();
        return;
    }
    m_browser->setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::showFor(const QWidget *mainWindow)
{
    if (!isVisible()) {
        if (!m_lastGeometry.isEmpty()) {
            restoreGeometry(m_lastGeometry);
        } else if (mainWindow) {
            // A window that was never shown knows no frame; the main
            // window's frame is the best guess of the one it will get.
            const QMargins frame = frameMargins(*mainWindow);
            const QScreen *screen = mainWindow->screen();
            const QRect place = HelpWindowPlace(screen->availableGeometry(),
                mainWindow->frameGeometry(), DefaultSize.grownBy(frame));
            resize(place.size().shrunkBy(frame));
            move(place.topLeft());
        }
    }
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void HelpWindow::hideEvent(QHideEvent *event)
{
    m_lastGeometry = saveGeometry();
    QMainWindow::hideEvent(event);
}

void HelpWindow::buildContents()
{
    std::vector<QTreeWidgetItem *> parents; // the last item of each depth
    for (const ContentsEntry &entry : m_file->contents()) {
        const auto depth = static_cast<std::size_t>(entry.depth);
        // A list nested more deeply than the one before hangs under its last item.
        while (parents.size() > depth)
            parents.pop_back();
        QTreeWidgetItem *item = parents.empty() ? new QTreeWidgetItem(m_contents)
                                                : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.name);
        item->setToolTip(0, entry.name);
        item->setData(0, LocalRole, QString::fromStdString(entry.local));
        parents.push_back(item);
    }
    m_contents->expandAll();
}

void HelpWindow::selectContentsOf(const QUrl &source)
{
    const std::string path = pagePath(source);
    // The entry of the page itself, preferring one without a fragment.
    QTreeWidgetItem *match = nullptr;
    for (QTreeWidgetItemIterator it(m_contents); *it; ++it) {
        const std::string local = (*it)->data(0, LocalRole).toString().toStdString();
        if (local.substr(0, local.find('#')) != path)
            continue;
        if (!match || local == path)
            match = *it;
        if (local == path)
            break;
    }
    if (!match || (match == m_contents->currentItem() && match->isSelected()))
        return;
    const QSignalBlocker blocker(m_contents);
    m_contents->setCurrentItem(match);
    m_contents->scrollToItem(match);
}

void HelpWindow::openLink(const QUrl &link)
{
    const QUrl url = link.isRelative() ? m_browser->source().resolved(link) : link;
    if (url.scheme() == QLatin1String(Scheme)) {
        go(url);
        return;
    }
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
        || url.scheme() == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

bool ShowHelpWindow(
    std::unique_ptr<HelpWindow> &window, const std::string &path, const QWidget *mainWindow)
{
    if (!window) {
        auto file = ChmFile::open(path);
        if (!file || !HelpWindow::canShow(*file, file->defaultTopic()))
            return false;
        window = std::make_unique<HelpWindow>(std::move(file));
    }
    window->showFor(mainWindow);
    return true;
}

} // namespace velmaro
