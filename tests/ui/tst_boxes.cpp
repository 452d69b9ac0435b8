#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "support/boxanswerer.h"
#include "ui/messageboxes.h"
#include "ui/renamegrid.h"
#include "model/renamelist.h"
#include "ui/screentext.h"
#include "ui/shelltreeview.h"
#include "rename/systemdisk.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"
#include "support/widgettesting.h"

using namespace velmaro;
using velmaro::test::BoxAnswerer;
using velmaro::test::QtPath;

namespace {

// The real disk, with a hook that runs before each rename or swap: a test slows the
// renames down with it, so that a run lasts long enough to show its
// progress.
class HookedDisk final : public Disk {
public:
    [[nodiscard]] int changeFolder(const std::string &path, const FolderId &expected) override
    {
        return m_real.changeFolder(path, expected);
    }
    void leaveFolder() noexcept override { m_real.leaveFolder(); }
    [[nodiscard]] const std::string &folder() const noexcept override { return m_real.folder(); }
    [[nodiscard]] int rename(const std::string &from, const std::string &to) override
    {
        if (beforeRename)
            beforeRename();
        return m_real.rename(from, to);
    }
    [[nodiscard]] int exchange(const std::string &a, const std::string &b) override
    {
        if (beforeRename)
            beforeRename();
        return m_real.exchange(a, b);
    }
    [[nodiscard]] bool listNames(std::vector<std::string> &names) override
    {
        return m_real.listNames(names);
    }
    [[nodiscard]] bool foldsCase(const std::vector<std::string> &names) override
    {
        return m_real.foldsCase(names);
    }
    [[nodiscard]] FolderStamp stamp() override { return m_real.stamp(); }

    std::function<void()> beforeRename;

private:
    SystemDisk m_real;
};

} // namespace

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
    void quitDoesNothingWhileARunIsInProgress_data();
    void quitDoesNothingWhileARunIsInProgress();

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
    void press(const char *button)
    {
        m_form->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    }
    // Presses "終了" (\p control "btnClose") or chooses "終了(&X)" ("Exit1")
    // as automation does: "click" and "trigger" call it, "accessible" goes
    // through its accessibility action, whose press lands a moment later.
    void pressQuit(const QString &control, const QString &how);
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
    // Declared before m_form, so that it is destroyed after the window that was given it.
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
    // Giving the window the focus would spoil the row that has no focus widget, where
    // focusWidget() must stay null.
    if (!focus.isEmpty())
        target->setFocus();
    QCOMPARE(QApplication::focusWidget(), focus.isEmpty() ? nullptr : target);
    test::TypeText(target, typed);

    BoxAnswerer answerer;
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));
    // The box may come from the event loop after the key press returns, hence the wait.
    QTRY_COMPARE(answerer.boxes.size(), 1);
    // Anything still queued for the same press would show now.
    QCoreApplication::processEvents();
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("警告"));
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Velmaro.chmが見つかりません"));
    verifyAboveTheWindow(answerer.boxes[0]);
    // List row 1 is the first file, model row 0. F1 must leave the typed text in place, "ab"
    // staying "ab", and rows that type nothing expect an empty cell.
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

void TestBoxes::pressQuit(const QString &control, const QString &how)
{
    if (control == u"Exit1"_qs) {
        auto *exit1 = m_form->findChild<QAction *>(control);
        QVERIFY(exit1);
        if (how == u"trigger"_qs) {
            exit1->trigger();
            return;
        }
        // The item as a screen reader meets it in its menu.
        QAccessibleInterface *menu
            = QAccessible::queryAccessibleInterface(m_form->findChild<QMenu *>(u"Main"_qs));
        QVERIFY(menu);
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface *item = menu->child(i);
            if (item && item->object() == exit1 && item->actionInterface()) {
                item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                return;
            }
        }
        QFAIL("終了(&X) has no accessible press");
    }
    auto *button = m_form->findChild<QPushButton *>(control);
    QVERIFY(button);
    if (how == u"click"_qs) {
        button->click();
        return;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void TestBoxes::quitDoesNothingWhileARunIsInProgress_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("during"); // a box's text, or "progress"
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("how");
    QTest::newRow("終了 from the confirmation of 実行") << "btnExec"
                                                        << "実行しますか？"
                                                        << "btnClose"
                                                        << "click";
    QTest::newRow("終了 by accessibility from an error box of 実行") << "btnExec"
                                                                     << "2行目の変換に失敗しました"
                                                                     << "btnClose"
                                                                     << "accessible";
    QTest::newRow("終了(&X) triggered from 完了しました") << "btnExec"
                                                          << "完了しました"
                                                          << "Exit1"
                                                          << "trigger";
    QTest::newRow("終了(&X) by accessibility from an error box of 実行")
        << "btnExec"
        << "2行目の変換に失敗しました"
        << "Exit1"
        << "accessible";
    QTest::newRow("終了(&X) triggered from the confirmation of 元に戻す") << "btnBkup"
                                                                          << "実行前に戻しますか？"
                                                                          << "Exit1"
                                                                          << "trigger";
    QTest::newRow("終了 by accessibility from an error box of 元に戻す")
        << "btnBkup"
        << "d.txtの戻しに失敗しました"
        << "btnClose"
        << "accessible";
    QTest::newRow("終了 from 元に戻しました") << "btnBkup"
                                              << "元に戻しました"
                                              << "btnClose"
                                              << "click";
    QTest::newRow("終了 by accessibility from the progress of 実行") << "btnExec"
                                                                     << "progress"
                                                                     << "btnClose"
                                                                     << "accessible";
    QTest::newRow("終了(&X) triggered from the progress of 実行") << "btnExec"
                                                                  << "progress"
                                                                  << "Exit1"
                                                                  << "trigger";
    QTest::newRow("終了 from the progress of 元に戻す") << "btnBkup"
                                                        << "progress"
                                                        << "btnClose"
                                                        << "click";
    QTest::newRow("終了(&X) by accessibility from the progress of 元に戻す") << "btnBkup"
                                                                             << "progress"
                                                                             << "Exit1"
                                                                             << "accessible";
}

void TestBoxes::quitDoesNothingWhileARunIsInProgress()
{
    QFETCH(QString, run);
    QFETCH(QString, during);
    QFETCH(QString, control);
    QFETCH(QString, how);
    const bool progress = during == u"progress"_qs;
    QStringList original;
    if (progress) {
        // Enough rows for the progress to show and to come round again.
        for (int i = 0; i < 1024; ++i)
            original << QStringLiteral("f%1.txt").arg(i, 4, 10, QChar(u'0'));
    } else {
        original = QStringList { u"a.txt"_qs, u"b.txt"_qs, u"c.txt"_qs, u"keep.txt"_qs };
    }
    for (const QString &name : original)
        m_dir->create(name.toStdString());
    open();
    auto disk = std::make_unique<HookedDisk>();
    HookedDisk &hooked = *disk;
    m_form->setDisk(std::move(disk));
    if (progress) {
        m_form->findChild<QRadioButton *>(u"rb2"_qs)->setChecked(true);
        m_form->findChild<QLineEdit *>(u"edt1Insert"_qs)->setText(u"_x"_qs);
        press("btnPrev1");
    } else {
        // a takes a name that a file outside the run holds, and fails.
        auto *model = grid()->model();
        model->setData(model->index(0, RenameList::ColNewName), u"keep.txt"_qs);
        model->setData(model->index(1, RenameList::ColNewName), u"d.txt"_qs);
        model->setData(model->index(2, RenameList::ColNewName), u"e.txt"_qs);
    }

    BoxAnswerer answerer;
    if (run == u"btnBkup"_qs) {
        press("btnExec");
        if (!progress)
            m_dir->create("b.txt"); // d cannot take its name back
        answerer.boxes.clear();
    }

    // Where each press of 終了 reached its control.
    QStringList pressedDuring;
    const auto reached = [&] {
        const auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        const auto *dialog = m_form->findChild<QProgressDialog *>(u"RenameProgress"_qs);
        pressedDuring << (box                   ? box->text()
                : dialog && dialog->isVisible() ? u"progress"_qs
                                                : u"none"_qs);
    };
    connect(m_form->findChild<QPushButton *>(u"btnClose"_qs), &QPushButton::clicked, this, reached);
    connect(m_form->findChild<QAction *>(u"Exit1"_qs), &QAction::triggered, this, reached);

    bool pressed = false;
    if (progress) {
        // Slow enough for the progress to show after its second, then for a
        // press that comes through its event loop to land.
        hooked.beforeRename = [&] {
            auto *dialog = m_form->findChild<QProgressDialog *>(u"RenameProgress"_qs);
            const bool shown = dialog && dialog->isVisible();
            if (shown && !pressed) {
                pressed = true;
                QTimer::singleShot(0, this, [&] { pressQuit(control, how); });
            }
            if (pressedDuring.isEmpty())
                std::this_thread::sleep_for(
                    shown ? std::chrono::microseconds(500) : std::chrono::milliseconds(4));
        };
    } else {
        answerer.onBox = [&](QMessageBox &box) {
            if (pressed || box.text() != during)
                return;
            pressed = true;
            pressQuit(control, how);
            // An accessible press lands from this box's event loop.
            if (!QTest::qWaitFor([&] { return !pressedDuring.isEmpty(); }, 1000))
                qWarning("終了 was not pressed while the box was up");
        };
    }
    press(qPrintable(run));
    hooked.beforeRename = nullptr;
    answerer.onBox = nullptr;
    QCOMPARE(pressedDuring, QStringList { during });

    // The run went on as if nothing had happened, with all its boxes, and
    // the window is still there.
    QVERIFY(m_form->isVisible());
    QStringList texts;
    for (const BoxAnswerer::Box &box : answerer.boxes)
        texts << box.text;
    QStringList expected;
    if (run == u"btnExec"_qs) {
        expected = progress ? QStringList { u"実行しますか？"_qs, u"完了しました"_qs }
                            : QStringList { u"実行しますか？"_qs, u"2行目の変換に失敗しました"_qs,
                                  u"完了しました"_qs };
    } else {
        expected = progress ? QStringList { u"実行前に戻しますか？"_qs, u"元に戻しました"_qs }
                            : QStringList { u"実行前に戻しますか？"_qs,
                                  u"d.txtの戻しに失敗しました"_qs, u"元に戻しました"_qs };
    }
    QCOMPARE(texts, expected);

    if (run == u"btnExec"_qs) {
        if (progress) {
            QCOMPARE(filesOnDisk().size(), original.size());
            QVERIFY(filesOnDisk().first().endsWith(u"_x.txt"_qs));
        } else {
            QCOMPARE(filesOnDisk(),
                (QStringList { u"a.txt"_qs, u"d.txt"_qs, u"e.txt"_qs, u"keep.txt"_qs }));
        }
        // The journal is kept: the undo brings every name back.
        answerer.boxes.clear();
        press("btnBkup");
        QCOMPARE(answerer.boxes.size(), 2);
        QCOMPARE(answerer.boxes.last().text, u"元に戻しました"_qs);
        QCOMPARE(filesOnDisk(), original);
    } else if (progress) {
        QCOMPARE(filesOnDisk(), original);
    } else {
        QCOMPARE(filesOnDisk(),
            (QStringList { u"a.txt"_qs, u"b.txt"_qs, u"c.txt"_qs, u"d.txt"_qs, u"keep.txt"_qs }));
    }

    // Once the run is over, 終了 ends the program again.
    if (control == u"Exit1"_qs)
        m_form->findChild<QAction *>(control)->trigger();
    else
        press("btnClose");
    QVERIFY(!m_form->isVisible());
}

// QTEST_MAIN creates the QApplication that widgets need. The moc include supplies the meta-object
// code for a Q_OBJECT class declared in a .cpp.
QTEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
