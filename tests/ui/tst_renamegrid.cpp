// The grid and the splitter beside it as a user meets them, driven by key,
// mouse and context-menu events on the real window.
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ui/renamegrid.h"
#include "model/renamelist.h"
#include "ui/renamelistmodel.h"
#include "support/scripteddialogs.h"
#include "ui/shelltreeview.h"
#include "ui/tform1.h"

using namespace velmaro;
using velmaro::test::ScriptedDialogs;

class TestRenameGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typingOnReadOnlyCellsChangesNothing_data();
    void typingOnReadOnlyCellsChangesNothing();
    void tabInTheEditorLeavesTheGrid_data();
    void tabInTheEditorLeavesTheGrid();
    void rightClickOnTheHeaderOpensThePopup();
    void headerRowIsTwentyPixelsAndFlat();
    void screenReadersMeetTheFourVisibleColumns();
    void windowHasTheProgramIcon();
    void draggingTheSplitter_data();
    void draggingTheSplitter();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    RenameGrid *grid() { return m_form->findChild<RenameGrid *>(QStringLiteral("MoStg")); }
    QModelIndex cell(int listCol, int row)
    {
        return grid()->model()->index(row - 1, RenameListModel::modelColumn(listCol));
    }
    // The grid's in-place editor while it is open (a closed one is hidden
    // until it is deleted).
    QLineEdit *openEditor()
    {
        auto *editor = grid()->findChild<QLineEdit *>(QStringLiteral("MoStgEditor"));
        return editor && editor->isVisible() ? editor : nullptr;
    }
    QString text(int listCol, int row)
    {
        const std::string_view t = m_form->renameList().cell(listCol, row);
        return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
    }
    // Drags the border between tree and grid so that its left edge lands at
    // \p x in the splitter, as a held left button does.
    void dragSplitterTo(QSplitter *splitter, int x);
};

void TestRenameGrid::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char *name : { "alpha.txt", "beta.txt", "bravo.txt", "charlie.dat" }) {
        QFile file(m_dir->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_form = std::make_unique<TForm1>(m_dialogs, m_dir->path());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QApplication::setActiveWindow(m_form.get());
    // The tree's delayed first change loads the list once more and puts the
    // current cell back into the first row: let it pass before the test.
    auto *tree = m_form->findChild<ShellTreeView *>(QStringLiteral("ShellTreeView1"));
    QVERIFY(tree);
    QTRY_VERIFY(!tree->changePending());
    QCOMPARE(m_form->renameList().rowCount(), 5);
}

void TestRenameGrid::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestRenameGrid::typingOnReadOnlyCellsChangesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    // Each text is the start of another row's cell in the same column.
    QTest::newRow("file name, first letter of a later row") << int(RenameList::ColName) << 1 << "b";
    QTest::newRow("file name, a later row's name") << int(RenameList::ColName) << 1 << "charlie";
    QTest::newRow("file name, an earlier row's letter") << int(RenameList::ColName) << 3 << "a";
    QTest::newRow("extension, its own first character") << int(RenameList::ColExt) << 1 << ".";
    QTest::newRow("extension, another row's extension") << int(RenameList::ColExt) << 1 << ".d";
}

void TestRenameGrid::typingOnReadOnlyCellsChangesNothing()
{
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(QString, typed);
    grid()->setFocus();
    grid()->setCurrentIndex(cell(column, row));
    const QString before = text(column, row);
    QTest::keyClicks(grid(), typed);
    QCOMPARE(grid()->currentIndex(), cell(column, row));
    QVERIFY(!openEditor());
    QCOMPARE(text(column, row), before);
    QCOMPARE(text(RenameList::ColNewName, row), QString());
}

void TestRenameGrid::tabInTheEditorLeavesTheGrid_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestRenameGrid::tabInTheEditorLeavesTheGrid()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    grid()->setFocus();
    grid()->setCurrentIndex(cell(RenameList::ColNewName, 2));
    QTest::keyClicks(grid(), QStringLiteral("n"));
    QLineEdit *editor = openEditor();
    QVERIFY(editor && editor->hasFocus());

    QTest::keyClick(editor, Qt::Key(key), modifiers);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(focus != grid() && !grid()->isAncestorOf(focus), qPrintable(focus->objectName()));
    QVERIFY(!openEditor());
    QCOMPARE(grid()->currentIndex(), cell(RenameList::ColNewName, 2));
    QCOMPARE(text(RenameList::ColNewName, 2), QStringLiteral("n"));
    QCOMPARE(text(RenameList::ColNewName, 1), QString());
    QCOMPARE(text(RenameList::ColNewName, 3), QString());
}

void TestRenameGrid::rightClickOnTheHeaderOpensThePopup()
{
    grid()->setCurrentIndex(cell(RenameList::ColName, 3));
    QHeaderView *header = grid()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QWidget *opened = nullptr;
    QTimer::singleShot(0, this, [&opened] {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    QTest::mousePress(header->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &event);
    QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, at);
    QTRY_VERIFY(opened);
    QCOMPARE(opened->objectName(), QStringLiteral("PopupMenu"));
    QCOMPARE(grid()->currentIndex(), cell(RenameList::ColName, 3));
}

void TestRenameGrid::headerRowIsTwentyPixelsAndFlat()
{
    QHeaderView *header = grid()->horizontalHeader();
    QCOMPARE(header->height(), 20);
    QCOMPARE(grid()->rowHeight(0), 20);
    // The check column's caption is blank: its whole face is background,
    // which must be one colour from top to bottom, the menu colour.
    const QImage face = header->grab().toImage();
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    const int width = header->sectionSize(0);
    for (int y = 0; y < header->height() - 1; ++y) {
        for (int x = 0; x < width - 1; ++x) {
            if (face.pixelColor(x, y) != menu)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not the menu colour %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(face.pixelColor(x, y).name(), menu.name())));
        }
    }
}

void TestRenameGrid::screenReadersMeetTheFourVisibleColumns()
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid());
    QVERIFY(table && table->tableInterface());
    QAccessibleTableInterface *cells = table->tableInterface();
    QCOMPARE(cells->columnCount(), 4);
    QStringList captions;
    for (int c = 0; c < cells->columnCount(); ++c) {
        captions << cells->columnDescription(c);
        QAccessibleInterface *first = cells->cellAt(0, c);
        QVERIFY(first);
        QVERIFY2(first->rect().width() > 0, qPrintable(cells->columnDescription(c)));
    }
    QCOMPARE(captions, (QStringList { " ", "ファイル名", "更新後", "拡張子" }));
    QCOMPARE(cells->cellAt(3, 3)->text(QAccessible::Name), QStringLiteral(".dat"));
}

void TestRenameGrid::windowHasTheProgramIcon()
{
    const QIcon icon = m_form->windowIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(32, 32).toImage();
    QVERIFY(!image.isNull());
    // Drawn, not blank: the icon's pixels are not all one colour.
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; ++y)
        for (int x = 0; x < image.width() && !varied; ++x)
            varied = image.pixel(x, y) != image.pixel(0, 0);
    QVERIFY(varied);
}

void TestRenameGrid::dragSplitterTo(QSplitter *splitter, int x)
{
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grab(handle->width() / 2, handle->height() / 2);
    const QPoint target = splitter->mapToGlobal(QPoint(x + grab.x(), grab.y()));
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    for (const QPoint &global : { handle->mapToGlobal(grab) + QPoint(-1, 0), target }) {
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(target));
}

void TestRenameGrid::draggingTheSplitter_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("treeWidth");
    QTest::newRow("narrower, above the minimum") << 120 << -1 << 120;
    QTest::newRow("to the minimum") << 30 << -1 << 30;
    QTest::newRow("one short of the minimum closes") << 29 << -1 << 0;
    QTest::newRow("half the minimum closes") << 15 << -1 << 0;
    QTest::newRow("near the edge closes") << 2 << -1 << 0;
    QTest::newRow("to the edge closes") << 0 << -1 << 0;
    QTest::newRow("closed, then out again") << 10 << 90 << 90;
    QTest::newRow("closed, then not past the minimum") << 10 << 20 << 0;
}

void TestRenameGrid::draggingTheSplitter()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, treeWidth);
    auto *splitter = m_form->findChild<QSplitter *>(QStringLiteral("Splitter1"));
    auto *tree = m_form->findChild<QTreeView *>(QStringLiteral("ShellTreeView1"));
    QVERIFY(splitter && tree);
    const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
    dragSplitterTo(splitter, first);
    if (second >= 0)
        dragSplitterTo(splitter, second);
    QCOMPARE(splitter->sizes().at(0), treeWidth);
    QCOMPARE(splitter->sizes().at(1), total - treeWidth);
    // A closed tree is out of sight and the grid starts at the border.
    QCOMPARE(tree->visibleRegion().isEmpty(), treeWidth == 0);
    QCOMPARE(grid()->x(), treeWidth + splitter->handleWidth());
}

QTEST_MAIN(TestRenameGrid)
#include "tst_renamegrid.moc"
