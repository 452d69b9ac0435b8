#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include "model/encoding.h"
#include "model/namerules.h"
#include "model/renamelist.h"
#include "ui/pagecontrol.h"
#include "support/scripteddialogs.h"
#include "ui/screentext.h"
#include "ui/shelltreeview.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"
#include "support/widgettesting.h"
#include "ui/wrappingtabbar.h"

using namespace velmaro;

using Settings = QList<QPair<QString, QString>>;
// Lets a test table carry Settings in a QVariant. The alias is needed here, because the comma in
// QPair<QString, QString> would split the macro's argument.
Q_DECLARE_METATYPE(Settings)

// Presses each tool's button on the real window, with the tab's controls set
// as a user would set them, and reads the grid back.
class TestTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void buttonsComputeNewNames_data();
    void buttonsComputeNewNames();
    void refusedTextWarnsAndFocusesItsField_data();
    void refusedTextWarnsAndFocusesItsField();
    void searchNarrowsTheListAndChecksAll();
    void extensionBoxOfTheNumberFollowsItsChoice();
    void numbersAFolderOfPhotosThatExecuteAndUndoRename_data();
    void numbersAFolderOfPhotosThatExecuteAndUndoRename();
    void renumbersANumberedSetByAShift();

private:
    void openWith(const QStringList &files);
    // Sets a line edit's text, or checks a check box or radio button ("on"/"off").
    void apply(const Settings &settings);
    void press(const QString &button) { m_form->findChild<QPushButton *>(button)->click(); }
    // Takes a list row, counted from 1. The cell holds CP932 bytes, so they are decoded before
    // they are compared with Qt text.
    QString newName(int row) const
    {
        return FromCp932(m_form->renameList().cell(RenameList::ColNewName, row));
    }

    std::unique_ptr<test::TempFolder> m_dir;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestTools::init()
{
    m_dir = std::make_unique<test::TempFolder>();
    m_dialogs = test::ScriptedDialogs {};
}

void TestTools::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

// The files come first because the form lists the folder when it is built. The window is made
// active so that a later check of the focused widget has a meaning.
void TestTools::openWith(const QStringList &files)
{
    for (const QString &name : files)
        m_dir->create(name.toStdString());
    m_form = std::make_unique<TForm1>(m_dialogs, test::QtPath(m_dir->path()));
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
}

void TestTools::apply(const Settings &settings)
{
    for (const auto &[name, value] : settings) {
        // Settings are applied in list order. A name that is neither a line edit nor a button
        // fails the test, so a renamed control can't go unnoticed.
        if (auto *edit = m_form->findChild<QLineEdit *>(name)) {
            edit->setText(value);
        } else if (auto *button = m_form->findChild<QAbstractButton *>(name)) {
            button->setChecked(value == QStringLiteral("on"));
        } else {
            QFAIL(qPrintable(QStringLiteral("no control ") + name));
        }
    }
}

void TestTools::buttonsComputeNewNames_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");

    QTest::newRow("insert at position 1")
        << "abc.txt" << Settings { { "edt1Insert", "x" } } << "btnPrev1"
        << "xabc.txt";
    QTest::newRow("insert before the extension")
        << "abc.txt" << Settings { { "rb2", "on" }, { "edt1Insert", "_1" } } << "btnPrev1"
        << "abc_1.txt";
    QTest::newRow("delete keeps the extension") << "abc.txt" << Settings {} << "btnPrev2"
                                                << "bc.txt";
    QTest::newRow("delete from the back")
        << "abcd.txt" << Settings { { "rbBack", "on" }, { "edt2to", "2" }, { "cb2", "off" } }
        << "btnPrev2"
        << "abcd.t";
    QTest::newRow("swap around the delimiter")
        << "abc-def.txt" << Settings { { "edtInput3", "-" } } << "btnPrev3"
        << "def-abc.txt";
    QTest::newRow("replace the first only")
        << "banana.txt"
        << Settings { { "edtOld", "a" }, { "edtNew", "b" }, { "cbFirstorAll", "off" } }
        << "btnPrev4"
        << "bbnana.txt";
    QTest::newRow("full-width to half-width")
        << QStringLiteral("ＡＢＣ１２３.txt") << Settings {} << "btnPrev5"
        << "ABC123.txt";
    QTest::newRow("half-width to full-width with the extension")
        << "abc 1.txt" << Settings { { "rb2Byte", "on" }, { "cb5", "off" } } << "btnPrev5"
        << QStringLiteral("ａｂｃ　１．ｔｘｔ");
    QTest::newRow("upper case takes the extension too")
        << "Photo.jpg" << Settings { { "rbBig", "on" } } << "btnPrev6"
        << "PHOTO.JPG";
    QTest::newRow("number at position 1") << "abc.txt" << Settings {} << "btnPrev8"
                                          << "001abc.txt";
    QTest::newRow("number before the extension from 10 in one digit")
        << "abc.txt"
        << Settings { { "rb8End", "on" }, { "edt8Start", "10" }, { "edt8Digits", "1" } }
        << "btnPrev8"
        << "abc10.txt";
    QTest::newRow("number for the name, extension kept")
        << "IMG_4711.JPG" << Settings { { "rb8Name", "on" }, { "edt8Start", "7" } } << "btnPrev8"
        << "007.JPG";
    QTest::newRow("number for the whole name")
        << "IMG_4711.JPG" << Settings { { "rb8Name", "on" }, { "cb8", "off" } } << "btnPrev8"
        << "001";
    QTest::newRow("an emptied step and digits read as 1")
        << "a.txt" << Settings { { "rb8Name", "on" }, { "edt8Step", "" }, { "edt8Digits", "" } }
        << "btnPrev8"
        << "1.txt";
}

void TestTools::buttonsComputeNewNames()
{
    QFETCH(QString, file);
    QFETCH(Settings, settings);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    openWith({ file });
    apply(settings);
    press(button);
    QCOMPARE(newName(1), expected);
    QVERIFY(m_dialogs.shown.empty());

    // Unchecked rows are left alone, and a second press builds on the first.
    m_form->findChild<QCheckBox *>(QStringLiteral("cbAll"))->click();
    press(button);
    QCOMPARE(newName(1), expected);
}

void TestTools::refusedTextWarnsAndFocusesItsField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("tab");
    QTest::newRow("insert text with a slash") << "edt1Insert"
                                              << "btnPrev1" << 0;
    QTest::newRow("replacement with a colon") << "edtNew"
                                              << "btnPrev4" << 3;
}

void TestTools::refusedTextWarnsAndFocusesItsField()
{
    QFETCH(QString, field);
    QFETCH(QString, button);
    QFETCH(int, tab);
    openWith({ QStringLiteral("a.txt") });
    m_form->findChild<PageControl *>(QStringLiteral("pc1"))->setCurrentIndex(tab);
    apply(
        { { field, QStringLiteral("a/b:c") }, { QStringLiteral("edtOld"), QStringLiteral("a") } });
    press(button);
    QCOMPARE(m_dialogs.shown.size(), std::size_t { 1 });
    QCOMPARE(m_dialogs.shown[0].kind, MessageKind::Warning);
    QCOMPARE(m_dialogs.shown[0].text, Cp932ToUtf8Lossy(InvalidCharsMessage));
    QCOMPARE(QApplication::focusWidget(), m_form->findChild<QLineEdit *>(field));
    QCOMPARE(newName(1), QString());
}

void TestTools::searchNarrowsTheListAndChecksAll()
{
    openWith({ QStringLiteral("xabcx.txt"), QStringLiteral("abd.txt"), QStringLiteral("ABC.doc"),
        QStringLiteral("cab.txt") });
    auto *cbAll = m_form->findChild<QCheckBox *>(QStringLiteral("cbAll"));
    cbAll->click();
    QVERIFY(!cbAll->isChecked());
    apply({ { QStringLiteral("edtFind"), QStringLiteral("abc") } });
    press(QStringLiteral("btnPrev7"));

    const RenameList &list = m_form->renameList();
    QCOMPARE(list.rowCount(), 3);
    QStringList names;
    for (int row = 1; row < list.rowCount(); ++row) {
        names << FromCp932(list.cell(RenameList::ColName, row));
        QVERIFY(list.isChecked(row));
    }
    QCOMPARE(names, (QStringList { QStringLiteral("ABC.doc"), QStringLiteral("xabcx.txt") }));
    QVERIFY(cbAll->isChecked());
}

void TestTools::extensionBoxOfTheNumberFollowsItsChoice()
{
    openWith({ QStringLiteral("a.txt") });
    auto *box = m_form->findChild<QCheckBox *>(QStringLiteral("cb8"));
    QVERIFY(box->isChecked());
    QVERIFY(!box->isEnabled());
    m_form->findChild<QAbstractButton *>(QStringLiteral("rb8Name"))->click();
    QVERIFY(box->isEnabled());
    m_form->findChild<QAbstractButton *>(QStringLiteral("rb8End"))->click();
    QVERIFY(!box->isEnabled());
    // The two choices of the order are a group of their own.
    m_form->findChild<QAbstractButton *>(QStringLiteral("rb8Time"))->click();
    QVERIFY(m_form->findChild<QAbstractButton *>(QStringLiteral("rb8End"))->isChecked());
    QVERIFY(!m_form->findChild<QAbstractButton *>(QStringLiteral("rb8List"))->isChecked());
}

void TestTools::numbersAFolderOfPhotosThatExecuteAndUndoRename_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::newRow("in list order") << false;
    QTest::newRow("in time order") << true;
}

// 180 photos become 旅行_001.jpg to 旅行_180.jpg through the tabs and buttons
// of the window, "実行" renames them and "元に戻す" restores them.
void TestTools::numbersAFolderOfPhotosThatExecuteAndUndoRename()
{
    QFETCH(bool, byTime);
    QStringList photos;
    for (int i = 0; i < 180; ++i)
        photos << QStringLiteral("IMG_%1.JPG").arg(4711 + i);
    openWith(photos);
    // The tree's first selection loads the list once more; "実行" would
    // otherwise run that load first, and the new names would go.
    QTRY_VERIFY(
        !m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"))->changePending());
    // Taken in the reverse order of their names.
    for (int i = 0; i < 180; ++i) {
        const timespec times[2] = { { 1700000000 + 179 - i, 0 }, { 1700000000 + 179 - i, 0 } };
        QCOMPARE(utimensat(AT_FDCWD, m_dir->pathOf(photos[i].toStdString()).c_str(), times, 0), 0);
    }
    const std::map<std::string, std::string> before = m_dir->files();

    auto *tabs = m_form->findChild<PageControl *>(QStringLiteral("pc1"));
    const auto chooseTab = [&](int index) {
        QTest::mouseClick(
            tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    };
    const auto click = [&](const char *name) {
        auto *button = m_form->findChild<QAbstractButton *>(QString::fromLatin1(name));
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    chooseTab(7);
    click("rb8Name");
    if (byTime)
        click("rb8Time");
    click("btnPrev8");
    chooseTab(0);
    apply({ { QStringLiteral("edt1Insert"), QStringLiteral("旅行_") } });
    click("btnPrev1");
    chooseTab(5);
    click("btnPrev6");
    QVERIFY(m_dialogs.shown.empty());

    const auto numbered
        = [](int k) { return QStringLiteral("旅行_%1.jpg").arg(k, 3, 10, QChar(u'0')); };
    for (int row = 1; row <= 180; ++row)
        QCOMPARE(newName(row), numbered(byTime ? 181 - row : row));

    click("btnExec");
    QCOMPARE(m_dialogs.shown.size(), std::size_t { 2 }); // 実行しますか？, 完了しました
    std::map<std::string, std::string> renamed;
    for (int i = 0; i < 180; ++i)
        renamed[numbered(byTime ? 180 - i : i + 1).toStdString()] = photos[i].toStdString();
    QCOMPARE(m_dir->files(), renamed);

    click("btnBkup");
    QCOMPARE(m_dialogs.shown.size(), std::size_t { 4 }); // 実行前に戻しますか？, 元に戻しました
    QCOMPARE(m_dir->files(), before);
}

// A numbered set numbered again from 2, to make room for a new first photo:
// every new name is held by the next file of the run, and "実行" renames
// them all, last first; "元に戻す" shifts them back.
void TestTools::renumbersANumberedSetByAShift()
{
    QStringList photos;
    for (int i = 1; i <= 20; ++i)
        photos << QStringLiteral("旅行_%1.jpg").arg(i, 3, 10, QChar(u'0'));
    openWith(photos);
    QTRY_VERIFY(
        !m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"))->changePending());
    const std::map<std::string, std::string> before = m_dir->files();

    auto *tabs = m_form->findChild<PageControl *>(QStringLiteral("pc1"));
    tabs->setCurrentIndex(7);
    m_form->findChild<QAbstractButton *>(QStringLiteral("rb8Name"))->click();
    apply({ { QStringLiteral("edt8Start"), QStringLiteral("2") } });
    press(QStringLiteral("btnPrev8"));
    tabs->setCurrentIndex(0);
    apply({ { QStringLiteral("edt1Insert"), QStringLiteral("旅行_") } });
    press(QStringLiteral("btnPrev1"));
    for (int row = 1; row <= 20; ++row)
        QCOMPARE(newName(row), QStringLiteral("旅行_%1.jpg").arg(row + 1, 3, 10, QChar(u'0')));

    press(QStringLiteral("btnExec"));
    QCOMPARE(m_dialogs.shown.size(), std::size_t { 2 }); // 実行しますか？, 完了しました
    std::map<std::string, std::string> shifted;
    for (int i = 0; i < 20; ++i)
        shifted[QStringLiteral("旅行_%1.jpg").arg(i + 2, 3, 10, QChar(u'0')).toStdString()]
            = photos[i].toStdString();
    QCOMPARE(m_dir->files(), shifted);

    press(QStringLiteral("btnBkup"));
    QCOMPARE(m_dialogs.shown.size(), std::size_t { 4 });
    QCOMPARE(m_dir->files(), before);
}

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
