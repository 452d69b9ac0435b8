#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "ui/newnamedelegate.h"
#include "model/renamelist.h"
#include "ui/renamelistmodel.h"
#include "ui/shelltreeview.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "ui/tform1.h"

using namespace velmaro;
using velmaro::test::ScriptedDialogs;

// The grid's marks for rows that "実行" would refuse or fail, on the real
// window: they follow every kind of change, and only marked rows look new.
class TestPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void marksFollowEveryChange();
    void onlyMarkedCellsLookDifferent();
    void longListMarksFollowInSlices();

private:
    void showSettled();
    QTableView *grid() const { return m_form->findChild<QTableView *>(QStringLiteral("MoStg")); }
    QModelIndex newNameCell(int row) const
    {
        return grid()->model()->index(row - 1, RenameList::ColNewName);
    }
    void type(int row, const QString &text)
    {
        grid()->model()->setData(newNameCell(row), text, Qt::EditRole);
    }
    QString marks() const
    {
        QString result;
        for (int r = 1; r <= grid()->model()->rowCount(); ++r)
            result += newNameCell(r).data(RenameListModel::ProblemRole).toBool() ? u'x' : u'.';
        return result;
    }

    // Members are destroyed in reverse order: the window goes before the dialogs and the folder it
    // was given.
    std::unique_ptr<test::TempFolder> m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestPreview::init()
{
    m_dir = std::make_unique<test::TempFolder>();
    for (const char *name : { "a.txt", "b.txt", "c.txt", ".secret" })
        m_dir->create(name);
    m_dir->createFolder("sub");
    m_dialogs = ScriptedDialogs {};
    m_form = std::make_unique<TForm1>(m_dialogs, m_dir->path());
    showSettled();
}

// Shows the window and waits for the tree's first selection, which loads
// the list once more: an edit made before it would be lost to it.
void TestPreview::showSettled()
{
    QSignalSpy settled(m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1")),
        &ShellTreeView::delayedChange);
    m_form->show();
    QTRY_COMPARE(settled.count(), 1);
}

void TestPreview::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestPreview::marksFollowEveryChange()
{
    const auto press = [this](const char *name) {
        m_form->findChild<QPushButton *>(QString::fromUtf8(name))->click();
    };
    const auto field = [this](const char *name, const QString &text) {
        m_form->findChild<QLineEdit *>(QString::fromUtf8(name))->setText(text);
    };
    struct Step {
        const char *label;
        std::function<void()> act;
        QString marks; // one character per row: x marked
        QString tipOfRow1;
    };
    const QString occupied = QStringLiteral("同じ名前のファイルがフォルダにあります");
    const Step steps[] = {
        { "a load marks nothing", [] {}, "...", "" },
        { "typing a hidden file's name", [&] { type(1, ".secret"); }, "x..", occupied },
        { "typing a sub-folder's name", [&] { type(1, "sub"); }, "x..",
            QStringLiteral("同じ名前のフォルダがあります") },
        { "typing a free name", [&] { type(1, "z.txt"); }, "...", "" },
        { "typing another row's new name", [&] { type(3, "z.txt"); }, "x.x",
            QStringLiteral("ファイル名が重複しています（c.txt と同じ）") },
        { "unchecking the upper row of the pair",
            [&] { static_cast<RenameListModel *>(grid()->model())->toggleCheck(1); }, "...", "" },
        { "check-all checks it again",
            [&] {
                m_form->findChild<QCheckBox *>(QStringLiteral("cbAll"))->click();
                m_form->findChild<QCheckBox *>(QStringLiteral("cbAll"))->click();
            },
            "x.x", QStringLiteral("ファイル名が重複しています（c.txt と同じ）") },
        { "a load clears the marks", [&] { press("btnCancel"); }, "...", "" },
        { "a tool gives the first row the name of an unchecked row's file",
            [&] {
                auto *model = static_cast<RenameListModel *>(grid()->model());
                model->toggleCheck(2);
                model->toggleCheck(3);
                field("edtOld", QStringLiteral("a"));
                field("edtNew", QStringLiteral("b"));
                press("btnPrev4");
            },
            "x..", QStringLiteral("同じ名前のファイルがあります（b.txt の名前は変わりません）") },
        { "the next load clears them too", [&] { press("btnCancel"); }, "...", "" },
    };
    for (const Step &step : steps) {
        step.act();
        QCOMPARE(marks() + u' ' + QString::fromUtf8(step.label),
            step.marks + u' ' + QString::fromUtf8(step.label));
        QCOMPARE(newNameCell(1).data(Qt::ToolTipRole).toString(), step.tipOfRow1);
        QCOMPARE(newNameCell(1).data(Qt::AccessibleDescriptionRole).toString(), step.tipOfRow1);
    }
}

void TestPreview::onlyMarkedCellsLookDifferent()
{
    type(2, ".secret");
    auto *delegate
        = qobject_cast<NewNameDelegate *>(grid()->itemDelegateForColumn(RenameList::ColNewName));
    QVERIFY(delegate);
    // The delegate that every other column draws with, opened up to show
    // the options it would paint with.
    struct Plain : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    } plain;
    const auto styled = [&](const auto &d, int row) {
        QStyleOptionViewItem option;
        option.initFrom(grid());
        option.widget = grid();
        d.initStyleOption(&option, newNameCell(row));
        return option;
    };
    const QStyleOptionViewItem unmarked = styled(*delegate, 1);
    const QStyleOptionViewItem reference = styled(plain, 1);
    QCOMPARE(unmarked.palette, reference.palette);
    QCOMPARE(unmarked.features, reference.features);
    QVERIFY(unmarked.icon.isNull());

    const QStyleOptionViewItem marked = styled(*delegate, 2);
    QCOMPARE(marked.palette.color(QPalette::Text), NewNameDelegate::errorColor(reference.palette));
    QVERIFY(marked.features & QStyleOptionViewItem::HasDecoration);
    QVERIFY(!marked.icon.isNull());
    QCOMPARE(marked.text, QStringLiteral(".secret"));
}

// On a list longer than the rows marked at once, a tool's button returns
// before the marks are known; they follow, the rows below included, and an
// edit meanwhile gets the marks at once.
void TestPreview::longListMarksFollowInSlices()
{
    constexpr int Files = 3 * PreviewRowsAtOnce;
    test::TempFolder dir;
    for (int i = 0; i < Files; ++i)
        dir.create(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')).toStdString());
    m_form = std::make_unique<TForm1>(m_dialogs, dir.path());
    showSettled();
    auto *model = static_cast<RenameListModel *>(grid()->model());
    QCOMPARE(model->rowCount(), Files);
    QSignalSpy ready(model, &RenameListModel::marksReady);
    if (model->marksPending())
        QVERIFY(ready.wait());
    QVERIFY(!marks().contains(u'x'));

    // The last row takes the first row's name: both rows clash.
    const QString last = QStringLiteral("f%1").arg(Files - 1, 4, 10, QLatin1Char('0'));
    m_form->findChild<QLineEdit *>(QStringLiteral("edtOld"))->setText(last);
    m_form->findChild<QLineEdit *>(QStringLiteral("edtNew"))->setText(QStringLiteral("f0000"));
    QPushButton *replace = m_form->findChild<QPushButton *>(QStringLiteral("btnPrev4"));
    replace->click();
    QCOMPARE(newNameCell(Files).data().toString(), QStringLiteral("f0000.txt"));
    QVERIFY(model->marksPending());
    QVERIFY(!marks().contains(u'x'));
    ready.clear();
    QVERIFY(ready.wait());
    QVERIFY(!model->marksPending());
    QString expected(Files, u'.');
    expected[0] = expected[Files - 1] = u'x';
    QCOMPARE(marks(), expected);
    QCOMPARE(newNameCell(1).data(Qt::ToolTipRole).toString(),
        QStringLiteral("ファイル名が重複しています（%1.txt と同じ）").arg(last));

    // The same again, and a typed name before the marks are through.
    replace->click();
    QVERIFY(model->marksPending());
    ready.clear();
    type(2, QStringLiteral("f0005.txt"));
    QVERIFY(!model->marksPending());
    QCOMPARE(ready.size(), 1);
    expected[1] = expected[5] = u'x';
    QCOMPARE(marks(), expected);
}

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
