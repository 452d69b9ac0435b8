// The help window on the help file as built: contents, pages, links, pictures,
// the back and forward keys, Japanese wrapping, one window only.

#include <filesystem>
#include <fstream>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeWidget>

#include "help/aboutcommands.h"
#include "help/chmfile.h"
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
        QCOMPARE(pages, 13);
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
