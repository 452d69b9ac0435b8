#include "ui/helpwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QIcon>
#include <QKeySequence>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>

#include "help/chmfile.h"

namespace velmaro {

namespace {

constexpr int LocalRole = Qt::UserRole;

// The path bytes inside the help file that \p url names, without its fragment.
std::string pagePath(const QUrl &url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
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
            return m_file.decodePage(*bytes);
        case QTextDocument::ImageResource:
            return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
        default:
            return {};
        }
    }

private:
    const ChmFile &m_file;
};

} // namespace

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
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 240, 660 });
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
    m_home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));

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
    resize(900, 650);
    showPage(m_file->defaultTopic());
}

HelpWindow::~HelpWindow() = default;

QUrl HelpWindow::pageUrl(const std::string &path)
{
    const std::size_t hash = path.find('#');
    const QByteArray page = QByteArray::fromStdString(path.substr(0, hash));
    QUrl url = QUrl::fromEncoded(QByteArray(Scheme) + ':' + page.toPercentEncoding("/"));
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(path.substr(hash + 1)));
    return url;
}

void HelpWindow::showPage(const std::string &path)
{
    const QUrl url = pageUrl(path);
    if (url.matches(m_browser->source(), QUrl::None))
        return;
    m_browser->setSource(url, QTextDocument::HtmlResource);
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
    if (!match || match == m_contents->currentItem())
        return;
    const QSignalBlocker blocker(m_contents);
    m_contents->setCurrentItem(match);
    m_contents->scrollToItem(match);
}

void HelpWindow::openLink(const QUrl &link)
{
    const QUrl url = link.isRelative() ? m_browser->source().resolved(link) : link;
    if (url.scheme() == QLatin1String(Scheme)) {
        m_browser->setSource(url, QTextDocument::HtmlResource);
        return;
    }
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
        || url.scheme() == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

bool ShowHelpWindow(std::unique_ptr<HelpWindow> &window, const std::string &path)
{
    if (!window) {
        auto file = ChmFile::open(path);
        if (!file)
            return false;
        window = std::make_unique<HelpWindow>(std::move(file));
    }
    window->show();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
    return true;
}

} // namespace velmaro
