// The grid and the splitter beside it as a user meets them, driven by key,
// mouse and context-menu events on the real window.
#include <algorithm>
#include <cmath>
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
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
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
    void checkBoxesStandOutInLightAndDarkThemes_data();
    void checkBoxesStandOutInLightAndDarkThemes();
    void screenReadersMeetTheFourVisibleColumns();
    void windowHasTheProgramIcon();
    void draggingTheSplitter_data();
    void draggingTheSplitter();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    // Opens the window on the folder, as a start of the program does.
    void openForm();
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
    openForm();
}

void TestRenameGrid::openForm()
{
    m_form.reset();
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

// A stock item view answers typed letters with a keyboard search that moves the current cell. From
// row 1, "b" would jump to beta.txt in row 2; from row 3, "a" would wrap round to alpha.txt.
void TestRenameGrid::typingOnReadOnlyCellsChangesNothing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    // Each text is the start of another row's cell in the same column.
    QTest::newRow("file name, first letter of a later row") << int(RenameList::ColName) << 1 << "b";
    QTest::newRow("file name, a later row's name") << int(RenameList::ColName) << 1 << "charlie";
    QTest::newRow("file name, an earlier row's letter") << int(RenameList::ColName) << 3 << "a";
    // A new search starts below the current row, so "." would move on to row 2, whose extension is
    // also .txt.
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
    // The letters must not end up in the row's editable cell either.
    QCOMPARE(text(RenameList::ColNewName, row), QString());
}

void TestRenameGrid::tabInTheEditorLeavesTheGrid_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers();
    // Qt reports Shift+Tab as its own key, Key_Backtab, with the modifier still set.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestRenameGrid::tabInTheEditorLeavesTheGrid()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    grid()->setFocus();
    // Row 2 has a neighbour above and below, so text that strayed into either would show in the
    // checks at the end.
    grid()->setCurrentIndex(cell(RenameList::ColNewName, 2));
    QTest::keyClicks(grid(), QStringLiteral("n"));
    QLineEdit *editor = openEditor();
    QVERIFY(editor && editor->hasFocus());

    QTest::keyClick(editor, Qt::Key(key), modifiers);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    // isAncestorOf() is false for the widget itself, so the grid and its children need a test
    // each.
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
    // Queued before the click because a menu may run its own event loop inside sendEvent(), which
    // then returns only once the menu is closed. The timer fires in that loop, notes the popup and
    // closes it.
    QTimer::singleShot(0, this, [&opened] {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    // QTest sends the button events alone, so the context-menu event that a window system adds is
    // sent by hand between press and release.
    QTest::mousePress(header->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &event);
    QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, at);
    QTRY_VERIFY(opened);
    // The popup is read after it was closed, so it must not delete itself on closing.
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

namespace {

// The contrast ratio of two colours as the web's accessibility guidelines
// define it: 1 for the same colour, 21 for black on white. A control's parts
// need 3 to be seen.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double Visible = 3.0;

// The smallest rectangle around the pixels of \p cell that stand out from
// its background (the colour of its top left inner pixel), when they frame
// it all round: each side has such pixels along two thirds of its length.
// An empty rectangle when they do not.
QRect visibleBox(const QImage &cell)
{
    const QColor background = cell.pixelColor(1, 1);
    QRect box;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            if (contrast(cell.pixelColor(x, y), background) >= Visible)
                box |= QRect(x, y, 1, 1);
        }
    }
    const auto sideCount = [&](QPoint from, QPoint step, int length) {
        int count = 0;
        for (int i = 0; i < length; ++i, from += step)
            count += contrast(cell.pixelColor(from), background) >= Visible ? 1 : 0;
        return count * 3 >= length * 2;
    };
    const bool framed = !box.isEmpty() && sideCount(box.topLeft(), QPoint(1, 0), box.width())
        && sideCount(box.bottomLeft(), QPoint(1, 0), box.width())
        && sideCount(box.topLeft(), QPoint(0, 1), box.height())
        && sideCount(box.topRight(), QPoint(0, 1), box.height());
    return framed ? box : QRect();
}

QPalette darkPalette(QColor window, QColor base, QColor text, QColor highlight)
{
    QPalette palette(window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

} // namespace

void TestRenameGrid::checkBoxesStandOutInLightAndDarkThemes_data()
{
    QTest::addColumn<QPalette>("palette"); // the style's own when empty
    QTest::addColumn<bool>("selected");
    const QPalette dark = darkPalette(
        QColor(0x35, 0x35, 0x35), QColor(0x2A, 0x2A, 0x2A), Qt::white, QColor(0x2A, 0x82, 0xDA));
    const QPalette darker = darkPalette(QColor(0x35, 0x35, 0x35), QColor(0x19, 0x19, 0x19),
        QColor(0xEE, 0xEE, 0xEC), QColor(0x15, 0x53, 0x9E));
    QTest::newRow("light") << QPalette() << false;
    QTest::newRow("light, selected") << QPalette() << true;
    QTest::newRow("dark") << dark << false;
    QTest::newRow("dark, selected") << dark << true;
    QTest::newRow("near-black base") << darker << false;
    QTest::newRow("near-black base, selected") << darker << true;
}

void TestRenameGrid::checkBoxesStandOutInLightAndDarkThemes()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, selected);
    const QString oldStyle = QApplication::style()->name();
    const QPalette oldPalette = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        QApplication::setStyle(oldStyle);
        QApplication::setPalette(oldPalette);
    });
    // Fusion: Qt's style on Linux desktops without a Qt style of their own.
    QVERIFY(QApplication::setStyle(QStringLiteral("Fusion")));
    QApplication::setPalette(
        palette.resolveMask() != 0 ? palette : QApplication::style()->standardPalette());
    // The theme as the program finds it at start: no event loop runs here to
    // bring a change of palette to open windows.
    openForm();

    // Row 1 clear, row 2 ticked; the current cell elsewhere unless the check
    // cells are to be selected.
    m_form->findChild<QAction *>(QStringLiteral("N2"))->trigger();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
        grid()->visualRect(cell(RenameList::ColCheck, 2)).center());
    QCOMPARE(text(RenameList::ColCheck, 1), QStringLiteral("0"));
    QCOMPARE(text(RenameList::ColCheck, 2), QStringLiteral("1"));
    grid()->setFocus();
    grid()->setCurrentIndex(cell(RenameList::ColName, 4));
    grid()->clearSelection();
    if (selected) {
        grid()->selectionModel()->select(
            QItemSelection(cell(RenameList::ColCheck, 1), cell(RenameList::ColCheck, 2)),
            QItemSelectionModel::Select);
    }
    const auto grabCell = [this](int row) {
        return grid()
            ->viewport()
            ->grab(grid()->visualRect(cell(RenameList::ColCheck, row)))
            .toImage();
    };
    const QImage clear = grabCell(1);
    const QImage ticked = grabCell(2);

    // Both show a box, not a speck, and the tick stands out inside it.
    const QRect clearBox = visibleBox(clear);
    QVERIFY2(clearBox.width() >= 9 && clearBox.height() >= 9,
        qPrintable(QStringLiteral("clear box %1x%2").arg(clearBox.width()).arg(clearBox.height())));
    QCOMPARE(visibleBox(ticked), clearBox);
    int tickPixels = 0;
    for (int y = clearBox.top() + 1; y < clearBox.bottom(); ++y) {
        for (int x = clearBox.left() + 1; x < clearBox.right(); ++x)
            tickPixels += contrast(ticked.pixelColor(x, y), clear.pixelColor(x, y)) >= Visible;
    }
    QVERIFY2(tickPixels >= 10, qPrintable(QString::number(tickPixels)));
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
    // Each pixel is compared with the top left one; varied is in both conditions so that the first
    // difference ends both loops.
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

// A second of -1 means one drag only, and a treeWidth of 0 a closed tree. The minimum is 30: 30
// stays open while 29 closes, where a stock QSplitter would hold the border at the minimum.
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
    // From the closed state 20 is still short of 30, so the tree stays closed.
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
    // The sum must not change: whatever the tree gives up goes to the grid, all of it when the
    // tree closes.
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
