#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <QByteArray>
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QUrl>

class QAction;
class QTextBrowser;
class QTreeWidget;

namespace velmaro {

class ChmFile;

/// The program's help window: the help file's table of contents on the left,
/// its pages on the right, read straight from the file. Links, images, style
/// sheets and the back and forward keys work inside the file; links to the web
/// go to the desktop's browser. The title is the file's own title. F1 and
/// Alt+Home show the first page; Esc and Ctrl+W close the window. A page
/// that cannot be shown leaves the page shown as it is and signals
/// pageUnreadable().
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The URL scheme of the pages inside the help file.
    static constexpr const char *Scheme = "help";
    /// The size of the window's inside when it first opens, screen permitting.
    static constexpr QSize DefaultSize { 900, 650 };
    /// The width of the contents when the window first opens; the contents
    /// and the page share a narrower or wider window in this proportion.
    static constexpr int ContentsWidth = 240;
    /// A page or style sheet larger than this (bytes) is not shown: laying out
    /// more would hold up the window.
    static constexpr std::size_t MaxPageSize = 256u << 10;
    /// A picture whose pixels take more memory than this (megabytes) is not
    /// shown.
    static constexpr int MaxPictureMegabytes = 64;

    explicit HelpWindow(std::unique_ptr<ChmFile> file, QWidget *parent = nullptr);
    ~HelpWindow() override;

    /// Whether the page \p path of \p file can be shown: it is there, whole,
    /// and no larger than MaxPageSize.
    [[nodiscard]] static bool canShow(const ChmFile &file, const std::string &path);

    /// Shows the page \p path of the file ("/index.html#part"), or signals
    /// pageUnreadable() when it cannot be shown.
    void showPage(const std::string &path);

    /// Shows the window and brings it to the front. A hidden window opens
    /// where it was last closed, with the size it had then; the first time,
    /// with DefaultSize beside or over \p mainWindow (see HelpWindowPlace).
    void showFor(const QWidget *mainWindow);

    /// The URL of the page \p path of the file (path bytes percent-encoded).
    [[nodiscard]] static QUrl pageUrl(const std::string &path);

    [[nodiscard]] const ChmFile &file() const { return *m_file; }

Q_SIGNALS:
    /// A page that was asked for is missing, damaged or too large to show.
    void pageUnreadable();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void buildContents();
    void selectContentsOf(const QUrl &source);
    void openLink(const QUrl &link);
    void go(const QUrl &url);

    std::unique_ptr<ChmFile> m_file;
    QByteArray m_lastGeometry; // where the window was when it was last hidden
    QTreeWidget *m_contents = nullptr;
    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
};

/// Where the help window opens, as the rectangle of its frame (title bar and
/// borders included): \p wanted in size, or as much of it as \p screen
/// holds; beside \p main (the main window's frame) where \p screen has room
/// for that width there, on the right first, its top level with the main
/// window's; else centred over \p main; in every case wholly within \p screen
/// (the available area of the screen that holds the main window).
[[nodiscard]] QRect HelpWindowPlace(const QRect &screen, const QRect &main, const QSize &wanted);

/// Shows the help file \p path in \p window: opens the window on first use,
/// and later shows and raises the one already open (HelpWindow::showFor with
/// \p mainWindow). False, with nothing shown, when \p path is no readable
/// help file or its first page cannot be shown.
bool ShowHelpWindow(std::unique_ptr<HelpWindow> &window, const std::string &path,
    const QWidget *mainWindow = nullptr);

} // namespace velmaro
