#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include <unistd.h>

#include "model/encoding.h"
#include "model/folderlisting.h"
#include "ui/pagecontrol.h"
#include "ui/renamegrid.h"
#include "model/renamelist.h"
#include "ui/renamelistmodel.h"
#include "support/scripteddialogs.h"
#include "ui/screentext.h"
#include "ui/shelltreeview.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"
#include "ui/tsanumedit.h"
#include "support/widgettesting.h"
#include "ui/wrappingtabbar.h"

using namespace velmaro;
using velmaro::test::TypeText;

namespace {

QString cellText(const TForm1 &form, int col, int row)
{
    // Latin-1 turns each byte into one character, so no cell can fail to decode. A double-byte
    // name would come out as two unrelated characters, which is why this helper suits comparisons
    // with ASCII text.
    const std::string_view cell = form.renameList().cell(col, row);
    return QString::fromLatin1(cell.data(), static_cast<qsizetype>(cell.size()));
}

} // namespace

class TestTForm1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsTheStartFolderAndLoadsAgainAfterTheDelay();
    void listsAwkwardNamesWithoutCrashing();
    void emptyFolderResetsAndCancelRechecks();
    void burstOfTreeChangesLoadsOnce();
    void theTreesFirstChangeGivesWhatAFreshLoadGives_data();
    void theTreesFirstChangeGivesWhatAFreshLoadGives();
    void cancelGivesWhatAFreshLoadGives_data();
    void cancelGivesWhatAFreshLoadGives();
    void checkAllFollowsItsRules();
    void popupCommandsSetEveryRowAndCbAll();
    void clickOnCheckCellTogglesWithoutMovingCurrent();
    void typingOnCheckCellStoresTheBoxState();
    void newNameEditorStoresEveryKeyAndStopsAt255Bytes_data();
    void newNameEditorStoresEveryKeyAndStopsAt255Bytes();
    void pastingIntoTheNewNameEditorKeepsWhatFits_data();
    void pastingIntoTheNewNameEditorKeepsWhatFits();
    void pastingPastTheLimitTakesNoCodesForWhatIsLeftOut();
    void aLongerNameFromAToolStaysWholeInTheEditorAndCanBeShortened();
    void readOnlyColumnsIgnoreTyping();
    void copyTakesTheCurrentCellNotTheClickedOne();
    void numericField_data();
    void numericField();
    void numberFieldsKeepTheirRanges_data();
    void numberFieldsKeepTheirRanges();
    void hintsOnlyOnTheSixButtons();
    void tabOrderSkipsCheckAll();
    void growingTheWindowGrowsOnlyTheGridAndTree();
    void narrowWindowWrapsTheTabsAboveSheetsThatStayPut();
    void tabKeyReachesTheTabsAfterTheGrid();

private:
    // The declaration order matters if a test object is destroyed without cleanup: members go in
    // reverse, so the spy and the form are gone before the dialogs and the folder they work on.
    std::unique_ptr<test::TempFolder> m_dir;
    std::unique_ptr<test::ScriptedDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<QSignalSpy> m_treeChanges;
    // Number of delayed changes already consumed by waitForTreeChange(), so that an old signal
    // can't satisfy a new wait.
    qsizetype m_treeChangesSeen = 0;

    QString dir() const { return test::QtPath(m_dir->path()); }
    TForm1 &openForm(const QString &folder)
    {
        m_form = std::make_unique<TForm1>(*m_dialogs, folder);
        m_treeChanges = std::make_unique<QSignalSpy>(tree(), &ShellTreeView::delayedChange);
        m_treeChangesSeen = 0;
        m_form->show();
        return *m_form;
    }
    // Waits for the tree's next delayed change.
    void waitForTreeChange()
    {
        QTRY_VERIFY(m_treeChanges->count() > m_treeChangesSeen);
        m_treeChangesSeen = m_treeChanges->count();
    }
    RenameGrid *grid() { return m_form->findChild<RenameGrid *>(QStringLiteral("MoStg")); }
    QCheckBox *cbAll() { return m_form->findChild<QCheckBox *>(QStringLiteral("cbAll")); }
    ShellTreeView *tree()
    {
        return m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"));
    }
    // Opens the window on a folder of one file and the new-name editor on its
    // row, whose cell holds \p newName.
    QLineEdit *openNewNameEditor(const QString &newName = {})
    {
        m_dir->create("a.txt");
        openForm(dir());
        QApplication::setActiveWindow(m_form.get());
        if (!newName.isEmpty())
            grid()->model()->setData(grid()->model()->index(0, RenameList::ColNewName), newName);
        return qobject_cast<QLineEdit *>(
            test::FocusTarget(m_form.get(), QStringLiteral("MoStgEditor"), RenameList::ColNewName));
    }
    // Resizes the window and waits until its layout fills the new size: the
    // platform reports the new size in an event of its own, and the window
    // lays out its widgets when that comes. False when it never does.
    [[nodiscard]] bool resizeForm(QSize size)
    {
        m_form->resize(size);
        QWidget *central = m_form->centralWidget();
        auto *bottom = m_form->findChild<QWidget *>(QStringLiteral("pnlBottom"));
        auto *splitter = m_form->findChild<QWidget *>(QStringLiteral("Splitter1"));
        return QTest::qWaitFor([&] {
            return m_form->size() == size && central->geometry().bottom() == size.height() - 1
                && central->width() == size.width()
                && bottom->geometry().bottom() == central->height() - 1
                && grid()->geometry().right() == splitter->width() - 1;
        });
    }
    QRect cellRect(int col, int row)
    {
        return grid()->visualRect(grid()->model()->index(row - 1, col));
    }
};

void TestTForm1::init()
{
    m_dir = std::make_unique<test::TempFolder>();
    m_dialogs = std::make_unique<test::ScriptedDialogs>();
}

// Tears down in order of dependence: the spy before the tree it watches, the form before the
// dialogs it was given, and the folder last, so that no live form is left on a deleted folder.
void TestTForm1::cleanup()
{
    m_treeChanges.reset();
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
}

void TestTForm1::listsTheStartFolderAndLoadsAgainAfterTheDelay()
{
    m_dir->create("b.txt");
    m_dir->create("a.txt");
    m_dir->createFolder("c");
    TForm1 &form = openForm(dir());
    QAbstractItemModelTester tester(
        grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(form.renameList().rowCount(), 3);
    QCOMPARE(cellText(form, RenameList::ColName, 1), QStringLiteral("a.txt"));
    QCOMPARE(cellText(form, RenameList::ColName, 2), QStringLiteral("b.txt"));
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("1"));
    QVERIFY(cbAll()->isChecked());
    QCOMPARE(grid()->currentIndex(), grid()->model()->index(0, RenameList::ColCheck));

    // The tree's first selection reaches the list once more after its delay.
    m_dir->create("d.txt");
    waitForTreeChange();
    QCOMPARE(form.renameList().rowCount(), 4);
    // The base-name column is no column of the grid's model at all.
    QCOMPARE(grid()->model()->columnCount(), 4);
}

void TestTForm1::listsAwkwardNamesWithoutCrashing()
{
    m_dir->create("\x83\x5C\x83\x74\x83\x67.txt"); // Shift-JIS ソフト.txt
    m_dir->create("\xF0\x9F\x98\x80.txt"); // an emoji
    m_dir->create("back\\slash:colon.txt");
    m_dir->create("\xFF\xFE.bin"); // neither encoding
    TForm1 &form = openForm(dir());
    QCOMPARE(form.renameList().rowCount(), 5);
    QStringList shown;
    for (int row = 0; row < 4; ++row)
        shown << grid()->model()->index(row, RenameList::ColName).data().toString();
    QVERIFY2(shown.contains(QStringLiteral("ソフト.txt")), qPrintable(shown.join(u'|')));
    QVERIFY(shown.contains(QString::fromUtf8("\xF0\x9F\x98\x80.txt"))); // shown as itself
    QVERIFY(shown.contains(QStringLiteral("??.bin")));
    QVERIFY(shown.contains(QStringLiteral("back\\slash:colon.txt")));
    grid()->viewport()->repaint();
}

void TestTForm1::emptyFolderResetsAndCancelRechecks()
{
    m_dir->create("a.txt");
    const QString empty = test::QtPath(m_dir->createFolder("empty"));
    TForm1 &form = openForm(dir());
    // Consumes the change of the start folder, so the next wait is sure to be for the empty
    // folder.
    waitForTreeChange();

    tree()->selectFolder(empty);
    waitForTreeChange();
    // An empty folder still leaves one row besides row 0, with its mark at "0" and cbAll
    // unchecked. Code that walks the rows can't take a row count of 2 as proof that there is a
    // file.
    QCOMPARE(form.renameList().rowCount(), 2);
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("0"));
    QVERIFY(!cbAll()->isChecked());

    m_form->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    // Cancel on the empty folder sets the mark of the blank row to "1" but leaves cbAll unchecked,
    // so here the two disagree until a folder with files is loaded.
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("1"));
    QVERIFY(!cbAll()->isChecked());

    tree()->selectFolder(dir());
    waitForTreeChange();
    QCOMPARE(cellText(form, RenameList::ColName, 1), QStringLiteral("a.txt"));
    QVERIFY(cbAll()->isChecked());
}

void TestTForm1::burstOfTreeChangesLoadsOnce()
{
    QStringList folders;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i);
        m_dir->createFolder(name);
        m_dir->create(name + "/file" + std::to_string(i) + ".txt");
        folders << test::QtPath(m_dir->pathOf(name));
    }
    TForm1 &form = openForm(dir());
    waitForTreeChange();
    QSignalSpy resets(grid()->model(), &QAbstractItemModel::modelReset);
    QElapsedTimer sinceLastSelection;
    qint64 changedAfterMs = -1;
    const QMetaObject::Connection timing = connect(tree(), &ShellTreeView::delayedChange, this,
        [&] { changedAfterMs = sinceLastSelection.elapsed(); });
    const auto disconnectTiming = qScopeGuard([&] { disconnect(timing); });
    // A user clicking through the folders, half a delay apart: twice the
    // delay in all. The event loop does not run between the clicks, so no
    // timer can fire between them however slow the machine is, and a delay
    // that each selection did not start again would be overdue at the last.
    for (const QString &folder : folders) {
        if (sinceLastSelection.isValid())
            QThread::msleep(ShellTreeView::ChangeDelayMs / 2);
        sinceLastSelection.start();
        QVERIFY(tree()->selectFolder(folder));
    }
    QVERIFY(tree()->changePending());
    QCOMPARE(resets.count(), 0);
    waitForTreeChange();
    // Timers may fire a little early (by 5 % at most for this one).
    QVERIFY2(changedAfterMs >= ShellTreeView::ChangeDelayMs * 9 / 10,
        qPrintable(QStringLiteral("changed %1 ms after the last selection").arg(changedAfterMs)));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(cellText(form, RenameList::ColName, 1), QStringLiteral("file4.txt"));
}

void TestTForm1::theTreesFirstChangeGivesWhatAFreshLoadGives_data()
{
    // What happens between the window's own load and the tree's first
    // change: the list of a folder unchanged for long (its stamp vouches for
    // it two seconds after its last change) is not read again, any other is,
    // and either way the change is a load, which throws the user's edits away.
    QTest::addColumn<bool>("old");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<bool>("filtered");
    QTest::newRow("nothing") << false << QByteArray() << false;
    QTest::newRow("nothing, in a folder unchanged for long") << true << QByteArray() << false;
    QTest::newRow("file added") << false << QByteArray("c.txt") << false;
    QTest::newRow("file added to a folder unchanged for long")
        << true << QByteArray("c.txt") << false;
    QTest::newRow("list narrowed by the filter") << true << QByteArray() << true;
}

void TestTForm1::theTreesFirstChangeGivesWhatAFreshLoadGives()
{
    QFETCH(bool, old);
    QFETCH(QByteArray, added);
    QFETCH(bool, filtered);

    for (const char *name : { "a.txt", "b.txt", "keep.txt" })
        m_dir->create(name);
    m_dir->createFolder("sub");
    if (old)
        QTest::qWait(2100);
    TForm1 &form = openForm(dir());
    QAbstractItemModel *model = grid()->model();
    model->setData(model->index(0, RenameList::ColNewName), QStringLiteral("x.txt"));
    if (filtered) {
        waitForTreeChange();
        m_form->findChild<QLineEdit *>(QStringLiteral("edtFind"))->setText(QStringLiteral("keep"));
        m_form->findChild<QPushButton *>(QStringLiteral("btnPrev7"))->click();
        QCOMPARE(form.renameList().rowCount(), 2);
        // Away and back within the tree's delay: one change, to the folder listed.
        tree()->selectFolder(test::QtPath(m_dir->pathOf("sub")));
        tree()->selectFolder(dir());
    }
    if (!added.isEmpty())
        m_dir->create(added.toStdString());
    waitForTreeChange();

    RenameList fresh;
    fresh.load(ListFolder(m_dir->path()));
    const RenameList &list = form.renameList();
    QCOMPARE(list.rowCount(), fresh.rowCount());
    for (int row = 1; row < fresh.rowCount(); ++row) {
        for (int col = 0; col < RenameList::ColumnCount; ++col)
            QCOMPARE(list.cell(col, row), fresh.cell(col, row));
    }
    QVERIFY(cbAll()->isChecked());
}

void TestTForm1::cancelGivesWhatAFreshLoadGives_data()
{
    // What happens in the folder between the load and "キャンセル".
    QTest::addColumn<QByteArrayList>("removed");
    QTest::addColumn<QByteArrayList>("addedFiles");
    QTest::addColumn<QByteArrayList>("addedFolders");
    QTest::addColumn<QByteArray>("hiddenList");

    const QByteArrayList none;
    QTest::newRow("nothing") << none << none << none << QByteArray();
    QTest::newRow("file added") << none << QByteArrayList { "c.txt" } << none << QByteArray();
    QTest::newRow("file removed") << QByteArrayList { "b10.txt" } << none << none << QByteArray();
    QTest::newRow("file renamed") << QByteArrayList { "b10.txt" } << QByteArrayList { "b3.txt" }
                                  << none << QByteArray();
    QTest::newRow("legacy name renamed to its UTF-8 twin")
        << QByteArrayList { "\x83\x41.txt" } << QByteArrayList { "\xE3\x82\xA2.txt" } << none
        << QByteArray();
    QTest::newRow("file replaced by a folder of its name, one file added")
        << QByteArrayList { "a.txt" } << QByteArrayList { "z.txt" } << QByteArrayList { "a.txt" }
        << QByteArray();
    QTest::newRow("file hidden, one file added")
        << none << QByteArrayList { "z.txt" } << none << QByteArray("a.txt\n");
}

void TestTForm1::cancelGivesWhatAFreshLoadGives()
{
    QFETCH(QByteArrayList, removed);
    QFETCH(QByteArrayList, addedFiles);
    QFETCH(QByteArrayList, addedFolders);
    QFETCH(QByteArray, hiddenList);

    for (const char *name : { "a.txt", "b10.txt", "B2.txt", "\x83\x41.txt", "\xFF\xFE.bin" })
        m_dir->create(name);
    TForm1 &form = openForm(dir());
    waitForTreeChange();
    // The user's edits, all of which a load throws away.
    QAbstractItemModel *model = grid()->model();
    model->setData(model->index(0, RenameList::ColNewName), QStringLiteral("x.txt"));
    model->setData(model->index(3, RenameList::ColNewName), QStringLiteral("y.txt"));
    m_form->findChild<QAction *>(QStringLiteral("N2"))->trigger();
    QCOMPARE(cellText(form, RenameList::ColCheck, 2), QStringLiteral("0"));

    for (const QByteArray &name : removed)
        QVERIFY(::unlink(m_dir->pathOf(name.toStdString()).c_str()) == 0);
    for (const QByteArray &name : addedFiles)
        m_dir->create(name.toStdString());
    for (const QByteArray &name : addedFolders)
        m_dir->createFolder(name.toStdString());
    if (!hiddenList.isEmpty())
        m_dir->create(".hidden", hiddenList.toStdString());
    m_form->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();

    RenameList fresh;
    fresh.load(ListFolder(m_dir->path()));
    const RenameList &list = form.renameList();
    QCOMPARE(list.rowCount(), fresh.rowCount());
    QCOMPARE(model->rowCount(), fresh.rowCount() - 1);
    for (int row = 1; row < fresh.rowCount(); ++row) {
        for (int col = 0; col < RenameList::ColumnCount; ++col)
            QCOMPARE(list.cell(col, row), fresh.cell(col, row));
        QCOMPARE(list.diskName(row), fresh.diskName(row));
        QCOMPARE(list.hasExactName(row), fresh.hasExactName(row));
        QCOMPARE(model->index(row - 1, RenameList::ColName).data().toString(),
            QString::fromStdString(Cp932ToUtf8Lossy(fresh.cell(RenameList::ColName, row))));
    }
    QVERIFY(cbAll()->isChecked());
}

void TestTForm1::checkAllFollowsItsRules()
{
    m_dir->create("a.txt");
    m_dir->create("b.txt");
    TForm1 &form = openForm(dir());
    waitForTreeChange();

    // Unchecking every row by hand leaves cbAll checked.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(0, 1).center());
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(0, 2).center());
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("0"));
    QVERIFY(cbAll()->isChecked());

    // Since cbAll was still checked, this first click unchecks it and leaves the rows at "0". Only
    // the second click checks the rows again.
    cbAll()->click();
    QVERIFY(!cbAll()->isChecked());
    QCOMPARE(cellText(form, RenameList::ColCheck, 2), QStringLiteral("0"));
    cbAll()->click();
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("1"));
    QCOMPARE(cellText(form, RenameList::ColCheck, 2), QStringLiteral("1"));
}

void TestTForm1::popupCommandsSetEveryRowAndCbAll()
{
    m_dir->create("a.txt");
    m_dir->create("b.txt");
    TForm1 &form = openForm(dir());
    auto *n1 = m_form->findChild<QAction *>(QStringLiteral("N1"));
    auto *n2 = m_form->findChild<QAction *>(QStringLiteral("N2"));

    grid()->model()->setData(
        grid()->model()->index(0, RenameList::ColNewName), QStringLiteral("x.txt"));
    n2->trigger();
    QVERIFY(!cbAll()->isChecked());
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("0"));
    QCOMPARE(cellText(form, RenameList::ColNewName, 1), QStringLiteral("x.txt"));

    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(0, 2).center());
    n1->trigger();
    QVERIFY(cbAll()->isChecked());
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("1"));
    QCOMPARE(cellText(form, RenameList::ColCheck, 2), QStringLiteral("1"));
}

void TestTForm1::clickOnCheckCellTogglesWithoutMovingCurrent()
{
    m_dir->create("a.txt");
    m_dir->create("b.txt");
    TForm1 &form = openForm(dir());
    // The current cell is put in another row and column than the clicked one, so any move of the
    // current cell by the click would show in the last comparison.
    const QModelIndex current = grid()->model()->index(0, RenameList::ColName);
    grid()->setCurrentIndex(current);

    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(0, 2).center());
    QCOMPARE(cellText(form, RenameList::ColCheck, 2), QStringLiteral("0"));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellRect(0, 2).center());
    QCOMPARE(cellText(form, RenameList::ColCheck, 2), QStringLiteral("1"));
    QCOMPARE(grid()->currentIndex(), current);
    QVERIFY(!grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("MoStgEditor")));
}

void TestTForm1::typingOnCheckCellStoresTheBoxState()
{
    m_dir->create("a.txt");
    TForm1 &form = openForm(dir());
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(0, RenameList::ColCheck));

    QTest::keyClick(grid(), Qt::Key_X);
    // The typed letter never reaches the cell: a key on a check cell stores the state of its box,
    // and a checked box gives "1" again.
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("1"));

    // An empty mark, as the readiness check of an execution leaves it.
    m_form->findChild<QAction *>(QStringLiteral("N2"))->trigger();
    // Writes straight to the list and not through the model's setData(). The empty mark counts as
    // an unchecked box, so the next key turns it into "0".
    const_cast<RenameList &>(form.renameList()).setCell(RenameList::ColCheck, 1, "");
    QTest::keyClick(grid(), Qt::Key_X);
    QCOMPARE(cellText(form, RenameList::ColCheck, 1), QStringLiteral("0"));
    QCOMPARE(cellText(form, RenameList::ColName, 1), QStringLiteral("a.txt"));
}

void TestTForm1::newNameEditorStoresEveryKeyAndStopsAt255Bytes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("storedBytes");
    QTest::newRow("ascii stops at 255") << QString(300, u'a') << 255;
    // Each あ takes two bytes: 127 of them fill 254 bytes, and one more would need 256. The text
    // stops there instead of storing half a character.
    QTest::newRow("double-byte stops at 254") << QString(200, QChar(0x3042)) << 254;
    // Five double-byte characters and the four bytes of ".txt" make 14.
    QTest::newRow("short text kept whole") << QStringLiteral("新しい名前.txt") << 14;
}

void TestTForm1::newNameEditorStoresEveryKeyAndStopsAt255Bytes()
{
    QFETCH(QString, typed);
    QFETCH(int, storedBytes);
    m_dir->create("a.txt");
    TForm1 &form = openForm(dir());
    QApplication::setActiveWindow(m_form.get());
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(0, RenameList::ColNewName));

    TypeText(grid(), typed.left(1));
    auto *editor = grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("MoStgEditor"));
    QVERIFY(editor);
    // Stored at once, before the editor closes.
    QCOMPARE(form.renameList().cell(RenameList::ColNewName, 1).size(),
        static_cast<std::size_t>(typed.left(1).at(0).unicode() < 0x80 ? 1 : 2));
    TypeText(editor, typed.mid(1));
    QCOMPARE(
        static_cast<int>(form.renameList().cell(RenameList::ColNewName, 1).size()), storedBytes);
}

void TestTForm1::pastingIntoTheNewNameEditorKeepsWhatFits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor"); // where the paste goes; -1: the end, -2: over all
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored");
    const QString a253(253, u'a');
    const QString yoshi = QStringLiteral("\U00020BB7"); // 𠮷, outside code page 932
    QTest::newRow("ascii into an empty cell")
        << "" << -1 << QString(300, u'a') << QString(255, u'a');
    QTest::newRow("double-byte, the 128th character left out")
        << "" << -1 << QString(200, QChar(0x3042)) << QString(127, QChar(0x3042));
    QTest::newRow("half-width katakana, one byte each")
        << "" << -1 << QString(300, QChar(0xFF71)) << QString(255, QChar(0xFF71));
    QTest::newRow("behind typed text")
        << "abc" << -1 << QString(200, QChar(0x3042)) << u"abc"_qs + QString(126, QChar(0x3042));
    QTest::newRow("a double-byte character ending at byte 255 kept")
        << a253 << -1 << QStringLiteral("あい") << a253 + QStringLiteral("あ");
    QTest::newRow("a double-byte character ending at byte 256 left out")
        << a253 + u'a' << -1 << QStringLiteral("あい") << a253 + u'a';
    QTest::newRow("trail byte 0x5C characters")
        << a253 << -1 << QStringLiteral("ソ表") << a253 + QStringLiteral("ソ");
    QTest::newRow("into the middle, the text around it kept")
        << "ab" << 1 << QString(300, u'x') << u"a"_qs + QString(253, u'x') + u'b';
    QTest::newRow("over a selection of all")
        << "abcd" << -2 << QString(300, u'z') << QString(255, u'z');
    QTest::newRow("a character outside code page 932 is never split")
        << a253 << -1 << yoshi + yoshi << a253 + yoshi;
    QTest::newRow("a character outside code page 932 at byte 256 left out")
        << a253 + u'a' << -1 << yoshi << a253 + u'a';
    QTest::newRow("a short text pasted whole")
        << "" << -1 << QStringLiteral("新しい名前.txt") << QStringLiteral("新しい名前.txt");
}

void TestTForm1::pastingIntoTheNewNameEditorKeepsWhatFits()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QLineEdit *editor = openNewNameEditor();
    QVERIFY(editor);
    const TForm1 &form = *m_form;
    TypeText(editor, typed);
    if (cursor == -2)
        editor->selectAll();
    else if (cursor >= 0)
        editor->setCursorPosition(cursor);
    QGuiApplication::clipboard()->setText(pasted);

    QTest::keySequence(editor, QKeySequence::Paste);
    QCOMPARE(editor->text(), stored);
    QCOMPARE(FromCp932(form.renameList().cell(RenameList::ColNewName, 1)), stored);
    QVERIFY(form.renameList().cell(RenameList::ColNewName, 1).size() <= 255);
}

void TestTForm1::pastingPastTheLimitTakesNoCodesForWhatIsLeftOut()
{
    // Characters outside code page 932 that this run has not met: each takes
    // a code of the user-defined area when it is converted.
    QString pasted;
    for (char32_t c = 0x2A700; c < 0x2A700 + 300; ++c)
        pasted += QString::fromUcs4(&c, 1);
    QLineEdit *editor = openNewNameEditor();
    QVERIFY(editor);
    const TForm1 &form = *m_form;
    TypeText(editor, QString(250, u'a'));
    QGuiApplication::clipboard()->setText(pasted);
    const std::size_t before = UserAreaCodesInUse();

    QTest::keySequence(editor, QKeySequence::Paste);
    QCOMPARE(editor->text(), QString(250, u'a') + pasted.left(4));
    QCOMPARE(form.renameList().cell(RenameList::ColNewName, 1).size(), std::size_t { 254 });
    // The two that fit, and at most the one that was looked at and left out.
    QVERIFY2(UserAreaCodesInUse() - before <= 3,
        qPrintable(QString::number(UserAreaCodesInUse() - before)));
}

void TestTForm1::aLongerNameFromAToolStaysWholeInTheEditorAndCanBeShortened()
{
    // A tool writes what it computes; only "実行" refuses a name this long.
    const QString tooLong = QString(150, QChar(0x3042)) + QStringLiteral(".txt");
    QLineEdit *editor = openNewNameEditor(tooLong);
    QVERIFY(editor);
    const TForm1 &form = *m_form;
    QCOMPARE(editor->text(), tooLong);

    editor->end(false);
    TypeText(editor, QStringLiteral("b"));
    QCOMPARE(editor->text(), tooLong);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QCOMPARE(FromCp932(form.renameList().cell(RenameList::ColNewName, 1)), tooLong.chopped(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(FromCp932(form.renameList().cell(RenameList::ColNewName, 1)), tooLong.chopped(1));
}

void TestTForm1::readOnlyColumnsIgnoreTyping()
{
    m_dir->create("a.txt");
    TForm1 &form = openForm(dir());
    grid()->setFocus();
    for (int col : { int(RenameList::ColName), int(RenameList::ColExt) }) {
        grid()->setCurrentIndex(grid()->model()->index(0, RenameListModel::modelColumn(col)));
        QTest::keyClicks(grid(), QStringLiteral("zz"));
    }
    QCOMPARE(cellText(form, RenameList::ColName, 1), QStringLiteral("a.txt"));
    QCOMPARE(cellText(form, RenameList::ColExt, 1), QStringLiteral(".txt"));
}

void TestTForm1::copyTakesTheCurrentCellNotTheClickedOne()
{
    for (int i = 1; i <= 8; ++i)
        m_dir->create("f" + std::to_string(i) + ".txt");
    openForm(dir());
    auto *n3 = m_form->findChild<QAction *>(QStringLiteral("N3"));

    // Right after start the current cell is the check mark of row 1.
    n3->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1"));

    grid()->setCurrentIndex(grid()->model()->index(1, RenameList::ColName));
    // Presses on list row 7 while the current cell is in model row 1, that is list row 2. The copy
    // must give f2.txt; f7.txt would mean that the click had moved the current cell.
    QTest::mousePress(grid()->viewport(), Qt::RightButton, {}, cellRect(1, 7).center());
    QTest::mouseRelease(grid()->viewport(), Qt::RightButton, {}, cellRect(1, 7).center());
    QCOMPARE(grid()->currentIndex().row(), 1);
    n3->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("f2.txt"));

    // Copying an empty cell has to replace the clipboard with empty text, not leave "f2.txt" from
    // the step before.
    grid()->setCurrentIndex(grid()->model()->index(1, RenameList::ColNewName));
    n3->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
}

void TestTForm1::numericField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fourth digit refused") << QStringLiteral("1234") << QStringLiteral("123");
    QTest::newRow("leading zeros give way") << QStringLiteral("007") << QStringLiteral("7");
    QTest::newRow("zero alone stays") << QStringLiteral("00") << QStringLiteral("0");
    QTest::newRow("sign and point refused") << QStringLiteral("-.5") << QStringLiteral("5");
    QTest::newRow("full-width digits") << QStringLiteral("１２") << QStringLiteral("12");
}

void TestTForm1::numericField()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    openForm(dir());
    auto *field = m_form->findChild<TSaNumEdit *>(QStringLiteral("edt1from"));
    QCOMPARE(field->text(), QStringLiteral("1"));
    field->setFocus();
    field->selectAll();
    // Removes the initial "1" so that the typed text stands alone. An emptied field has the value
    // 0 and shows it as a placeholder, not as text.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->value(), 0);
    QCOMPARE(field->placeholderText(), QStringLiteral("0"));
    TypeText(field, typed);
    QCOMPARE(field->text(), expected);
}

void TestTForm1::numberFieldsKeepTheirRanges_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("value");
    QTest::newRow("start takes six digits") << "edt8Start"
                                            << "1234567"
                                            << "123456" << 123456;
    QTest::newRow("start may be 0") << "edt8Start"
                                    << "0"
                                    << "0" << 0;
    QTest::newRow("step takes four digits") << "edt8Step"
                                            << "99999"
                                            << "9999" << 9999;
    QTest::newRow("step refuses 0, reads 1") << "edt8Step"
                                             << "0"
                                             << "" << 1;
    QTest::newRow("step after a refused 0") << "edt8Step"
                                            << "05"
                                            << "5" << 5;
    QTest::newRow("digits take one digit") << "edt8Digits"
                                           << "93"
                                           << "9" << 9;
    QTest::newRow("digits refuse 0, read 1") << "edt8Digits"
                                             << "0"
                                             << "" << 1;
    QTest::newRow("full-width digits") << "edt8Start"
                                       << "１０"
                                       << "10" << 10;
}

void TestTForm1::numberFieldsKeepTheirRanges()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, value);
    openForm(dir());
    auto *edit = m_form->findChild<TSaNumEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // An emptied field shows what it reads as.
    QCOMPARE(edit->placeholderText(), QString::number(edit->value()));
    TypeText(edit, typed);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->value(), value);
}

void TestTForm1::hintsOnlyOnTheSixButtons()
{
    openForm(dir());
    QStringList withHint;
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        if (!w->toolTip().isEmpty())
            withHint << w->objectName();
    }
    withHint.sort();
    QCOMPARE(withHint,
        (QStringList { QStringLiteral("btnBkup"), QStringLiteral("btnCancel"),
            QStringLiteral("btnClose"), QStringLiteral("btnExec"), QStringLiteral("btnPrev1"),
            QStringLiteral("btnPrev2") }));
    QCOMPARE(m_form->findChild<QPushButton *>(QStringLiteral("btnPrev1"))->toolTip(),
        QStringLiteral("ファイル名を追加します、まだ実際には変更されません"));
}

void TestTForm1::tabOrderSkipsCheckAll()
{
    openForm(dir());
    QApplication::setActiveWindow(m_form.get());
    auto *exec = m_form->findChild<QPushButton *>(QStringLiteral("btnExec"));
    exec->setFocus();
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited,
        (QStringList {
            QStringLiteral("btnCancel"), QStringLiteral("btnBkup"), QStringLiteral("btnClose") }));
    QCOMPARE(cbAll()->focusPolicy() & Qt::TabFocus, 0);
}

void TestTForm1::growingTheWindowGrowsOnlyTheGridAndTree()
{
    openForm(dir());
    QVERIFY(resizeForm(QSize(676, 520)));
    auto *tabs = m_form->findChild<QWidget *>(QStringLiteral("pc1"));
    auto *button = m_form->findChild<QWidget *>(QStringLiteral("btnPrev1"));
    auto *exec = m_form->findChild<QWidget *>(QStringLiteral("btnExec"));
    const int treeWidth = tree()->width();
    const QSize gridSize = grid()->size();
    const QPoint buttonPos = button->pos();
    const QPoint execPos = exec->pos();

    QVERIFY(resizeForm(QSize(976, 720)));
    QCOMPARE(tree()->width(), treeWidth);
    QCOMPARE(grid()->width(), gridSize.width() + 300);
    QCOMPARE(grid()->height(), gridSize.height() + 200);
    QCOMPARE(tree()->height(), grid()->height());
    QCOMPARE(tabs->height(), 108);
    QCOMPARE(button->pos(), buttonPos);
    QCOMPARE(exec->pos(), execPos);
}

void TestTForm1::narrowWindowWrapsTheTabsAboveSheetsThatStayPut()
{
    openForm(dir());
    m_form->resize(676, 520);
    QTest::qWait(20);
    auto *tabs = m_form->findChild<PageControl *>(QStringLiteral("pc1"));
    WrappingTabBar *bar = tabs->tabBar();
    auto *button = m_form->findChild<QWidget *>(QStringLiteral("btnPrev1"));
    auto *exec = m_form->findChild<QWidget *>(QStringLiteral("btnExec"));
    const QStringList captions = { QStringLiteral("追加"), QStringLiteral("削除"),
        QStringLiteral("前後入替"), QStringLiteral("置換"), QStringLiteral("全角/半角"),
        QStringLiteral("大文字/小文字"), QStringLiteral("検索"), QStringLiteral("連番") };
    QCOMPARE(bar->count(), captions.size());
    for (int i = 0; i < captions.size(); ++i) {
        QCOMPARE(bar->tabText(i), captions[i]);
        QCOMPARE(tabs->widget(i)->objectName(), QStringLiteral("ts%1").arg(i + 1));
    }
    // At the designed width the eight tabs take one row.
    QCOMPARE(bar->rowCount(), 1);
    QVERIFY(bar->tabRect(7).right() < m_form->width());
    QCOMPARE(tabs->height(), 108);
    const QPoint buttonAt = button->mapTo(m_form.get(), QPoint());
    const QPoint execAt = exec->mapTo(m_form.get(), QPoint());
    const int gridHeight = grid()->height();

    m_form->resize(bar->tabRect(6).right(), 520);
    QTRY_COMPARE(bar->rowCount(), 2);
    // The grid gives up the row's height; the sheet and its controls stay
    // where they were.
    QTRY_COMPARE(grid()->height(), gridHeight - bar->rowHeight());
    QCOMPARE(tabs->height(), 108 + bar->rowHeight());
    QCOMPARE(button->mapTo(m_form.get(), QPoint()), buttonAt);
    QCOMPARE(exec->mapTo(m_form.get(), QPoint()), execAt);
    for (int i = 0; i < captions.size(); ++i) {
        const QRect tab(
            bar->mapTo(m_form.get(), bar->tabRect(i).topLeft()), bar->tabRect(i).size());
        QVERIFY2(m_form->rect().contains(tab), qPrintable(captions[i]));
        QVERIFY2(!tab.intersects(QRect(grid()->mapTo(m_form.get(), QPoint()), grid()->size())),
            qPrintable(captions[i]));
    }

    m_form->resize(676, 520);
    QTRY_COMPARE(bar->rowCount(), 1);
    QTRY_COMPARE(grid()->height(), gridHeight);
    QCOMPARE(button->mapTo(m_form.get(), QPoint()), buttonAt);
}

void TestTForm1::tabKeyReachesTheTabsAfterTheGrid()
{
    openForm(dir());
    QApplication::setActiveWindow(m_form.get());
    auto *tabs = m_form->findChild<PageControl *>(QStringLiteral("pc1"));
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tabs->tabBar());
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("ts8"));
    QTest::keyClick(tabs->tabBar(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("rb8Pos"));
    // Ctrl+Tab from inside a sheet goes round to the first one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("ts1"));
}

QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
