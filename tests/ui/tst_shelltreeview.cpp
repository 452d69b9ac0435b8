#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QScopeGuard>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "ui/foldertreemodel.h"
#include "model/folderlisting.h"
#include "model/renamelist.h"
#include "support/scripteddialogs.h"
#include "ui/shelltreeview.h"
#include "model/systemfolderreader.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"

using namespace velmaro;
using velmaro::test::ScriptedDialogs;

namespace {

// 表示 in Shift-JIS: not UTF-8, and its first character's second byte is 0x5C.
const std::string ShiftJisName("\x95\x5C\x8E\xA6");

// Counts what the tree asks of the disk, per path.
class CountingReader final : public FolderReader {
public:
    bool readEntries(const std::string &path,
        const std::function<void(std::string_view, EntryKind)> &each) override
    {
        ++reads[path];
        return m_system.readEntries(path, each);
    }
    bool isFolder(const std::string &path) override
    {
        statted.push_back(path);
        return m_system.isFolder(path);
    }
    std::map<std::string, int> reads;
    std::vector<std::string> statted;

private:
    SystemFolderReader m_system;
};

// Does not call fetchMore() itself: the texts are those of the rows the model reports at that
// moment.
QStringList childTexts(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestShellTreeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsOnlyFoldersAndReadsNoFileMetadata();
    void takesTheSubFoldersOfTheFolderListing();
    void showsOneJapaneseColumnToScreenReaders();
    void revealingTheSelectionShowsTheStartOfItsName();
    void shiftJisFolderShowsDecodedAndLoadsItsFiles_data();
    void shiftJisFolderShowsDecodedAndLoadsItsFiles();
    void rightClickOpensTheMenuOfTheFolderUnderTheMouse();
    void expandingAgainFollowsTheDisk_data();
    void expandingAgainFollowsTheDisk();
};

void TestShellTreeView::listsOnlyFoldersAndReadsNoFileMetadata()
{
    const test::TempFolder disk;
    disk.createFolder("big");
    const std::string big = disk.pathOf("big");
    disk.createFolder("big/sub");
    disk.createFolder("big/.hidden");
    disk.createLink("sub", "big/link");
    disk.createLink("nowhere", "big/broken");
    disk.createFifo("big/fifo");
    disk.createSocket("big/socket");
    for (int i = 0; i < 10000; ++i)
        disk.create("big/file" + std::to_string(i) + ".txt");

    auto counting = std::make_unique<CountingReader>();
    CountingReader &reader = *counting;
    ShellTreeView tree(std::move(counting), disk.path());
    QAbstractItemModelTester tester(
        tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(tree.selectFolder(big));
    QCOMPARE(tree.selectedPathBytes(), big);

    const QModelIndex selected = tree.currentIndex();
    QCOMPARE(
        sorted(childTexts(*tree.model(), selected)), QStringList({ ".hidden", "link", "sub" }));
    // The folder was read once, and only its two links were looked at more
    // closely: none of its files.
    QCOMPARE(reader.reads[big], 1);
    std::vector<std::string> inside;
    for (const std::string &path : reader.statted)
        if (path.rfind(big + '/', 0) == 0)
            inside.push_back(path);
    std::sort(inside.begin(), inside.end());
    QCOMPARE(inside, std::vector<std::string>({ big + "/broken", big + "/link" }));
}

// At start the window lists the selected folder before the tree expands it:
// the tree takes the sub-folders of that listing, in its own order, and
// reads the folder only when nothing (or a listing of another folder) came.
void TestShellTreeView::takesTheSubFoldersOfTheFolderListing()
{
    const test::TempFolder disk;
    for (const char *name : { "big", "big/sub10", "big/sub9", "big/.hidden", "other" })
        disk.createFolder(name);
    disk.createLink("sub9", "big/link");
    disk.create("big/file.txt");
    const std::string big = disk.pathOf("big");
    std::vector<std::string> folders;
    (void)ReadFolderFiles(big, nullptr, nullptr, nullptr, &folders);

    ShellTreeView reading(std::make_unique<SystemFolderReader>(), disk.path());
    QVERIFY(reading.selectFolder(big));
    const QStringList expected = childTexts(*reading.model(), reading.currentIndex());
    QCOMPARE(sorted(expected), QStringList({ ".hidden", "link", "sub10", "sub9" }));

    for (const bool offered : { true, false }) {
        auto counting = std::make_unique<CountingReader>();
        CountingReader &reader = *counting;
        ShellTreeView tree(std::move(counting), disk.path());
        tree.show();
        QVERIFY(tree.selectFolder(big, ShellTreeView::Expand::Later));
        QVERIFY(!tree.isExpanded(tree.currentIndex()));
        tree.offerSubFolders(disk.pathOf("other"), { "stray" });
        if (offered)
            tree.offerSubFolders(big, folders);
        tree.expandSelected();
        QVERIFY(tree.isExpanded(tree.currentIndex()));
        QCOMPARE(childTexts(*tree.model(), tree.currentIndex()), expected);
        QCOMPARE(reader.reads[big], offered ? 0 : 1);
        // Once expanded, the tree follows the disk itself.
        tree.offerSubFolders(big, { "stray" });
        QCOMPARE(childTexts(*tree.model(), tree.currentIndex()), expected);
    }
}

void TestShellTreeView::showsOneJapaneseColumnToScreenReaders()
{
    const test::TempFolder disk;
    disk.createFolder("a");
    ShellTreeView tree(std::make_unique<SystemFolderReader>(), disk.path());
    QVERIFY(tree.selectFolder(disk.path()));
    tree.show();

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&tree);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("フォルダ"));
    QAccessibleTableInterface *table = accessible->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(tree.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("フォルダ"));
}

void TestShellTreeView::revealingTheSelectionShowsTheStartOfItsName()
{
    // A sibling with a long name makes every row wider than the tree.
    const test::TempFolder disk;
    disk.createFolder("short");
    disk.createFolder(std::string(200, 'x'));
    ShellTreeView tree(std::make_unique<SystemFolderReader>(), disk.path());
    tree.resize(160, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QVERIFY(tree.selectFolder(disk.pathOf("short")));

    const int start = tree.visualRect(tree.currentIndex()).left();
    QVERIFY2(
        start >= 0 && start < tree.viewport()->width() / 2, qPrintable(QString::number(start)));
}

// The relative flag matters only when the folder is given at the start, so three of the four
// combinations are used.
void TestShellTreeView::shiftJisFolderShowsDecodedAndLoadsItsFiles_data()
{
    QTest::addColumn<bool>("givenAtStart");
    QTest::addColumn<bool>("relative");
    QTest::newRow("selected in the tree") << false << false;
    QTest::newRow("given as the start folder") << true << false;
    QTest::newRow("given relative to the current folder") << true << true;
}

void TestShellTreeView::shiftJisFolderShowsDecodedAndLoadsItsFiles()
{
    QFETCH(bool, givenAtStart);
    QFETCH(bool, relative);
    const test::TempFolder disk;
    disk.createFolder(ShiftJisName);
    const std::string legacy = disk.pathOf(ShiftJisName);
    disk.create(ShiftJisName + "/a.txt");
    disk.create(ShiftJisName + "/\x83\x5C\x83\x74\x83\x67.txt"); // ソフト.txt
    disk.create("outside.txt");

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(disk.path())));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, !givenAtStart ? disk.path() : relative ? ShiftJisName : legacy);
    form.show();
    auto *tree = form.findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"));
    QSignalSpy changes(tree, &ShellTreeView::delayedChange);
    QVERIFY(changes.wait());

    if (!givenAtStart) {
        const QModelIndex root = tree->folderModel()->indexForPath(disk.path());
        QCOMPARE(childTexts(*tree->model(), root), QStringList({ "表示" }));
        tree->setCurrentIndex(tree->model()->index(0, 0, root));
        QVERIFY(changes.wait());
    }
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("表示"));
    QCOMPARE(tree->selectedPathBytes(), legacy);
    if (givenAtStart)
        QVERIFY(tree->isExpanded(tree->currentIndex()));
    QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())));
    const RenameList &list = form.renameList();
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.cell(RenameList::ColName, 1), "a.txt");
    QCOMPARE(list.diskName(2), "\x83\x5C\x83\x74\x83\x67.txt");
}

void TestShellTreeView::rightClickOpensTheMenuOfTheFolderUnderTheMouse()
{
    const test::TempFolder disk;
    disk.createFolder("a");
    disk.createFolder(ShiftJisName);
    ShellTreeView tree(std::make_unique<SystemFolderReader>(), disk.path());
    std::vector<QUrl> opened;
    tree.setFolderOpener([&](const QUrl &url) {
        opened.push_back(url);
        return true;
    });
    QVERIFY(tree.selectFolder(disk.pathOf("a")));
    tree.resize(300, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy changes(&tree, &ShellTreeView::delayedChange);
    QVERIFY(changes.wait());
    const QModelIndex selected = tree.currentIndex();

    const QModelIndex legacy = tree.folderModel()->indexForPath(disk.pathOf(ShiftJisName));
    QVERIFY(legacy.isValid() && legacy != selected);
    QStringList menuTexts;
    QTimer::singleShot(0, &tree, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            menuTexts << action->text();
        menu->actions().front()->trigger();
        menu->close();
    });
    // The press and release of the right button, then the menu request that
    // the window system sends with them.
    const QPoint at = tree.visualRect(legacy).center();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &request);

    QCOMPARE(menuTexts, QStringList({ "ファイルマネージャで開く" }));
    QCOMPARE(opened.size(), std::size_t { 1 });
    QCOMPARE(opened.front().toEncoded(),
        QByteArray("file://")
            + QByteArray::fromStdString(disk.pathOf(ShiftJisName)).toPercentEncoding("/"));
    QCOMPARE(tree.currentIndex(), selected);
    QVERIFY(!tree.changePending());
    QCOMPARE(changes.count(), 1);
}

void TestShellTreeView::expandingAgainFollowsTheDisk_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("nothing changed")
        << QStringList { "a", "b" } << QStringList {} << QStringList {} << QStringList { "a", "b" };
    QTest::newRow("one added between") << QStringList { "a", "c" } << QStringList {}
                                       << QStringList { "b" } << QStringList { "a", "b", "c" };
    QTest::newRow("first and last removed")
        << QStringList { "a", "b", "c", "d" } << QStringList { "a", "d" } << QStringList {}
        << QStringList { "b", "c" };
    QTest::newRow("selected one renamed away")
        << QStringList { "a", "b", "c" } << QStringList { "b" } << QStringList { "z" }
        << QStringList { "a", "c", "z" };
    QTest::newRow("all replaced") << QStringList { "a", "b" } << QStringList { "a", "b" }
                                  << QStringList { "x", "y" } << QStringList { "x", "y" };
    QTest::newRow("natural order kept")
        << QStringList { "f1", "f10" } << QStringList {} << QStringList { "f2", "f9" }
        << QStringList { "f1", "f2", "f9", "f10" };
}

void TestShellTreeView::expandingAgainFollowsTheDisk()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, added);
    QFETCH(QStringList, after);
    const test::TempFolder disk;
    for (const QString &name : before) {
        disk.createFolder(name.toStdString());
        disk.createFolder(name.toStdString() + "/inner");
    }
    ShellTreeView tree(std::make_unique<SystemFolderReader>(), disk.path());
    QAbstractItemModelTester tester(
        tree.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QString middle = before.at(before.size() / 2);
    QVERIFY(tree.selectFolder(disk.pathOf(middle.toStdString())));
    const QModelIndex top = tree.currentIndex().parent();
    QCOMPARE(childTexts(*tree.model(), top), before);

    for (const QString &name : removed)
        QVERIFY(std::filesystem::remove_all(disk.pathOf(name.toStdString())) > 0);
    for (const QString &name : added)
        disk.createFolder(name.toStdString());
    // Read once: the tree shows what it read until the folder is opened anew.
    QCOMPARE(childTexts(*tree.model(), top), before);
    tree.collapse(top);
    tree.expand(top);
    QCOMPARE(childTexts(*tree.model(), top), after);

    // Folders still there keep what was read below them.
    if (!removed.contains(middle)) {
        const QModelIndex kept
            = tree.folderModel()->indexForPath(disk.pathOf(middle.toStdString()));
        QVERIFY(!tree.model()->canFetchMore(kept));
        QCOMPARE(childTexts(*tree.model(), kept), QStringList({ "inner" }));
    }
    QCOMPARE(tree.selectedPathBytes().empty(), !tree.currentIndex().isValid());
}

QTEST_MAIN(TestShellTreeView)
#include "tst_shelltreeview.moc"
