#include <filesystem>
#include <map>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "ui/renamegrid.h"
#include "ui/renamelistmodel.h"
#include "model/renamelist.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "ui/screentext.h"
#include "ui/shelltreeview.h"
#include "ui/tform1.h"
#include "ui/tsanumedit.h"
#include "support/widgettesting.h"

using namespace velmaro;
using velmaro::test::QtPath;

// "実行", "元に戻す" and F1 on the real window, with real files.
class TestCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void executeRenamesAndUndoRestores();
    void shiftsAndSwapsRunThroughTheWindow();
    void pendingFolderChangeLoadsBeforeExecute();
    void f1OpensHelpWhateverHasTheFocus_data();
    void f1OpensHelpWhateverHasTheFocus();
    void commandsDoNothingWhileARunShowsABox_data();
    void commandsDoNothingWhileARunShowsABox();

private:
    QStringList filesOnDisk() const
    {
        QStringList names;
        for (const auto &[name, content] : m_dir->files()) {
            if (content != "<dir>")
                names << QtPath(name);
        }
        return names;
    }
    void open()
    {
        m_form = std::make_unique<TForm1>(m_dialogs, QtPath(m_dir->path()));
        QSignalSpy settled(m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1")),
            &ShellTreeView::delayedChange);
        m_form->setHelpViewer([this](const std::string &) {
            ++m_helpOpened;
            return true;
        });
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        // The tree's first selection loads the list once more.
        QTRY_COMPARE(settled.count(), 1);
    }
    RenameGrid *grid() { return m_form->findChild<RenameGrid *>(QStringLiteral("MoStg")); }
    void setNewName(int row, const QString &name)
    {
        grid()->model()->setData(grid()->model()->index(row - 1, RenameList::ColNewName), name);
    }
    void press(const char *button)
    {
        m_form->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    }
    // Triggers a control as automation would: "click" and "trigger" call it
    // directly, "accessible" through its accessibility action.
    void intrude(const QString &control, const QString &how);
    // Every cell of the list, row by row.
    QStringList listCells() const
    {
        QStringList cells;
        const RenameList &list = m_form->renameList();
        for (int row = 0; row < list.rowCount(); ++row) {
            for (int col = 0; col <= RenameList::ColExt; ++col)
                cells << FromCp932(list.cell(col, row));
        }
        return cells;
    }
    QStringList texts() const
    {
        QStringList result;
        for (const auto &box : m_dialogs.shown)
            result << QString::fromStdString(box.text);
        return result;
    }

    std::unique_ptr<test::TempFolder> m_dir;
    // Declared before m_form, so that it outlives the window that was given it.
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
    int m_helpOpened = 0;
};

void TestCommands::init()
{
    m_dir = std::make_unique<test::TempFolder>();
    m_dialogs = test::ScriptedDialogs {};
    m_helpOpened = 0;
}

void TestCommands::cleanup()
{
    // The window goes first, so that it does not outlive the folder it shows.
    m_form.reset();
    m_dir.reset();
}

void TestCommands::executeRenamesAndUndoRestores()
{
    m_dir->create("a.txt");
    m_dir->create("b.txt");
    m_dir->create("keep.txt");
    open();
    setNewName(1, QStringLiteral("c.txt")); // a -> c
    setNewName(2, QStringLiteral("a.txt")); // then b -> a: a chain
    press("btnExec");
    QCOMPARE(texts(),
        (QStringList { QStringLiteral("実行しますか？"), QStringLiteral("完了しました") }));
    QCOMPARE(filesOnDisk(),
        (QStringList {
            QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("keep.txt") }));
    // Reloaded: the new names are the current names now.
    QCOMPARE(FromCp932(m_form->renameList().cell(RenameList::ColNewName, 1)), QString());
    QCOMPARE(m_form->renameList().rowCount(), 4);

    m_dialogs.shown.clear();
    press("btnBkup");
    QCOMPARE(texts(),
        (QStringList { QStringLiteral("実行前に戻しますか？"), QStringLiteral("元に戻しました") }));
    QCOMPARE(filesOnDisk(),
        (QStringList {
            QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("keep.txt") }));
    QCOMPARE(m_form->renameList().rowCount(), 4);

    // The journal is empty now: a second undo shows nothing.
    m_dialogs.shown.clear();
    press("btnBkup");
    QVERIFY(m_dialogs.shown.empty());
}

// Photos renumbered up by one and two names swapped, through the window: no
// row is marked, 実行 renames every file, 元に戻す brings each name back.
void TestCommands::shiftsAndSwapsRunThroughTheWindow()
{
    std::map<std::string, std::string> before;
    for (int i = 1; i <= 10; ++i) {
        const std::string name
            = "IMG_" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + ".JPG";
        m_dir->create(name);
    }
    m_dir->create("x.txt");
    m_dir->create("y.txt");
    before = m_dir->files();
    open();
    for (int row = 1; row <= 10; ++row)
        setNewName(row, QStringLiteral("IMG_%1.JPG").arg(row + 1, 3, 10, QLatin1Char('0')));
    setNewName(11, QStringLiteral("y.txt"));
    setNewName(12, QStringLiteral("x.txt"));
    auto *model = m_form->findChild<RenameGrid *>(QStringLiteral("MoStg"))->model();
    for (int row = 0; row < model->rowCount(); ++row)
        QVERIFY(
            !model->index(row, RenameList::ColNewName).data(RenameListModel::ProblemRole).toBool());
    press("btnExec");
    QCOMPARE(texts(),
        (QStringList { QStringLiteral("実行しますか？"), QStringLiteral("完了しました") }));
    const std::map<std::string, std::string> after = m_dir->files();
    QCOMPARE(after.at("IMG_011.JPG"), std::string("IMG_010.JPG"));
    QCOMPARE(after.at("IMG_002.JPG"), std::string("IMG_001.JPG"));
    QVERIFY(!after.count("IMG_001.JPG"));
    QCOMPARE(after.at("x.txt"), std::string("y.txt"));
    QCOMPARE(after.at("y.txt"), std::string("x.txt"));

    m_dialogs.shown.clear();
    press("btnBkup");
    QCOMPARE(texts(),
        (QStringList { QStringLiteral("実行前に戻しますか？"), QStringLiteral("元に戻しました") }));
    QCOMPARE(m_dir->files(), before);
}

void TestCommands::pendingFolderChangeLoadsBeforeExecute()
{
    m_dir->create("a.txt");
    const QString other = QtPath(m_dir->createFolder("other"));
    QFile otherFile(other + QStringLiteral("/a.txt"));
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.close();
    open();
    setNewName(1, QStringLiteral("z.txt"));

    // "実行" right after another folder was selected: the names typed for the
    // first folder must not be applied to the second one.
    m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"))->selectFolder(other);
    press("btnExec");
    QCOMPARE(texts(), QStringList { QStringLiteral("変更する内容がありません") });
    QVERIFY(QFile::exists(other + QStringLiteral("/a.txt")));
    QVERIFY(QFile::exists(QtPath(m_dir->pathOf("a.txt"))));
    QCOMPARE(FromCp932(m_form->renameList().cell(RenameList::ColNewName, 1)), QString());
}

void TestCommands::f1OpensHelpWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("grid") << "MoStg" << int(Qt::NoModifier);
    // FocusTarget opens the editor on the first row, which is why the test makes a file before
    // open().
    QTest::newRow("grid editor") << "MoStgEditor" << int(Qt::NoModifier);
    QTest::newRow("numeric field with shift") << "edt1from" << int(Qt::ShiftModifier);
    QTest::newRow("tree with control") << "ShellTreeView1" << int(Qt::ControlModifier);
    QTest::newRow("button") << "btnExec" << int(Qt::NoModifier);
}

void TestCommands::f1OpensHelpWhateverHasTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    m_dir->create("a.txt");
    open();
    QWidget *target = test::FocusTarget(m_form.get(), focus, RenameList::ColNewName);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));

    // Once per press: opened when the help file was built beside the tests,
    // otherwise the warning that it is missing.
    const auto warned = [this] { return static_cast<int>(m_dialogs.shown.size()); };
    QTRY_COMPARE(m_helpOpened + warned(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_helpOpened + warned(), 1);
    if (warned())
        QCOMPARE(texts(), QStringList { QStringLiteral("Velmaro.chmが見つかりません") });
}

void TestCommands::intrude(const QString &control, const QString &how)
{
    if (how == QStringLiteral("trigger")) {
        auto *action = m_form->findChild<QAction *>(control);
        QVERIFY(action);
        action->trigger();
        return;
    }
    // QAbstractButton covers push buttons and check boxes alike, so "cbAll" is found as well as
    // "btnExec".
    auto *button = m_form->findChild<QAbstractButton *>(control);
    QVERIFY(button);
    if (how == QStringLiteral("click")) {
        button->click();
        return;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible && accessible->actionInterface());
    // The press lands a moment later, from the event loop that a real box runs.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(clicked.wait(1000));
}

void TestCommands::commandsDoNothingWhileARunShowsABox_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("how");
    QTest::newRow("undo from an error box of 実行") << "btnExec"
                                                    << "2行目の変換に失敗しました"
                                                    << "btnBkup"
                                                    << "click";
    QTest::newRow("undo by accessibility from an error box of 実行") << "btnExec"
                                                                     << "3行目の変換に失敗しました"
                                                                     << "btnBkup"
                                                                     << "accessible";
    QTest::newRow("実行 again from its own error box") << "btnExec"
                                                       << "2行目の変換に失敗しました"
                                                       << "btnExec"
                                                       << "click";
    QTest::newRow("uncheck all from an error box of 実行") << "btnExec"
                                                           << "2行目の変換に失敗しました"
                                                           << "N2"
                                                           << "trigger";
    QTest::newRow("check box from the confirmation of 実行") << "btnExec"
                                                             << "実行しますか？"
                                                             << "cbAll"
                                                             << "click";
    QTest::newRow("cancel from the confirmation of 実行") << "btnExec"
                                                          << "実行しますか？"
                                                          << "btnCancel"
                                                          << "click";
    QTest::newRow("tool from 完了しました") << "btnExec"
                                            << "完了しました"
                                            << "btnPrev1"
                                            << "click";
    QTest::newRow("numbering by accessibility from an error box of 実行")
        << "btnExec"
        << "2行目の変換に失敗しました"
        << "btnPrev8"
        << "accessible";
    QTest::newRow("実行 from the confirmation of 元に戻す") << "btnBkup"
                                                            << "実行前に戻しますか？"
                                                            << "btnExec"
                                                            << "click";
    QTest::newRow("undo again from an error box of 元に戻す") << "btnBkup"
                                                              << "d.txtの戻しに失敗しました"
                                                              << "btnBkup"
                                                              << "accessible";
    QTest::newRow("search filter from an error box of 元に戻す") << "btnBkup"
                                                                 << "d.txtの戻しに失敗しました"
                                                                 << "btnPrev7"
                                                                 << "click";
    QTest::newRow("cancel from 元に戻しました") << "btnBkup"
                                                << "元に戻しました"
                                                << "btnCancel"
                                                << "click";
}

void TestCommands::commandsDoNothingWhileARunShowsABox()
{
    QFETCH(QString, run);
    QFETCH(QString, box);
    QFETCH(QString, control);
    QFETCH(QString, how);
    const QStringList original = { QStringLiteral("a.txt"), QStringLiteral("b.txt"),
        QStringLiteral("c.txt"), QStringLiteral("keep.txt") };
    for (const QString &name : original)
        m_dir->create(name.toStdString());
    for (const char *name : { "x.txt", "y.txt" })
        std::filesystem::create_directory(m_dir->pathOf(name));
    open();
    m_form->findChild<QLineEdit *>(QStringLiteral("edt1Insert"))->setText(QStringLiteral("x"));
    m_form->findChild<QLineEdit *>(QStringLiteral("edtFind"))->setText(QStringLiteral("keep"));
    // a and b want names that sub-folders hold, so both fail; c is renamed.
    setNewName(1, QStringLiteral("x.txt"));
    setNewName(2, QStringLiteral("y.txt"));
    setNewName(3, QStringLiteral("d.txt"));
    if (run == QStringLiteral("btnBkup")) {
        press("btnExec");
        m_dir->create("c.txt"); // d cannot take its name back
    }

    bool intruded = false;
    m_dialogs.onShow = [&](const test::ShownBox &shown) {
        if (intruded || QString::fromStdString(shown.text) != box)
            return;
        intruded = true;
        const QStringList cells = listCells();
        const std::size_t boxes = m_dialogs.shown.size();
        intrude(control, how);
        QCOMPARE(listCells(), cells);
        QCOMPARE(m_dialogs.shown.size(), boxes);
    };
    m_dialogs.shown.clear();
    press(qPrintable(run));
    m_dialogs.onShow = nullptr;
    QVERIFY(intruded);

    // The run went on as if nothing had happened, and the journal holds it.
    if (run == QStringLiteral("btnExec")) {
        QCOMPARE(texts(),
            (QStringList { QStringLiteral("実行しますか？"),
                QStringLiteral("2行目の変換に失敗しました"),
                QStringLiteral("3行目の変換に失敗しました"), QStringLiteral("完了しました") }));
        QCOMPARE(filesOnDisk(),
            (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                QStringLiteral("d.txt"), QStringLiteral("keep.txt") }));
        QCOMPARE(m_form->renameList().rowCount(), 5);
        m_dialogs.shown.clear();
        press("btnBkup");
        QCOMPARE(texts().last(), QStringLiteral("元に戻しました"));
        QCOMPARE(filesOnDisk(), original);
    } else {
        QCOMPARE(texts(),
            (QStringList { QStringLiteral("実行前に戻しますか？"),
                QStringLiteral("d.txtの戻しに失敗しました"), QStringLiteral("元に戻しました") }));
        QCOMPARE(m_form->renameList().rowCount(), 6);
        QCOMPARE(filesOnDisk(),
            (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                QStringLiteral("c.txt"), QStringLiteral("d.txt"), QStringLiteral("keep.txt") }));
        // The journal is used up: a second undo shows nothing.
        m_dialogs.shown.clear();
        press("btnBkup");
        QVERIFY(m_dialogs.shown.empty());
    }
}

// Creates a QApplication for the widgets; the moc include below belongs to the Q_OBJECT class
// declared in this source.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
