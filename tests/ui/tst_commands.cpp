#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "renamegrid.h"
#include "renamelist.h"
#include "scripteddialogs.h"
#include "screentext.h"
#include "shelltreeview.h"
#include "tform1.h"
#include "tsanumedit.h"

using namespace velmaro;

// "実行", "元に戻す" and F1 on the real window, with real files.
class TestCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void executeRenamesAndUndoRestores();
    void pendingFolderChangeLoadsBeforeExecute();
    void f1OpensHelpWhateverHasTheFocus_data();
    void f1OpensHelpWhateverHasTheFocus();

private:
    void touch(const QString &name)
    {
        QFile file(m_dir->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList filesOnDisk() const
    {
        return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name);
    }
    void open()
    {
        m_form = std::make_unique<TForm1>(m_dialogs, m_dir->path());
        m_form->setHelpViewer([this](const std::string &) {
            ++m_helpOpened;
            return true;
        });
        m_form->show();
        QApplication::setActiveWindow(m_form.get());
        QTest::qWait(ShellTreeView::ChangeDelayMs + 50);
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
    QStringList texts() const
    {
        QStringList result;
        for (const auto &box : m_dialogs.shown)
            result << QString::fromStdString(box.text);
        return result;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
    int m_helpOpened = 0;
};

void TestCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = ScriptedDialogs{};
    m_helpOpened = 0;
}

void TestCommands::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestCommands::executeRenamesAndUndoRestores()
{
    touch(QStringLiteral("a.txt"));
    touch(QStringLiteral("b.txt"));
    touch(QStringLiteral("keep.txt"));
    open();
    setNewName(1, QStringLiteral("c.txt"));  // a -> c
    setNewName(2, QStringLiteral("a.txt"));  // then b -> a: a chain
    press("btnExec");
    QCOMPARE(texts(), (QStringList{QStringLiteral("実行しますか？"), QStringLiteral("完了しました")}));
    QCOMPARE(filesOnDisk(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt"),
                                         QStringLiteral("keep.txt")}));
    // Reloaded: the new names are the current names now.
    QCOMPARE(FromCp932(m_form->renameList().cell(RenameList::ColNewName, 1)), QString());
    QCOMPARE(m_form->renameList().rowCount(), 4);

    m_dialogs.shown.clear();
    press("btnBkup");
    QCOMPARE(texts(), (QStringList{QStringLiteral("実行前に戻しますか？"), QStringLiteral("元に戻しました")}));
    QCOMPARE(filesOnDisk(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                         QStringLiteral("keep.txt")}));
    QCOMPARE(m_form->renameList().rowCount(), 4);

    // The journal is empty now: a second undo shows nothing.
    m_dialogs.shown.clear();
    press("btnBkup");
    QVERIFY(m_dialogs.shown.empty());
}

void TestCommands::pendingFolderChangeLoadsBeforeExecute()
{
    touch(QStringLiteral("a.txt"));
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkdir(other));
    QFile otherFile(other + QStringLiteral("/a.txt"));
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.close();
    open();
    setNewName(1, QStringLiteral("z.txt"));

    // "実行" right after another folder was selected: the names typed for the
    // first folder must not be applied to the second one.
    m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"))->selectFolder(other);
    press("btnExec");
    QCOMPARE(texts(), QStringList{QStringLiteral("変更する内容がありません")});
    QVERIFY(QFile::exists(other + QStringLiteral("/a.txt")));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("a.txt"))));
    QCOMPARE(FromCp932(m_form->renameList().cell(RenameList::ColNewName, 1)), QString());
}

void TestCommands::f1OpensHelpWhateverHasTheFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("grid") << "MoStg" << int(Qt::NoModifier);
    QTest::newRow("grid editor") << "MoStgEditor" << int(Qt::NoModifier);
    QTest::newRow("numeric field with shift") << "edt1from" << int(Qt::ShiftModifier);
    QTest::newRow("tree with control") << "ShellTreeView1" << int(Qt::ControlModifier);
    QTest::newRow("button") << "btnExec" << int(Qt::NoModifier);
}

void TestCommands::f1OpensHelpWhateverHasTheFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    touch(QStringLiteral("a.txt"));
    open();
    QWidget *target = nullptr;
    if (focus == QStringLiteral("MoStgEditor")) {
        grid()->setFocus();
        grid()->setCurrentIndex(grid()->model()->index(0, RenameList::ColNewName));
        grid()->edit(grid()->currentIndex());
        target = grid()->viewport()->findChild<QLineEdit *>(focus);
    } else {
        target = m_form->findChild<QWidget *>(focus);
    }
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));

    // Once per press: opened when the help file was built beside the tests,
    // otherwise the warning that it is missing.
    const int warned = static_cast<int>(m_dialogs.shown.size());
    QCOMPARE(m_helpOpened + warned, 1);
    if (warned)
        QCOMPARE(texts(), QStringList{QStringLiteral("Velmaro.chmが見つかりません")});
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
