#pragma once

#include <memory>
#include <string>

#include <QMainWindow>
#include <QUrl>

class QAction;
class QTextBrowser;
class QTreeWidget;

namespace velmaro {

class ChmFile;

/// The program's help window: the help file's table of contents on the left,
/// its pages on the right, read straight from the file. Links, images, style
/// sheets and the back and forward keys work inside the file; links to the web
/// go to the desktop's browser. The title is the file's own title.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The URL scheme of the pages inside the help file.
    static constexpr const char *Scheme = "help";

    explicit HelpWindow(std::unique_ptr<ChmFile> file, QWidget *parent = nullptr);
    ~HelpWindow() override;

    /// Shows the page \p path of the file ("/index.html#part").
    void showPage(const std::string &path);

    /// The URL of the page \p path of the file (path bytes percent-encoded).
    [[nodiscard]] static QUrl pageUrl(const std::string &path);

    [[nodiscard]] const ChmFile &file() const { return *m_file; }

private:
    void buildContents();
    void selectContentsOf(const QUrl &source);
    void openLink(const QUrl &link);

    std::unique_ptr<ChmFile> m_file;
    QTreeWidget *m_contents = nullptr;
    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
};

/// Shows the help file \p path in \p window: opens the window on first use,
/// and later shows and raises the one already open. False, with nothing
/// shown, when \p path is no readable help file.
bool ShowHelpWindow(std::unique_ptr<HelpWindow> &window, const std::string &path);

} // namespace velmaro
