#include <QAbstractItemView>
#include <filesystem>

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "support/boxanswerer.h"
#include "ui/messageboxes.h"
#include "ui/renamegrid.h"
#include "model/renamelist.h"
#include "ui/screentext.h"
#include "ui/shelltreeview.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"
#include "support/widgettesting.h"

using namespace velmaro;
using velmaro::test::BoxAnswerer;
using velmaro::test::QtPath;

// The window with its real message boxes, answered as a user answers them.
class TestBoxes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void boxesHaveTheirKindsCaptionAndButtons_data();
    void boxesHaveTheirKindsCaptionAndButtons();
    void f1ShowsOneBoxWhateverHasTheFocus_data();
    void f1ShowsOneBoxWhateverHasTheFocus();
    void runsShowTheirBoxesAboveTheWindowWithoutProgress();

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
        m_form = std::make_unique<TForm1>(m_boxes, QtPath(m_dir->path()));
        QSignalSpy settled(m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1")),
            &ShellTreeView::delayedChange);
        m_boxes.setOwner(m_form.get());
        // Help is looked for where there is none, so that F1 warns.
        m_form->setHelpFolder(m_dir->path() + '/');
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // The tree's first selection loads the list once more.
        QTRY_COMPARE(settled.count(), 1);
    }
    RenameGrid *grid() { return m_form->findChild<RenameGrid *>(QStringLiteral("MoStg")); }
    // Checks that \p box belongs to the window, is in front and is centred on
    // the window's screen.
    void verifyAboveTheWindow(const BoxAnswerer::Box &box)
    {
        QCOMPARE(box.parent, m_form.get());
        QVERIFY(box.modal);
        QVERIFY(box.active);
        const QPoint offset
            = box.geometry.center() - m_form->screen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    std::unique_ptr<test::TempFolder> m_dir;
    MessageBoxes m_boxes;
    std::unique_ptr<TForm1> m_form;
};

void TestBoxes::init()
{
    m_dir = std::make_unique<test::TempFolder>();
}

void TestBoxes::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestBoxes::boxesHaveTheirKindsCaptionAndButtons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("result");
    QTest::newRow("warning") << int(MessageKind::Warning) << "警告" << int(QMessageBox::Warning)
                             << QList<bool> {} << true;
    QTest::newRow("error") << int(MessageKind::Error) << "エラー" << int(QMessageBox::Critical)
                           << QList<bool> {} << true;
    QTest::newRow("information") << int(MessageKind::Information) << "情報"
                                 << int(QMessageBox::Information) << QList<bool> {} << true;
    QTest::newRow("confirmation answered yes")
        << int(MessageKind::Confirmation) << "確認" << int(QMessageBox::Question)
        << QList<bool> { true } << true;
    QTest::newRow("confirmation answered no")
        << int(MessageKind::Confirmation) << "確認" << int(QMessageBox::Question)
        << QList<bool> { false } << false;
    QTest::newRow("application error") << int(MessageKind::AppError) << "Velmaro"
                                       << int(QMessageBox::Critical) << QList<bool> {} << true;
}

void TestBoxes::boxesHaveTheirKindsCaptionAndButtons()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, result);
    open();
    BoxAnswerer answerer;
    answerer.answers.assign(answers.begin(), answers.end());
    QStringList buttons;
    answerer.onBox = [&](QMessageBox &box) {
        for (QAbstractButton *button : box.buttons())
            buttons << button->text();
    };
    QCOMPARE(m_boxes.show(MessageKind(kind), "本文"), result);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, title);
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("本文"));
    QCOMPARE(int(answerer.boxes[0].icon), icon);
    verifyAboveTheWindow(answerer.boxes[0]);
    if (kind == int(MessageKind::Confirmation))
        QCOMPARE(
            buttons, (QStringList { QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)") }));
    else
        QCOMPARE(buttons.size(), 1);
}

void TestBoxes::f1ShowsOneBoxWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::newRow("grid") << "MoStg" << int(Qt::NoModifier) << "";
    QTest::newRow("new-name editor with typed text")
        << "MoStgEditor" << int(Qt::NoModifier) << "新しい";
    QTest::newRow("new-name editor with shift and control")
        << "MoStgEditor" << int(Qt::ShiftModifier | Qt::ControlModifier) << "ab";
    QTest::newRow("numeric field with shift") << "edt1from" << int(Qt::ShiftModifier) << "";
    QTest::newRow("text field with control") << "edt1Insert" << int(Qt::ControlModifier) << "";
    QTest::newRow("tree with control") << "ShellTreeView1" << int(Qt::ControlModifier) << "";
    QTest::newRow("button") << "btnExec" << int(Qt::NoModifier) << "";
    QTest::newRow("window without a focus widget") << "" << int(Qt::ShiftModifier) << "";
}

void TestBoxes::f1ShowsOneBoxWhateverHasTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    m_dir->create("a.txt");
    open();
    QWidget *target = test::FocusTarget(m_form.get(), focus, RenameList::ColNewName);
    QVERIFY(target);
    if (!focus.isEmpty())
        target->setFocus();
    QCOMPARE(QApplication::focusWidget(), focus.isEmpty() ? nullptr : target);
    test::TypeText(target, typed);

    BoxAnswerer answerer;
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(answerer.boxes.size(), 1);
    // Anything still queued for the same press would show now.
    QCoreApplication::processEvents();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("警告"));
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Velmaro.chmが見つかりません"));
    verifyAboveTheWindow(answerer.boxes[0]);
    QCOMPARE(FromCp932(m_form->renameList().cell(RenameList::ColNewName, 1)), typed);
}

void TestBoxes::runsShowTheirBoxesAboveTheWindowWithoutProgress()
{
    for (const char *name : { "a.txt", "b.txt", "c.txt" })
        m_dir->create(name);
    for (const char *name : { "x.txt", "y.txt" })
        std::filesystem::create_directory(m_dir->pathOf(name));
    open();
    auto *model = grid()->model();
    // a and b want names that sub-folders hold, so both fail with an error
    // box; c is renamed.
    model->setData(model->index(0, RenameList::ColNewName), QStringLiteral("x.txt"));
    model->setData(model->index(1, RenameList::ColNewName), QStringLiteral("y.txt"));
    model->setData(model->index(2, RenameList::ColNewName), QStringLiteral("d.txt"));

    BoxAnswerer answerer;
    QStringList progressAround;
    answerer.onBox = [&](QMessageBox &box) {
        for (QProgressDialog *progress : m_form->findChildren<QProgressDialog *>())
            progressAround << box.text() + (progress->isVisible() ? u" (visible)"_qs : QString());
    };
    const auto titles = [&] {
        QStringList result;
        for (const BoxAnswerer::Box &box : answerer.boxes) {
            result << box.title + u' ' + box.text;
            verifyAboveTheWindow(box);
        }
        return result;
    };

    m_form->findChild<QPushButton *>(QStringLiteral("btnExec"))->click();
    QCOMPARE(titles(),
        (QStringList { QStringLiteral("確認 実行しますか？"),
            QStringLiteral("エラー 2行目の変換に失敗しました"),
            QStringLiteral("エラー 3行目の変換に失敗しました"),
            QStringLiteral("情報 完了しました") }));
    QCOMPARE(filesOnDisk(),
        (QStringList {
            QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("d.txt") }));

    answerer.boxes.clear();
    m_form->findChild<QPushButton *>(QStringLiteral("btnBkup"))->click();
    QCOMPARE(titles(),
        (QStringList {
            QStringLiteral("確認 実行前に戻しますか？"), QStringLiteral("情報 元に戻しました") }));
    QCOMPARE(progressAround, QStringList());
    QCOMPARE(filesOnDisk(),
        (QStringList {
            QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") }));
}

QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
