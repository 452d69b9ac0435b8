// The help window on the help file as built: contents, pages, links, pictures,
// the back and forward keys, Japanese wrapping, one window only; its place on
// the screen, its keys, its splitter; and on help files of the tests' own
// that no sound help file would be.

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidget>

#include "help/aboutcommands.h"
#include "help/chmfile.h"
#include "helpfixture.h"
#include "ui/helpwindow.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"

using namespace velmaro;

namespace {

QList<HelpWindow *> helpWindows()
{
    QList<HelpWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<HelpWindow *>(widget))
            windows << window;
    }
    return windows;
}

int depthOf(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item->parent(); item = item->parent())
        ++depth;
    return depth;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (QByteArray(VELMARO_HELP_CHM).isEmpty())
            QSKIP("chmcmd was not found when the build was configured: no help file");
        QVERIFY(ShowHelpWindow(m_window, VELMARO_HELP_CHM));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void opensOnTheFirstPageUnderTheFilesTitle()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Velmaro ヘルプ"));
        QCOMPARE(browser()->source(), HelpWindow::pageUrl("/index.html"));
        QVERIFY(
            browser()->toPlainText().contains(QStringLiteral("まとめて変更するためのツールです")));
        QCOMPARE(contents()->currentItem()->text(0), QStringLiteral("Velmaro について"));
    }

    void everyContentsEntryShowsItsPage()
    {
        int pages = 0;
        for (QTreeWidgetItemIterator it(contents()); *it; ++it) {
            QTreeWidgetItem *item = *it;
            const QString local = item->data(0, Qt::UserRole).toString();
            contents()->setCurrentItem(item);
            if (local.isEmpty())
                continue; // a heading
            ++pages;
            QCOMPARE(browser()->source(), HelpWindow::pageUrl(local.toStdString()));
            // The page's heading is the entry's title, decoded from code page 932.
            QVERIFY2(browser()->toPlainText().startsWith(item->text(0)), qPrintable(local));
        }
        QCOMPARE(pages, 14);
    }

    void picturesAndStyleSheetComeFromTheFile()
    {
        contents()->setCurrentItem(
            contents()
                ->findItems(QStringLiteral("画面の見かた"), Qt::MatchExactly | Qt::MatchRecursive)
                .value(0));
        const QImage picture
            = browser()
                  ->document()
                  ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("screenshot.png")))
                  .value<QImage>();
        QCOMPARE(picture.size(), QSize(676, 505));
        // style.css sets the headings' size: 14pt is larger than the body's 10pt.
        const QTextBlock heading = browser()->document()->begin();
        QCOMPARE(heading.begin().fragment().charFormat().fontPointSize(), 14.0);
    }

    void linksAndTheBackAndForwardKeys()
    {
        QTextBrowser *page = browser();
        page->setFocus();
        // Tab moves to the page's first link, Enter follows it.
        QTest::keyClick(page, Qt::Key_Tab);
        QVERIFY(page->textCursor().hasSelection());
        QTest::keyClick(page, Qt::Key_Return);
        QCOMPARE(page->source(), HelpWindow::pageUrl("/search.html"));
        QCOMPARE(contents()->currentItem()->text(0), QStringLiteral("「検索」タブ"));

        auto *back = m_window->findChild<QAction *>(QStringLiteral("Back"));
        auto *forward = m_window->findChild<QAction *>(QStringLiteral("Forward"));
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        QTest::keySequence(m_window.get(), QKeySequence(QKeySequence::Back));
        QCOMPARE(page->source(), HelpWindow::pageUrl("/index.html"));
        QVERIFY(forward->isEnabled());
        QTest::keySequence(m_window.get(), QKeySequence(QKeySequence::Forward));
        QCOMPARE(page->source(), HelpWindow::pageUrl("/search.html"));
    }

    void japaneseTextWrapsAtTheWindowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1100;
    }
    void japaneseTextWrapsAtTheWindowsWidth()
    {
        QFETCH(int, width);
        m_window->resize(width, 600);
        QTest::qWait(0);
        QTextBrowser *page = browser();
        // No line runs off the right edge: the text needs no horizontal scrolling.
        QCOMPARE(page->horizontalScrollBar()->maximum(), 0);
        // The first paragraph, one long Japanese sentence, takes several lines
        // in a narrow window.
        QTextBlock block = page->document()->begin().next();
        QVERIFY(block.text().startsWith(QStringLiteral("Velmaro は")));
        if (width < 500)
            QVERIFY(block.layout()->lineCount() >= 3);
    }

    void theMenuCommandShowsOneWindowAndRaisesIt()
    {
        m_window.reset();
        test::ScriptedDialogs dialogs;
        TForm1 form(dialogs);
        auto *lookHelp = form.findChild<QAction *>(QStringLiteral("LookHelp"));
        QVERIFY(lookHelp);
        lookHelp->trigger();
        QCOMPARE(helpWindows().size(), 1);
        HelpWindow *window = helpWindows().first();
        QVERIFY(window->isVisible());
        window->close();
        lookHelp->trigger();
        QCOMPARE(helpWindows(), QList<HelpWindow *> { window });
        QVERIFY(window->isVisible());
        QVERIFY(dialogs.shown.empty());
    }

    void aDamagedFileIsRefused()
    {
        m_window.reset();
        const test::TempFolder folder;
        const std::filesystem::path copy = folder.pathOf("Velmaro.chm");
        std::filesystem::copy_file(VELMARO_HELP_CHM, copy);
        std::filesystem::resize_file(copy, std::filesystem::file_size(copy) / 3);
        QVERIFY(!ShowHelpWindow(m_window, copy.string()));
        QVERIFY(!m_window);
        QVERIFY(helpWindows().isEmpty());
    }

    void opensBesideOrOverTheMainWindow_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("place");
        const QRect small(0, 0, 1280, 900);
        const QRect large(0, 0, 1920, 1080);
        const QSize wanted(906, 684); // 900 x 650 and a frame
        QTest::newRow("no room beside: centred over it")
            << small << QRect(100, 100, 682, 540) << wanted << QRect(0, 28, 906, 684);
        QTest::newRow("room on the right")
            << large << QRect(0, 0, 682, 540) << wanted << QRect(682, 0, 906, 684);
        QTest::newRow("room on the left only")
            << large << QRect(1238, 100, 682, 540) << wanted << QRect(332, 100, 906, 684);
        QTest::newRow("beside, pushed up from the bottom edge")
            << large << QRect(0, 800, 682, 540) << wanted << QRect(682, 396, 906, 684);
        QTest::newRow("a screen smaller than the window: all of it")
            << QRect(0, 0, 800, 600) << QRect(50, 50, 682, 540) << wanted << QRect(0, 0, 800, 600);
        QTest::newRow("the second of two screens, below a panel") << QRect(1920, 32, 1280,
            868) << QRect(2000, 100, 682, 540) << wanted << QRect(1920, 32, 906, 684);
        QTest::newRow("a main window partly off the screen")
            << large << QRect(-300, -50, 682, 540) << wanted << QRect(382, 0, 906, 684);
    }
    void opensBesideOrOverTheMainWindow()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, main);
        QFETCH(QSize, wanted);
        QFETCH(QRect, place);
        const QRect got = HelpWindowPlace(screen, main, wanted);
        QCOMPARE(got, place);
        QVERIFY(screen.contains(got));
    }

    void isWhollyOnTheScreenAndKeepsItsPlaceWhileTheProgramRuns()
    {
        m_window.reset();
        test::ScriptedDialogs dialogs;
        TForm1 form(dialogs);
        form.move(40, 30);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *lookHelp = form.findChild<QAction *>(QStringLiteral("LookHelp"));
        lookHelp->trigger();
        HelpWindow *window = helpWindows().value(0);
        QVERIFY(window);
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY(screen.contains(window->frameGeometry()));
        // Its frame is taken to be as wide as the main window's.
        const QRect frame = form.frameGeometry();
        const QRect inside = form.geometry();
        const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
            frame.right() - inside.right(), frame.bottom() - inside.bottom());
        QCOMPARE(window->frameGeometry(),
            HelpWindowPlace(screen, frame, HelpWindow::DefaultSize.grownBy(margins)));

        // Moved and resized, closed, and opened again: where the user left it.
        const QRect chosen(120, 90, 500, 400);
        window->setGeometry(chosen);
        window->close();
        QVERIFY(!window->isVisible());
        form.move(200, 100);
        lookHelp->trigger();
        QCOMPARE(helpWindows(), QList<HelpWindow *> { window });
        QVERIFY(window->isVisible());
        QCOMPARE(window->geometry(), chosen);
        // F1 on the open window raises it where it is.
        lookHelp->trigger();
        QCOMPARE(window->geometry(), chosen);
        QVERIFY(dialogs.shown.empty());
    }

    void escapeAndCtrlWCloseTheWindow_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Esc on the page") << QKeySequence(Qt::Key_Escape) << "Page";
        QTest::newRow("Esc in the contents") << QKeySequence(Qt::Key_Escape) << "Contents";
        QTest::newRow("Ctrl+W on the page") << QKeySequence(Qt::CTRL | Qt::Key_W) << "Page";
        QTest::newRow("Ctrl+W in the contents") << QKeySequence(Qt::CTRL | Qt::Key_W) << "Contents";
    }
    void escapeAndCtrlWCloseTheWindow()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, focus);
        m_window->activateWindow();
        auto *widget = m_window->findChild<QWidget *>(focus);
        widget->setFocus();
        QTest::keySequence(widget, keys);
        QVERIFY(!m_window->isVisible());
    }

    void f1ShowsTheFirstPage()
    {
        m_window->showPage("/undo.html");
        QCOMPARE(browser()->source(), HelpWindow::pageUrl("/undo.html"));
        browser()->setFocus();
        QTest::keyClick(browser(), Qt::Key_F1);
        QCOMPARE(browser()->source(), HelpWindow::pageUrl("/index.html"));
        QCOMPARE(contents()->currentItem()->text(0), QStringLiteral("Velmaro について"));
        QVERIFY(m_window->isVisible());
    }

    void theSplitterGivesWayInANarrowWindow()
    {
        auto *splitter = m_window->findChild<QSplitter *>(QStringLiteral("HelpSplitter"));
        // The handle takes a pixel or two of the window's width.
        QVERIFY(std::abs(splitter->sizes().value(0) - HelpWindow::ContentsWidth) <= 2);
        m_window->resize(420, 600);
        QTest::qWait(0);
        const QList<int> sizes = splitter->sizes();
        // Both give way, in the proportion they had: the page keeps most.
        QVERIFY2(sizes[0] < HelpWindow::ContentsWidth, qPrintable(QString::number(sizes[0])));
        QVERIFY(sizes[1] > 2 * sizes[0]);
    }

    void eachPageIsReadOnceHoweverOftenItIsShown()
    {
        // #SYSTEM, the contents, the first page and its style sheet.
        const std::size_t opened = m_window->file().objectsRead();
        QCOMPARE(opened, 4u);
        std::size_t afterFirstVisit = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (QTreeWidgetItemIterator it(contents()); *it; ++it)
                contents()->setCurrentItem(*it);
            m_window->showPage("/screen.html");
            if (pass == 0)
                afterFirstVisit = m_window->file().objectsRead();
        }
        // Every other page once, and the picture of one of them.
        std::set<std::string> pages;
        for (const ContentsEntry &entry : m_window->file().contents()) {
            if (!entry.local.empty())
                pages.insert(entry.local.substr(0, entry.local.find('#')));
        }
        QCOMPARE(afterFirstVisit, opened + (pages.size() - 1) + 1);
        QCOMPARE(m_window->file().objectsRead(), afterFirstVisit);
    }

    // A help file that someone put beside the program: contents nested far
    // too deep, entries naming a page that is not there and one too large
    // to lay out.
    void aHostileFileOpensBoundedAndWarnsOfPagesItCannotShow()
    {
        m_window.reset();
        std::string deep;
        for (int i = 0; i < 2'000; ++i)
            deep += "<ul>" + test::CompiledHelpFile::entry("深い", "index.html");
        const test::CompiledHelpFile help({
            { "index.html", "<html><body><h1>first</h1></body></html>" },
            { "large.html",
                "<html><body>" + std::string(HelpWindow::MaxPageSize, 'x') + "</body></html>" },
            { "contents.hhc",
                "<ul>" + test::CompiledHelpFile::entry("first", "index.html")
                    + test::CompiledHelpFile::entry("missing", "missing.html")
                    + test::CompiledHelpFile::entry("large", "large.html") + deep },
        });
        if (help.path().empty())
            QSKIP("chmcmd was not found when the build was configured");
        const test::TempFolder folder;
        std::filesystem::copy_file(help.path(), folder.pathOf("Velmaro.chm"));

        test::ScriptedDialogs dialogs;
        TForm1 form(dialogs);
        form.setHelpFolder(folder.path() + "/");
        form.findChild<QAction *>(QStringLiteral("LookHelp"))->trigger();
        HelpWindow *window = helpWindows().value(0);
        QVERIFY(window);
        QVERIFY(dialogs.shown.empty());
        auto *tree = window->findChild<QTreeWidget *>(QStringLiteral("Contents"));
        int deepest = 0;
        int items = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it, ++items)
            deepest = std::max(deepest, depthOf(*it));
        QCOMPARE(items, 3 + 2'000);
        QCOMPARE(deepest, MaxContentsDepth);

        auto *page = window->findChild<QTextBrowser *>(QStringLiteral("Page"));
        const auto first = tree->findItems(QStringLiteral("first"), Qt::MatchExactly).value(0);
        QCOMPARE(tree->currentItem(), first);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *> { first });
        // "missing" by the keyboard, one down from the first entry;
        // "large" by a click.
        tree->setFocus();
        for (const QString &name : { QStringLiteral("missing"), QStringLiteral("large") }) {
            dialogs.shown.clear();
            if (name == QLatin1String("missing")) {
                QTest::keyClick(tree, Qt::Key_Down);
            } else {
                const auto item = tree->findItems(name, Qt::MatchExactly).value(0);
                QTest::mouseClick(
                    tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
            }
            // The page shown stays, and so does its entry, current and
            // selected; the warning comes once the key or click is over.
            QCOMPARE(page->source(), HelpWindow::pageUrl("/index.html"));
            QVERIFY(dialogs.shown.empty());
            QTRY_COMPARE(dialogs.shown,
                (std::vector<test::ShownBox> {
                    { MessageKind::Warning, std::string(HelpUnreadableMessage) } }));
            QCOMPARE(tree->currentItem()->text(0), QStringLiteral("first"));
            QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *> { first });
        }
        QVERIFY(page->toPlainText().contains(QStringLiteral("first")));
    }

private:
    QTextBrowser *browser() { return m_window->findChild<QTextBrowser *>(QStringLiteral("Page")); }
    QTreeWidget *contents()
    {
        return m_window->findChild<QTreeWidget *>(QStringLiteral("Contents"));
    }

    std::unique_ptr<HelpWindow> m_window;
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
