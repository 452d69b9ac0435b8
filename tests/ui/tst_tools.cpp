#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/encoding.h"
#include "model/namerules.h"
#include "model/renamelist.h"
#include "ui/pagecontrol.h"
#include "support/scripteddialogs.h"
#include "ui/screentext.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"
#include "support/widgettesting.h"

using namespace velmaro;

using Settings = QList<QPair<QString, QString>>;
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

private:
    void openWith(const QStringList &files);
    // Sets a line edit's text, or checks a check box or radio button ("on"/"off").
    void apply(const Settings &settings);
    void press(const QString &button) { m_form->findChild<QPushButton *>(button)->click(); }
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

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
