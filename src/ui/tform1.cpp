#include "ui/tform1.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "help/aboutcommands.h"
#include "rename/dialogs.h"
#include "model/direntries.h"
#include "model/encoding.h"
#include "rename/execution.h"
#include "model/folderlisting.h"
#include "model/largearrays.h"
#include "ui/helpwindow.h"
#include "ui/pagecontrol.h"
#include "model/namerules.h"
#include "edits/nametools.h"
#include "ui/renamegrid.h"
#include "ui/renamelistmodel.h"
#include "edits/searchfilter.h"
#include "ui/screentext.h"
#include "ui/shelltreeview.h"
#include "rename/systemdisk.h"
#include "model/systemfiletimereader.h"
#include "ui/treesplitter.h"
#include "ui/tsanumedit.h"

namespace velmaro {
namespace {

// Shows the busy cursor while a folder is read.
class BusyCursor {
public:
    // Override cursors form a stack, so each push needs exactly one pop. Tying the pop to the
    // destructor keeps the pair intact on an early exit, and a copy would pop twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

QFont windowFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("sans-serif") });
    font.setPixelSize(12);
    return font;
}

// A control at its designed place: a size of -1 lets it size itself.
template <typename W>
W *place(QWidget *parent, const char *name, const QString &accessible, int x, int y, int w = -1,
    int h = -1)
{
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    if (w < 0) {
        widget->move(x, y);
        widget->adjustSize();
    } else {
        widget->setGeometry(x, y, w, h);
    }
    return widget;
}

// A control with a caption: its caption is also its accessible name.
template <typename W>
W *placeText(
    QWidget *parent, const char *name, const QString &text, int x, int y, int w = -1, int h = -1)
{
    QString accessible = text.trimmed();
    accessible.remove(QLatin1Char('&'));
    W *widget = place<W>(parent, name, accessible, x, y, w, h);
    widget->setText(text);
    if (w < 0)
        widget->adjustSize();
    return widget;
}

QWidget *newSheet(PageControl *tabs, const char *name, const QString &caption)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QString::fromLatin1(name));
    sheet->setAccessibleName(caption);
    tabs->addTab(sheet, caption);
    return sheet;
}

} // namespace

// Turns the text into the bytes used for file names on disk. An empty string stays empty, so it
// still leads to the home folder.
TForm1::TForm1(Dialogs &dialogs, const QString &startFolder, QWidget *parent)
    : TForm1(dialogs, QFile::encodeName(startFolder).toStdString(), parent)
{
}

TForm1::TForm1(Dialogs &dialogs, const std::string &startFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_dialogs(dialogs)
    , m_journal(std::make_unique<UndoJournal>())
    , m_disk(std::make_unique<SystemDisk>())
    , m_showHelp([this](const std::string &path) { return showHelpWindow(path); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmaro"));
    setWindowIcon(QIcon(QStringLiteral(":/velmaro/velmaro.svg")));
    setAccessibleName(QStringLiteral("Velmaro"));
    setFont(windowFont());

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *splitter = new TreeSplitter(central);
    splitter->setMinimumTreeWidth(30);
    Splitter1 = splitter;
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setAccessibleName(QStringLiteral("境界"));
    Splitter1->setHandleWidth(3);
    // A rubber band while dragging; the tree closes below its minimum width.
    Splitter1->setOpaqueResize(false);
    Splitter1->setChildrenCollapsible(true);

    ShellTreeView1 = new ShellTreeView(Splitter1);
    ShellTreeView1->setMinimumWidth(30);
    MoStg = new RenameGrid(Splitter1);
    m_model = new RenameListModel(m_list, this);
    MoStg->setRenameModel(m_model);
    Splitter1->addWidget(ShellTreeView1);
    Splitter1->addWidget(MoStg);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({ 177, 496 });
    Splitter1->setCollapsible(1, false);
    layout->addWidget(Splitter1, 1);

    pc1 = new PageControl(central);
    pc1->setObjectName(QStringLiteral("pc1"));
    pc1->setAccessibleName(QStringLiteral("ツール"));
    pc1->setOneRowHeight(108);
    layout->addWidget(pc1);

    pnlBottom = new QWidget(central);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAccessibleName(QStringLiteral("操作"));
    pnlBottom->setFixedHeight(41);
    layout->addWidget(pnlBottom);
    setCentralWidget(central);

    buildMenus();
    buildTabs();
    buildBottomStrip();
    setTabOrders();
    wireEvents();

    resize(676, 486 + menuBar()->sizeHint().height());

    // The window previews every key press, whichever control has the focus.
    qApp->installEventFilter(this);

    // The folder's listing gives the tree its sub-folders: the folder is
    // read once, however many files it holds.
    constexpr auto later = ShellTreeView::Expand::Later;
    if (startFolder.empty() || !ShellTreeView1->selectFolder(startFolder, later))
        ShellTreeView1->selectFolder(QFile::encodeName(QDir::homePath()).toStdString(), later);
    FormCreate();
    ShellTreeView1->expandSelected();
    MoStg->setFocus();
}

TForm1::~TForm1()
{
    // Done first, so that no key press is previewed by a window that is already partly destroyed.
    qApp->removeEventFilter(this);
    // The widgets outlive the members they show unless they go first: an
    // editor that lost its focus while the window closes would write into a
    // list that is gone.
    MoStg->closeOpenEditor();
    // takeCentralWidget() hands ownership to the caller, so the delete is needed. It takes the
    // tree, the grid, the tabs and the strip along while m_list still exists.
    delete takeCentralWidget();
}

void TForm1::buildMenus()
{
    Main = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    Main->setObjectName(QStringLiteral("Main"));
    Exit1 = Main->addAction(QStringLiteral("終了(&X)"));
    Exit1->setObjectName(QStringLiteral("Exit1"));

    help = menuBar()->addMenu(QStringLiteral("ヘルプ(&P)"));
    help->setObjectName(QStringLiteral("help"));
    version = help->addAction(QStringLiteral("バージョン情報(&V)"));
    version->setObjectName(QStringLiteral("version"));
    LookHelp = help->addAction(QStringLiteral("ヘルプを見る(&H)"));
    LookHelp->setObjectName(QStringLiteral("LookHelp"));
    menuBar()->setAccessibleName(QStringLiteral("メニュー"));

    // Owned by the window and not by the grid, so it is still there when the destructor deletes
    // the grid that refers to it.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->setAccessibleName(QStringLiteral("一覧のメニュー"));
    N3 = PopupMenu->addAction(QStringLiteral("コピー(&C)"));
    N3->setObjectName(QStringLiteral("N3"));
    N1 = PopupMenu->addAction(QStringLiteral("全てチェック"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = PopupMenu->addAction(QStringLiteral("全てチェックを外す"));
    N2->setObjectName(QStringLiteral("N2"));
    // Needs the grid, so buildMenus() can run only after the splitter has been filled.
    MoStg->setPopupMenu(PopupMenu);
}

void TForm1::buildTabs()
{
    ts1 = newSheet(pc1, "ts1", QStringLiteral("追加"));
    rb1 = place<QRadioButton>(ts1, "rb1", QStringLiteral("位置を指定して追加"), 8, 8, 17, 17);
    rb1->setChecked(true);
    edt1from = place<TSaNumEdit>(ts1, "edt1from", QStringLiteral("追加する位置"), 32, 8, 33, 20);
    edt1from->setText(QStringLiteral("1"));
    edt1from->setAttribute(Qt::WA_InputMethodEnabled, false);
    placeText<QLabel>(ts1, "Label4", QStringLiteral("文字目に"), 72, 12);
    edt1Insert
        = place<QLineEdit>(ts1, "edt1Insert", QStringLiteral("追加する文字"), 160, 10, 233, 20);
    placeText<QLabel>(ts1, "Label5", QStringLiteral("を追加する"), 400, 16);
    rb2 = placeText<QRadioButton>(ts1, "rb2", QStringLiteral("　最後尾に"), 8, 32, 81, 17);
    btnPrev1 = placeText<QPushButton>(ts1, "btnPrev1", QStringLiteral("追加"), 583, 53, 75, 25);
    btnPrev1->setToolTip(QStringLiteral("ファイル名を追加します、まだ実際には変更されません"));

    ts2 = newSheet(pc1, "ts2", QStringLiteral("削除"));
    rbForward
        = place<QRadioButton>(ts2, "rbForward", QStringLiteral("位置を指定して削除"), 8, 8, 17, 17);
    rbForward->setChecked(true);
    edt2from
        = place<TSaNumEdit>(ts2, "edt2from", QStringLiteral("削除を始める位置"), 32, 8, 33, 20);
    edt2from->setText(QStringLiteral("1"));
    placeText<QLabel>(ts2, "Label1", QStringLiteral("文字目から"), 72, 12);
    edt2to = place<TSaNumEdit>(ts2, "edt2to", QStringLiteral("削除する文字数"), 168, 8, 33, 20);
    edt2to->setText(QStringLiteral("1"));
    placeText<QLabel>(ts2, "Label2", QStringLiteral("文字削除する"), 208, 12);
    cb2 = placeText<QCheckBox>(ts2, "cb2", QStringLiteral("拡張子は削除しない"), 320, 8, 137, 17);
    cb2->setChecked(true);
    rbBack = placeText<QRadioButton>(ts2, "rbBack", QStringLiteral("　後ろから"), 8, 32, 113, 17);
    btnPrev2 = placeText<QPushButton>(ts2, "btnPrev2", QStringLiteral("削除"), 584, 53, 75, 25);
    btnPrev2->setToolTip(QStringLiteral("ファイル名を削除します、まだ実際には変更されません"));

    ts3 = newSheet(pc1, "ts3", QStringLiteral("前後入替"));
    edtInput3 = place<QLineEdit>(ts3, "edtInput3", QStringLiteral("区切りの文字"), 16, 10, 169, 20);
    placeText<QLabel>(ts3, "Label8", QStringLiteral("の前後を入替える"), 200, 16);
    cb3 = placeText<QCheckBox>(
        ts3, "cb3", QStringLiteral("拡張子は入替えに含まない"), 16, 40, 161, 17);
    cb3->setChecked(true);
    btnPrev3 = placeText<QPushButton>(ts3, "btnPrev3", QStringLiteral("入替え"), 584, 53, 75, 25);

    ts4 = newSheet(pc1, "ts4", QStringLiteral("置換"));
    edtOld = place<QLineEdit>(ts4, "edtOld", QStringLiteral("置換前の文字"), 16, 10, 137, 20);
    placeText<QLabel>(ts4, "Label6", QStringLiteral("を"), 160, 18);
    edtNew = place<QLineEdit>(ts4, "edtNew", QStringLiteral("置換後の文字"), 16, 34, 137, 20);
    placeText<QLabel>(ts4, "Label7", QStringLiteral("に置換える"), 160, 42);
    cbFirstorAll = placeText<QCheckBox>(
        ts4, "cbFirstorAll", QStringLiteral("全て置換える"), 248, 14, 97, 17);
    cbFirstorAll->setChecked(true);
    btnPrev4 = placeText<QPushButton>(ts4, "btnPrev4", QStringLiteral("置換え"), 584, 53, 75, 25);

    ts5 = newSheet(pc1, "ts5", QStringLiteral("全角/半角"));
    rb1Byte = placeText<QRadioButton>(
        ts5, "rb1Byte", QStringLiteral(" 全角を半角にする"), 8, 8, 113, 17);
    rb1Byte->setChecked(true);
    rb2Byte = placeText<QRadioButton>(
        ts5, "rb2Byte", QStringLiteral(" 半角を全角にする"), 8, 32, 113, 17);
    cb5 = placeText<QCheckBox>(
        ts5, "cb5", QStringLiteral("拡張子は変換に含まない"), 168, 8, 169, 17);
    cb5->setChecked(true);
    btnPrev5 = placeText<QPushButton>(ts5, "btnPrev5", QStringLiteral("変換"), 584, 53, 75, 25);

    ts6 = newSheet(pc1, "ts6", QStringLiteral("大文字/小文字"));
    rbSmall = placeText<QRadioButton>(
        ts6, "rbSmall", QStringLiteral(" 大文字を小文字にする"), 8, 8, 137, 17);
    rbSmall->setChecked(true);
    rbBig = placeText<QRadioButton>(
        ts6, "rbBig", QStringLiteral(" 小文字を大文字にする"), 8, 32, 137, 17);
    btnPrev6 = placeText<QPushButton>(ts6, "btnPrev6", QStringLiteral("変換"), 584, 53, 75, 25);

    ts7 = newSheet(pc1, "ts7", QStringLiteral("検索"));
    edtFind = place<QLineEdit>(ts7, "edtFind", QStringLiteral("検索する文字"), 16, 8, 145, 20);
    rbInclude
        = placeText<QRadioButton>(ts7, "rbInclude", QStringLiteral("を含む"), 176, 8, 113, 17);
    rbInclude->setChecked(true);
    rbExcept
        = placeText<QRadioButton>(ts7, "rbExcept", QStringLiteral("を含まない"), 176, 32, 113, 17);
    chbBS = placeText<QCheckBox>(
        ts7, "chbBS", QStringLiteral("大文字/小文字を区別しない"), 344, 8, 169, 17);
    chbBS->setChecked(true);
    btnPrev7 = placeText<QPushButton>(ts7, "btnPrev7", QStringLiteral("検索"), 584, 53, 75, 25);

    ts8 = newSheet(pc1, "ts8", QStringLiteral("連番"));
    rb8Pos = place<QRadioButton>(
        ts8, "rb8Pos", QStringLiteral("位置を指定して番号を付ける"), 8, 8, 17, 17);
    rb8Pos->setChecked(true);
    edt8from
        = place<TSaNumEdit>(ts8, "edt8from", QStringLiteral("番号を付ける位置"), 32, 8, 33, 20);
    edt8from->setText(QStringLiteral("1"));
    edt8from->setAttribute(Qt::WA_InputMethodEnabled, false);
    placeText<QLabel>(ts8, "Label9", QStringLiteral("文字目に"), 72, 12);
    rb8End = placeText<QRadioButton>(ts8, "rb8End", QStringLiteral("　最後尾に"), 8, 32, 81, 17);
    rb8Name = placeText<QRadioButton>(
        ts8, "rb8Name", QStringLiteral("　ファイル名を番号にする"), 8, 56, 161, 17);
    cb8 = placeText<QCheckBox>(ts8, "cb8", QStringLiteral("拡張子は変更しない"), 176, 56, 137, 17);
    cb8->setChecked(true);
    cb8->setEnabled(false);
    auto *places = new QButtonGroup(ts8);
    for (QRadioButton *button : { rb8Pos, rb8End, rb8Name })
        places->addButton(button);
    placeText<QLabel>(ts8, "Label10", QStringLiteral("開始番号"), 232, 12);
    edt8Start = place<TSaNumEdit>(ts8, "edt8Start", QStringLiteral("開始番号"), 288, 8, 57, 20);
    edt8Start->setIntegerLength(6);
    placeText<QLabel>(ts8, "Label11", QStringLiteral("増分"), 360, 12);
    edt8Step = place<TSaNumEdit>(ts8, "edt8Step", QStringLiteral("増分"), 392, 8, 41, 20);
    edt8Step->setIntegerLength(4);
    edt8Step->setMinimum(1);
    placeText<QLabel>(ts8, "Label12", QStringLiteral("桁数"), 448, 12);
    edt8Digits = place<TSaNumEdit>(ts8, "edt8Digits", QStringLiteral("桁数"), 480, 8, 25, 20);
    edt8Digits->setIntegerLength(1);
    edt8Digits->setMinimum(1);
    for (TSaNumEdit *field : { edt8Start, edt8Step, edt8Digits })
        field->setAttribute(Qt::WA_InputMethodEnabled, false);
    edt8Start->setText(QStringLiteral("1"));
    edt8Step->setText(QStringLiteral("1"));
    edt8Digits->setText(QStringLiteral("3"));
    placeText<QLabel>(ts8, "Label13", QStringLiteral("順番"), 232, 34);
    rb8List = placeText<QRadioButton>(ts8, "rb8List", QStringLiteral("一覧の順"), 288, 32, 81, 17);
    rb8List->setChecked(true);
    rb8Time
        = placeText<QRadioButton>(ts8, "rb8Time", QStringLiteral("更新日時の順"), 376, 32, 105, 17);
    auto *orders = new QButtonGroup(ts8);
    for (QRadioButton *button : { rb8List, rb8Time })
        orders->addButton(button);
    btnPrev8 = placeText<QPushButton>(ts8, "btnPrev8", QStringLiteral("連番"), 584, 53, 75, 25);
}

void TForm1::buildBottomStrip()
{
    cbAll
        = placeText<QCheckBox>(pnlBottom, "cbAll", QStringLiteral("全てチェック"), 181, 8, 89, 17);
    cbAll->setChecked(true);
    cbAll->setFocusPolicy(Qt::ClickFocus);
    btnExec = placeText<QPushButton>(pnlBottom, "btnExec", QStringLiteral("実行"), 351, 8, 74, 25);
    btnExec->setToolTip(QStringLiteral("変更をファイルに反映させます"));
    btnCancel = placeText<QPushButton>(
        pnlBottom, "btnCancel", QStringLiteral("キャンセル"), 431, 8, 74, 25);
    btnCancel->setToolTip(QStringLiteral("更新後ファイル名を消去します"));
    btnBkup
        = placeText<QPushButton>(pnlBottom, "btnBkup", QStringLiteral("元に戻す"), 508, 8, 75, 25);
    btnBkup->setToolTip(QStringLiteral("一つ前の変更を元に戻します"));
    btnClose
        = placeText<QPushButton>(pnlBottom, "btnClose", QStringLiteral("終了"), 588, 8, 75, 25);
    btnClose->setToolTip(QStringLiteral("プログラムを終了します"));
    for (QPushButton *button : { btnExec, btnCancel, btnBkup, btnClose })
        button->setAutoDefault(false);
}

void TForm1::setTabOrders()
{
    const QList<QWidget *> order = {
        MoStg,
        pc1,
        rb1,
        rb2,
        edt1from,
        edt1Insert,
        btnPrev1,
        rbForward,
        rbBack,
        edt2from,
        edt2to,
        btnPrev2,
        cb2,
        edtInput3,
        cb3,
        btnPrev3,
        edtOld,
        edtNew,
        cbFirstorAll,
        btnPrev4,
        rb1Byte,
        rb2Byte,
        btnPrev5,
        cb5,
        rbSmall,
        rbBig,
        btnPrev6,
        edtFind,
        rbInclude,
        rbExcept,
        btnPrev7,
        chbBS,
        rb8Pos,
        rb8End,
        rb8Name,
        edt8from,
        cb8,
        edt8Start,
        edt8Step,
        edt8Digits,
        rb8List,
        rb8Time,
        btnPrev8,
        btnExec,
        btnCancel,
        btnBkup,
        btnClose,
        ShellTreeView1,
    };
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TForm1::wireEvents()
{
    connect(ShellTreeView1, &ShellTreeView::delayedChange, this, &TForm1::ShellTreeView1Change);
    // A box or the progress blocks the mouse, the keys and the window's close
    // box, but not accessibility actions nor programmatic clicks: while an
    // execution or an undo runs, the commands that change the list or the
    // journal do nothing, and neither does 終了, which would drop the journal
    // and leave the run to go on without its boxes.
    const auto unlessBusy = [this](void (TForm1::*handler)()) {
        return [this, handler] {
            if (!m_busy)
                (this->*handler)();
        };
    };
    connect(btnPrev1, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev1Click));
    connect(btnPrev2, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev2Click));
    connect(btnPrev3, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev3Click));
    connect(btnPrev4, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev4Click));
    connect(btnPrev5, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev5Click));
    connect(btnPrev6, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev6Click));
    connect(btnPrev7, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev7Click));
    connect(btnPrev8, &QPushButton::clicked, this, unlessBusy(&TForm1::btnPrev8Click));
    // The extension box belongs to the number that takes the name's place.
    connect(rb8Name, &QRadioButton::toggled, cb8, &QCheckBox::setEnabled);
    connect(btnExec, &QPushButton::clicked, this, unlessBusy(&TForm1::btnExecClick));
    connect(btnCancel, &QPushButton::clicked, this, unlessBusy(&TForm1::btnCancelClick));
    connect(btnBkup, &QPushButton::clicked, this, unlessBusy(&TForm1::btnBkupClick));
    // Fires on every change of state, by the user or by a handler, and not
    // when the state is set to what it already is.
    connect(cbAll, &QCheckBox::toggled, this, &TForm1::cbAllClick);
    connect(btnClose, &QPushButton::clicked, this, unlessBusy(&TForm1::Exit1Click));
    connect(Exit1, &QAction::triggered, this, unlessBusy(&TForm1::Exit1Click));
    connect(version, &QAction::triggered, this, &TForm1::versionClick);
    connect(LookHelp, &QAction::triggered, this, &TForm1::LookHelpClick);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N1, &QAction::triggered, this, unlessBusy(&TForm1::N1Click));
    connect(N2, &QAction::triggered, this, unlessBusy(&TForm1::N2Click));
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses also pass through objects that are not widgets, such as the native window. The
    // type test keeps them out and makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A key press reaches the focus widget first and then, when ignored,
        // its parents; preview it once, at the focus widget.
        QWidget *focus = QApplication::focusWidget();
        auto *widget = static_cast<QWidget *>(watched);
        // Without a focus widget the window itself receives the key, so it then counts as the
        // first receiver.
        const bool first = focus ? widget == focus : widget == this;
        // Keys typed in another top-level window, or while a modal box is open, are not for this
        // window.
        if (first && widget->window() == this && QApplication::activeModalWidget() == nullptr)
            FormKeyDown(static_cast<QKeyEvent *>(event)->key());
    }
    // The preview does not consume the key; the focused control still gets it.
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormKeyDown(int key)
{
    // The help command may open a box, and a box must not open while the key
    // is still on its way: its own event loop would let the focus move and
    // the focused editor close under the key. It runs once the key is done.
    if (key == Qt::Key_F1)
        QMetaObject::invokeMethod(this, &TForm1::LookHelpClick, Qt::QueuedConnection);
}

void TForm1::setDisk(std::unique_ptr<Disk> disk)
{
    m_disk = std::move(disk);
}

void TForm1::FormCreate()
{
    LoadFileList();
    pc1->setCurrentWidget(ts1);
}

bool TForm1::loadFolder(Load load)
{
    const QModelIndex current = MoStg->currentIndex();
    const int column = current.isValid() ? current.column() : int(RenameList::ColCheck);
    MoStg->closeOpenEditor();
    m_model->beginListReset();
    bool any = false;
    auto rows = RenameListModel::Rows::New;
    {
        BusyCursor busy;
        m_listedPath = ShellTreeView1->selectedPathBytes();
        const std::string &path = m_listedPath;
        // As many rows as the folder had files, in order: the filter keeps
        // the order of the rows it keeps, and leaves one blank row when it
        // keeps none.
        const bool wholeFolder = m_listedFiles == 0
            ? m_list.rowCount() == 2 && m_list.cell(RenameList::ColName, 1).empty()
            : m_list.rowCount() - 1 == static_cast<int>(m_listedFiles)
                && !m_list.cell(RenameList::ColName, 1).empty();
        if (load == Load::MayKeep && wholeFolder && StampVouches(m_listedStamp, StampOf(path))) {
            // The rows are the folder's files, converted and in order, and
            // the marks know its other names: only the edits go.
            m_list.resetToLoaded();
            rows = RenameListModel::Rows::SameFiles;
            any = m_listedFiles != 0;
        } else {
            // The last folder's memory goes first, rows that a run renamed
            // and the marks' plan: the new ones then take its place.
            if (load == Load::AfterRun)
                m_list.load({});
            m_model->setFolderNames({}, false, {});
            std::vector<std::string> unlisted;
            std::vector<std::string> folders;
            bool foldsCase = false;
            std::vector<std::string> names = ReadFolderFiles(
                path, &m_listedFolder, &unlisted, &foldsCase, &folders, &m_listedStamp);
            any = !names.empty();
            m_listedFiles = names.size();
            m_model->setFolderNames(unlisted, foldsCase, folders, m_listedStamp);
            ShellTreeView1->offerSubFolders(path, std::move(folders));
            if (m_list.holdsFiles(names)) {
                // The folder holds the listed files: their rows are already
                // converted and in order, and only their edits go.
                m_list.resetToLoaded();
            } else {
                // The old rows go before the names are converted: the new
                // ones then take their memory instead of adding to it.
                m_list.load({});
                LoadFolderFiles(m_list, std::move(names));
            }
        }
    }
    // What the listing and the last rows held is free now, a million small
    // blocks amid the heap: back to the system before the marks' arrays
    // take memory of their own.
    ReturnFreedMemory();
    m_model->endListReset(rows);
    MoStg->selectionModel()->setCurrentIndex(
        m_model->index(0, column), QItemSelectionModel::ClearAndSelect);
    if (!any)
        return false;
    cbAll->setChecked(true);
    return true;
}

void TForm1::ShellTreeView1Change()
{
    if (m_busy) {
        m_changeDeferred = true;
        return;
    }
    // The tree's first change at start selects the folder that the window
    // has just listed: unchanged, it is not read again.
    if (loadFolder(Load::MayKeep))
        return;
    cbAll->setChecked(false);
    listReset([this] {
        m_list.setRowCount(2);
        m_list.clearRow(1);
        m_list.setCell(RenameList::ColCheck, 1, "0");
    });
}

void TForm1::listReset(const std::function<void()> &change)
{
    const QModelIndex current = MoStg->currentIndex();
    MoStg->closeOpenEditor();
    m_model->beginListReset();
    change();
    m_model->endListReset();
    if (current.isValid()) {
        const int row = std::min(current.row(), m_model->rowCount() - 1);
        MoStg->selectionModel()->setCurrentIndex(
            m_model->index(row, current.column()), QItemSelectionModel::ClearAndSelect);
    }
}

void TForm1::newNamesChanged()
{
    // Announces a single column instead of a reset, so the current cell and the selection survive
    // a tool.
    m_model->columnChanged(RenameList::ColNewName);
}

// Must run while m_busy is still false; otherwise ShellTreeView1Change() would just put the change
// off again.
void TForm1::flushPendingChange()
{
    if (ShellTreeView1->changePending()) {
        // Cancelled first, so that the same change does not arrive a second time later.
        ShellTreeView1->cancelPendingChange();
        ShellTreeView1Change();
    }
}

// Deliberately works during a run too: btnExecClick() and btnBkupClick() call LoadFileList() while
// m_busy is still set, and the marks must follow the box then.
void TForm1::cbAllClick()
{
    m_list.setAllChecks(cbAll->isChecked() ? "1" : "0");
    m_model->columnChanged(RenameList::ColCheck);
}

void TForm1::N1Click()
{
    // Written directly, because setting cbAll sends no signal when it is already checked, and rows
    // unchecked by hand would stay so. When the box does change, cbAllClick() just writes the same
    // value again.
    m_list.setAllChecks("1");
    m_model->columnChanged(RenameList::ColCheck);
    cbAll->setChecked(true);
}

void TForm1::N2Click()
{
    // Direct for the same reason: cbAll may already be clear while single rows are checked.
    m_list.setAllChecks("0");
    m_model->columnChanged(RenameList::ColCheck);
    cbAll->setChecked(false);
}

void TForm1::N3Click()
{
    const QModelIndex current = MoStg->currentIndex();
    // The model counts from 0 and the list's file rows from 1, so row 4 in the grid is list row 5.
    // Without a current cell the check mark of the first file is copied.
    const int row = current.isValid() ? current.row() + 1 : 1;
    const int col = current.isValid() ? RenameListModel::listColumn(current.column())
                                      : int(RenameList::ColCheck);
    // The cells hold CP932 bytes, while the clipboard takes Unicode text.
    QGuiApplication::clipboard()->setText(FromCp932(m_list.cell(col, row)));
}

void TForm1::btnCancelClick()
{
    // Reads the folder again instead of just clearing the new names, so files added or removed in
    // the meantime show up as well.
    LoadFileList();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::refuseText(QLineEdit *field)
{
    // The message is stored as CP932, but Dialogs expects UTF-8.
    m_dialogs.show(MessageKind::Warning, Cp932ToUtf8Lossy(InvalidCharsMessage));
    // Comes after the message, since closing a box returns the focus to the control that had it
    // before.
    field->setFocus();
}

void TForm1::btnPrev1Click()
{
    // Ends a cell edit before the tool works on the names, so that the editor cannot write over
    // the tool's result later. The other name tools start in the same way.
    MoStg->closeOpenEditor();
    InsertOptions options;
    // The button for adding at the end means the end of the name before its extension. The
    // position is passed along in both cases.
    options.beforeExtension = rb2->isChecked();
    options.position = edt1from->value();
    // Converted because the list's names are CP932 too.
    options.text = ToCp932(edt1Insert->text());
    if (InsertText(m_list, options) == EditStatus::InvalidText)
        return refuseText(edt1Insert);
    newNamesChanged();
}

void TForm1::btnPrev2Click()
{
    MoStg->closeOpenEditor();
    DeleteOptions options;
    options.fromBack = rbBack->isChecked();
    options.start = edt2from->value();
    options.count = edt2to->value();
    options.keepExtension = cb2->isChecked();
    DeleteText(m_list, options);
    newNamesChanged();
}

void TForm1::btnPrev3Click()
{
    MoStg->closeOpenEditor();
    SwapOptions options;
    options.delimiter = ToCp932(edtInput3->text());
    options.keepExtension = cb3->isChecked();
    SwapAroundDelimiter(m_list, options);
    newNamesChanged();
}

void TForm1::btnPrev4Click()
{
    MoStg->closeOpenEditor();
    ReplaceOptions options;
    options.oldText = ToCp932(edtOld->text());
    options.newText = ToCp932(edtNew->text());
    options.replaceAll = cbFirstorAll->isChecked();
    // The focus goes to edtNew because the new text is the one that ends up in file names; the old
    // text is only searched for.
    if (ReplaceText(m_list, options) == EditStatus::InvalidText)
        return refuseText(edtNew);
    newNamesChanged();
}

void TForm1::btnPrev5Click()
{
    MoStg->closeOpenEditor();
    WidthOptions options;
    options.direction
        = rb1Byte->isChecked() ? WidthDirection::ToHalfWidth : WidthDirection::ToFullWidth;
    options.keepExtension = cb5->isChecked();
    ConvertWidth(m_list, options);
    newNamesChanged();
}

void TForm1::btnPrev6Click()
{
    MoStg->closeOpenEditor();
    ConvertCase(m_list, rbSmall->isChecked() ? CaseDirection::ToLower : CaseDirection::ToUpper);
    newNamesChanged();
}

void TForm1::btnPrev7Click()
{
    FilterOptions options;
    options.text = ToCp932(edtFind->text());
    options.include = rbInclude->isChecked();
    options.ignoreCase = chbBS->isChecked();
    listReset([&] { FilterRows(m_list, options); });
    // The filter leaves every row checked; cbAll records that decision.
    cbAll->setChecked(true);
}

void TForm1::btnPrev8Click()
{
    MoStg->closeOpenEditor();
    NumberOptions options;
    options.place = rb8Name->isChecked() ? NumberPlace::WholeName
        : rb8End->isChecked()            ? NumberPlace::BeforeExtension
                                         : NumberPlace::AtPosition;
    options.position = edt8from->value();
    options.keepExtension = cb8->isChecked();
    options.start = static_cast<std::uint32_t>(edt8Start->value());
    options.step = static_cast<std::uint32_t>(edt8Step->value());
    options.digits = edt8Digits->value();
    if (rb8List->isChecked()) {
        NumberRows(m_list, options);
    } else {
        // The times of the listed files, read now, in the folder they were
        // listed from.
        options.order = NumberOrder::ModifiedTime;
        BusyCursor busy;
        SystemFileTimeReader times(m_listedPath, m_listedFolder);
        NumberRows(m_list, options, &times);
    }
    newNamesChanged();
}
// Marks the window busy while files are renamed: delayed folder changes wait
// and the commands that change the list or the journal do nothing. Renames
// that take longer than about a second show a progress dialog. The run's
// boxes go through the run, which closes the dialog before each of them, so
// that no box is ever covered by it or followed by an empty one at 100 %.
class TForm1::RenameRun final : public Dialogs {
public:
    explicit RenameRun(TForm1 &form)
        : m_form(form)
    {
        m_form.flushPendingChange();
        m_form.MoStg->closeOpenEditor();
        m_form.m_busy = true;
        m_form.cbAll->setEnabled(false);
    }
    ~RenameRun() override
    {
        m_dialog.reset();
        m_form.cbAll->setEnabled(true);
        m_form.m_busy = false;
        if (m_form.m_changeDeferred) {
            m_form.m_changeDeferred = false;
            m_form.ShellTreeView1Change();
        }
    }
    RenameRun(const RenameRun &) = delete;
    RenameRun &operator=(const RenameRun &) = delete;

    bool show(MessageKind kind, const std::string &utf8Text) override
    {
        m_dialog.reset();
        return m_form.m_dialogs.show(kind, utf8Text);
    }

    [[nodiscard]] Progress progress()
    {
        return [this](std::size_t done, std::size_t total) {
            if (done >= total) {
                m_dialog.reset();
                return;
            }
            if (!m_dialog)
                m_dialog = newDialog();
            if (m_dialog->maximum() != static_cast<int>(total))
                m_dialog->setMaximum(static_cast<int>(total));
            m_dialog->setValue(static_cast<int>(done));
        };
    }

private:
    std::unique_ptr<QProgressDialog> newDialog()
    {
        auto dialog = std::make_unique<QProgressDialog>(
            QStringLiteral("ファイル名を変更しています..."), QString(), 0, 0, &m_form);
        dialog->setObjectName(QStringLiteral("RenameProgress"));
        dialog->setWindowTitle(QStringLiteral("Velmaro"));
        dialog->setCancelButton(nullptr);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(1000);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        return dialog;
    }

    TForm1 &m_form;
    std::unique_ptr<QProgressDialog> m_dialog;
};

void TForm1::btnExecClick()
{
    RenameRun run(*this);
    // The marks' plan knows the folder's names: the run plans in it.
    const RunOutcome outcome = Execute(m_list, ShellTreeView1->selectedPathBytes(), m_listedFolder,
        *m_disk, run, *m_journal, run.progress(), &m_model->plan());
    // The checks may have cleared check marks, whatever the outcome; after
    // the renames the reload shows the list anew.
    if (outcome == RunOutcome::Completed)
        loadFolder(Load::AfterRun);
    else
        m_model->columnChanged(RenameList::ColCheck);
}

void TForm1::btnBkupClick()
{
    RenameRun run(*this);
    // The reload after the undo works the marks out anew: their plan serves
    // the undo meanwhile.
    const RunOutcome outcome = Undo(
        m_list, *m_disk, run, *m_journal, run.progress(),
        [this](const std::function<void()> &change) { listReset(change); }, &m_model->plan());
    if (outcome == RunOutcome::Completed)
        loadFolder(Load::AfterRun);
}
void TForm1::versionClick()
{
    ShowVersion(m_dialogs);
}

bool TForm1::showHelpWindow(const std::string &path)
{
    const bool opening = !m_helpWindow;
    if (!ShowHelpWindow(m_helpWindow, path, this))
        return false;
    // A page of the file that turns out damaged when it is asked for gets
    // the warning of a damaged file, once the click that asked is over.
    if (opening)
        connect(
            m_helpWindow.get(), &HelpWindow::pageUnreadable, this,
            [this] { m_dialogs.show(MessageKind::Warning, std::string(HelpUnreadableMessage)); },
            Qt::QueuedConnection);
    return true;
}

void TForm1::LookHelpClick()
{
    // The velmaro:: prefix is required, because inside the class LookHelp is the menu action and
    // hides the function of that name. Without a set folder the call leaves the choice to the
    // function's own default.
    if (m_helpFolder)
        velmaro::LookHelp(m_dialogs, m_showHelp, *m_helpFolder);
    else
        velmaro::LookHelp(m_dialogs, m_showHelp);
}

} // namespace velmaro
