#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "ui/pagecontrol.h"
#include "ui/wrappingtabbar.h"

using namespace velmaro;

namespace {

const QStringList Captions = { QStringLiteral("追加"), QStringLiteral("削除"),
    QStringLiteral("前後入替"), QStringLiteral("置換"), QStringLiteral("全角/半角"),
    QStringLiteral("大文字/小文字"), QStringLiteral("検索"), QStringLiteral("連番") };

// A font for Japanese captions; both bars of a comparison take it alike.
QFont captionFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

} // namespace

// The page control of the tool tabs on its own: its look beside QTabWidget's,
// its rows, the keys and the accessibility of its tabs.
class TestPageControl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oneRowLooksAsQTabWidgetDrawsIt();
    void wrapsIntoRowsWithTheCurrentRowNextToTheSheet();
    void controlKeysGoRoundTheSheets_data();
    void controlKeysGoRoundTheSheets();
    void arrowsOnTheTabsStopAtTheEnds();
    void aClickChoosesTheTabUnderIt();
    void tabsAreAccessiblePageTabs();

private:
    std::unique_ptr<QWidget> m_window;
    PageControl *m_pages = nullptr;
    QList<QLineEdit *> m_fields; // one on each sheet

    WrappingTabBar *bar() const { return m_pages->tabBar(); }
    void showAt(int width)
    {
        m_window->resize(width, 108);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
};

void TestPageControl::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setFont(captionFont());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new PageControl(m_window.get());
    m_pages->setOneRowHeight(108);
    layout->addWidget(m_pages);
    layout->addStretch();
    m_fields.clear();
    for (const QString &caption : Captions) {
        auto *sheet = new QWidget;
        auto *field = new QLineEdit(sheet);
        field->setGeometry(16, 10, 100, 20);
        m_fields << field;
        m_pages->addTab(sheet, caption);
    }
}

void TestPageControl::cleanup()
{
    m_window.reset();
}

void TestPageControl::oneRowLooksAsQTabWidgetDrawsIt()
{
    showAt(676);
    QWidget other;
    other.setFont(captionFont());
    auto *layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(&other);
    tabs->setFixedHeight(108);
    layout->addWidget(tabs);
    for (const QString &caption : Captions) {
        auto *sheet = new QWidget;
        (new QLineEdit(sheet))->setGeometry(16, 10, 100, 20);
        tabs->addTab(sheet, caption);
    }
    other.resize(676, 108);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QCOMPARE(bar()->rowCount(), 1);
    QCOMPARE(m_pages->size(), tabs->size());
    QCOMPARE(bar()->geometry(), tabs->tabBar()->geometry());
    QCOMPARE(m_pages->widget(0)->geometry(), tabs->widget(0)->geometry());
    for (int i = 0; i < Captions.size(); ++i)
        QCOMPARE(bar()->tabRect(i), tabs->tabBar()->tabRect(i));
    for (int current : { 0, 3, 7 }) {
        m_pages->setCurrentIndex(current);
        tabs->setCurrentIndex(current);
        QApplication::setActiveWindow(m_window.get());
        const QImage ours = m_pages->grab().toImage();
        QApplication::setActiveWindow(&other);
        QCOMPARE(ours, tabs->grab().toImage());
    }
}

void TestPageControl::wrapsIntoRowsWithTheCurrentRowNextToTheSheet()
{
    showAt(676);
    const int rowHeight = bar()->rowHeight();
    QVERIFY(rowHeight > 0);
    const QRect sheetAtOneRow = m_pages->widget(0)->geometry();
    const QPoint sheetAt = m_pages->widget(0)->mapTo(m_window.get(), QPoint());

    m_window->resize(bar()->tabRect(7).right() - 20, 108);
    QTRY_COMPARE(bar()->rowCount(), 2);
    QCOMPARE(m_pages->height(), 108 + rowHeight);
    // The sheet keeps its height and lies one row lower.
    QCOMPARE(m_pages->widget(0)->height(), sheetAtOneRow.height());
    QCOMPARE(m_pages->widget(0)->mapTo(m_window.get(), QPoint()), sheetAt + QPoint(0, rowHeight));

    // Every tab shows, none over another, each row filling the width; the
    // first tab's row lies below, next to the sheet.
    const auto rowOf = [&](int i) { return bar()->tabRect(i).y() / rowHeight; };
    for (int i = 0; i < Captions.size(); ++i) {
        const QRect r = bar()->tabRect(i);
        QVERIFY2(bar()->rect().contains(r), qPrintable(Captions[i]));
        for (int j = 0; j < i; ++j)
            QVERIFY(!r.intersects(bar()->tabRect(j)));
    }
    QCOMPARE(rowOf(0), 1);
    QCOMPARE(rowOf(7), 0);
    QCOMPARE(bar()->tabRect(7).right(), bar()->width() - 1);
    QCOMPARE(bar()->tabRect(0).x(), 0);

    // Choosing a tab of the upper row brings its row down to the sheet.
    m_pages->setCurrentIndex(7);
    QCOMPARE(rowOf(7), 1);
    QCOMPARE(rowOf(0), 0);
    QCOMPARE(m_pages->currentWidget(), m_pages->widget(7));

    // Each tab's caption is drawn: its tab holds more than the tab's colours.
    const QImage image = bar()->grab().toImage();
    for (int i = 0; i < Captions.size(); ++i) {
        const QRect inner = bar()->tabRect(i).adjusted(4, 5, -4, -3);
        QSet<QRgb> colours;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x)
                colours.insert(image.pixel(x, y));
        }
        QVERIFY2(colours.size() > 4, qPrintable(Captions[i]));
    }

    // Wide again: one row, the first height, the sheet where it was.
    m_window->resize(676, 108);
    QTRY_COMPARE(bar()->rowCount(), 1);
    QCOMPARE(m_pages->height(), 108);
    QCOMPARE(m_pages->widget(7)->geometry(), sheetAtOneRow);
    QCOMPARE(m_pages->widget(7)->mapTo(m_window.get(), QPoint()), sheetAt);
}

void TestPageControl::controlKeysGoRoundTheSheets_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("step");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+Shift+Tab")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << -1;
    QTest::newRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 1;
    QTest::newRow("Ctrl+PageUp") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << -1;
}

void TestPageControl::controlKeysGoRoundTheSheets()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, step);
    showAt(676);
    m_fields[0]->setFocus();
    QList<int> visited;
    for (int i = 0; i < Captions.size(); ++i) {
        QTest::keyClick(
            QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        visited << m_pages->currentIndex();
        // The focus goes along to the sheet shown.
        QVERIFY(m_pages->currentWidget()->isAncestorOf(QApplication::focusWidget()));
    }
    QList<int> expected;
    for (int i = 1; i <= Captions.size(); ++i)
        expected << (i * step + 8 * 2) % 8;
    QCOMPARE(visited, expected);
}

void TestPageControl::arrowsOnTheTabsStopAtTheEnds()
{
    showAt(676);
    QSignalSpy changes(m_pages, &PageControl::currentChanged);
    bar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), bar());
    QTest::keyClick(bar(), Qt::Key_Left);
    QCOMPARE(m_pages->currentIndex(), 0);
    QCOMPARE(changes.count(), 0);
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(bar(), Qt::Key_Right);
    QCOMPARE(m_pages->currentIndex(), 7);
    QCOMPARE(changes.count(), 7);
    QCOMPARE(changes.last().at(0).toInt(), 7);
    QTest::keyClick(bar(), Qt::Key_Left);
    QCOMPARE(m_pages->currentIndex(), 6);
    QCOMPARE(bar()->focusPolicy(), Qt::TabFocus);
}

void TestPageControl::aClickChoosesTheTabUnderIt()
{
    showAt(430);
    QCOMPARE(bar()->rowCount(), 2);
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(6).center());
    QCOMPARE(m_pages->currentIndex(), 6);
    QTest::mouseClick(bar(), Qt::RightButton, {}, bar()->tabRect(1).center());
    QCOMPARE(m_pages->currentIndex(), 6);
    // The click does not take the focus from the sheet's field.
    m_fields[6]->setFocus();
    QTest::mouseClick(bar(), Qt::LeftButton, {}, bar()->tabRect(2).center());
    QCOMPARE(m_pages->currentIndex(), 2);
    QVERIFY(!bar()->hasFocus());
}

void TestPageControl::tabsAreAccessiblePageTabs()
{
    showAt(676);
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(bar());
    QVERIFY(tabs);
    QCOMPARE(tabs->role(), QAccessible::PageTabList);
    QCOMPARE(tabs->text(QAccessible::Name), QStringLiteral("タブ"));
    QCOMPARE(tabs->childCount(), 8);
    for (int i = 0; i < 8; ++i) {
        QAccessibleInterface *tab = tabs->child(i);
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), Captions[i]);
        QCOMPARE(tab->parent(), tabs);
        QCOMPARE(tabs->indexOfChild(tab), i);
        QCOMPARE(tab->state().selected, i == 0);
        QCOMPARE(tab->rect().size(), bar()->tabRect(i).size());
    }
    QAccessibleInterface *last = tabs->child(7);
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_pages->currentIndex(), 7);
    QVERIFY(last->state().selected);
    QVERIFY(!tabs->child(0)->state().selected);
    const QPoint centre = bar()->mapToGlobal(bar()->tabRect(3).center());
    QCOMPARE(tabs->childAt(centre.x(), centre.y()), tabs->child(3));
}

QTEST_MAIN(TestPageControl)
#include "tst_pagecontrol.moc"
