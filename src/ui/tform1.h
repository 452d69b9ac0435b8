#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "model/folderlisting.h"
#include "model/renamelist.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSplitter;

namespace velmaro {

class Dialogs;
class Disk;
class HelpWindow;
class PageControl;
struct UndoJournal;
class RenameGrid;
class RenameListModel;
class ShellTreeView;
class TSaNumEdit;

/// The main window: the folder tree, the rename list, the eight tool tabs and
/// the bottom strip. Each handler reads its controls, calls the core and shows
/// the result; messages go through the Dialogs given at construction.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    /// \p startFolder (absolute or relative to the current directory, bytes
    /// as on disk) is selected in the tree at start; the home folder when it
    /// is empty or no folder.
    TForm1(Dialogs &dialogs, const std::string &startFolder, QWidget *parent = nullptr);
    /// The same with the start folder given as text.
    explicit TForm1(Dialogs &dialogs, const QString &startFolder = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    /// How the help file is shown; the program's help window by default.
    void setHelpViewer(std::function<bool(const std::string &)> viewer)
    {
        m_showHelp = std::move(viewer);
    }
    /// Where help is looked for (with a trailing "/"); the program's folder
    /// by default.
    void setHelpFolder(std::string folder) { m_helpFolder = std::move(folder); }

    /// The disk that "実行" and "元に戻す" rename on; the system's by default.
    void setDisk(std::unique_ptr<Disk> disk);

    [[nodiscard]] const RenameList &renameList() const { return m_list; }

    /// Fills the rename list from the tree's selected folder. True when at
    /// least one file was listed; then cbAll is checked.
    bool LoadFileList() { return loadFolder(Load::Read); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildTabs();
    void buildBottomStrip();
    void wireEvents();
    void setTabOrders();

    enum class Load {
        Read, ///< read the folder; rows that are its files stay
        MayKeep, ///< keep the rows unread while the stamp vouches for them
        AfterRun, ///< read the folder, whose files a run has renamed
    };
    /// LoadFileList: how the rows may come from the last load \p load tells.
    bool loadFolder(Load load);
    void FormCreate();
    void FormKeyDown(int key);
    void ShellTreeView1Change();
    void cbAllClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void btnPrev1Click();
    void btnPrev2Click();
    void btnPrev3Click();
    void btnPrev4Click();
    void btnPrev5Click();
    void btnPrev6Click();
    void btnPrev7Click();
    void btnPrev8Click();
    void btnExecClick();
    void btnCancelClick();
    void btnBkupClick();
    void Exit1Click();
    void versionClick();
    void LookHelpClick();
    /// The program's own help viewer: the help window for \p path, opened
    /// on first use beside this window.
    bool showHelpWindow(const std::string &path);

    /// Runs a delayed folder change that is still waiting, so that the list on
    /// screen is the list of the selected folder.
    void flushPendingChange();
    /// Warns that a tool's text holds a forbidden character and puts the focus
    /// back into \p field.
    void refuseText(QLineEdit *field);
    /// A tool has written the new-name column.
    void newNamesChanged();
    /// The list changed as a whole (filter, row count).
    void listReset(const std::function<void()> &change);

    Dialogs &m_dialogs;
    class RenameRun;

    RenameList m_list;
    FolderId m_listedFolder; // the folder that the list was read from
    std::string m_listedPath; // the path it was read by
    FolderStamp m_listedStamp; // its stamp before it was read
    std::size_t m_listedFiles = 0; // the files it held then
    std::unique_ptr<UndoJournal> m_journal;
    std::unique_ptr<Disk> m_disk;
    RenameListModel *m_model = nullptr;
    std::unique_ptr<HelpWindow> m_helpWindow;
    std::function<bool(const std::string &)> m_showHelp;
    std::optional<std::string> m_helpFolder;
    bool m_busy = false; // an execution or undo is running
    bool m_changeDeferred = false; // a folder change arrived while busy

    // The controls keep their design names as members and object names.
    ShellTreeView *ShellTreeView1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    RenameGrid *MoStg = nullptr;
    PageControl *pc1 = nullptr;
    QWidget *ts1 = nullptr, *ts2 = nullptr, *ts3 = nullptr, *ts4 = nullptr, *ts5 = nullptr,
            *ts6 = nullptr, *ts7 = nullptr, *ts8 = nullptr;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr;
    TSaNumEdit *edt1from = nullptr;
    QLineEdit *edt1Insert = nullptr;
    QPushButton *btnPrev1 = nullptr;
    QRadioButton *rbForward = nullptr, *rbBack = nullptr;
    TSaNumEdit *edt2from = nullptr, *edt2to = nullptr;
    QCheckBox *cb2 = nullptr;
    QPushButton *btnPrev2 = nullptr;
    QLineEdit *edtInput3 = nullptr;
    QCheckBox *cb3 = nullptr;
    QPushButton *btnPrev3 = nullptr;
    QLineEdit *edtOld = nullptr, *edtNew = nullptr;
    QCheckBox *cbFirstorAll = nullptr;
    QPushButton *btnPrev4 = nullptr;
    QRadioButton *rb1Byte = nullptr, *rb2Byte = nullptr;
    QCheckBox *cb5 = nullptr;
    QPushButton *btnPrev5 = nullptr;
    QRadioButton *rbSmall = nullptr, *rbBig = nullptr;
    QPushButton *btnPrev6 = nullptr;
    QLineEdit *edtFind = nullptr;
    QRadioButton *rbInclude = nullptr, *rbExcept = nullptr;
    QCheckBox *chbBS = nullptr;
    QPushButton *btnPrev7 = nullptr;
    QRadioButton *rb8Pos = nullptr, *rb8End = nullptr, *rb8Name = nullptr;
    TSaNumEdit *edt8from = nullptr;
    QCheckBox *cb8 = nullptr;
    TSaNumEdit *edt8Start = nullptr, *edt8Step = nullptr, *edt8Digits = nullptr;
    QRadioButton *rb8List = nullptr, *rb8Time = nullptr;
    QPushButton *btnPrev8 = nullptr;
    QWidget *pnlBottom = nullptr;
    QCheckBox *cbAll = nullptr;
    QPushButton *btnExec = nullptr, *btnCancel = nullptr, *btnBkup = nullptr, *btnClose = nullptr;
    QMenu *Main = nullptr, *help = nullptr, *PopupMenu = nullptr;
    QAction *Exit1 = nullptr, *version = nullptr, *LookHelp = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr;
};

} // namespace velmaro
