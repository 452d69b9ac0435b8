#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>
#include <QTreeView>

class QUrl;

namespace velmaro {

class FolderReader;
class FolderTreeModel;

/// The folder tree: every folder from "/" down, hidden ones included, no
/// files. Its change signal is delayed: it fires ChangeDelayMs after the
/// selection last changed, once for a burst of changes. A right click opens
/// the folder's menu without touching the selection.
class ShellTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int ChangeDelayMs = 100;

    explicit ShellTreeView(QWidget *parent = nullptr);
    /// A tree from the folder \p top (absolute, bytes as on disk) down that
    /// reads folders through \p reader.
    ShellTreeView(
        std::unique_ptr<FolderReader> reader, const std::string &top, QWidget *parent = nullptr);
    ~ShellTreeView() override;

    /// When selectFolder() expands the folder it selects.
    enum class Expand : std::uint8_t {
        Now,
        /// At expandSelected(): a listing of the folder in between may give
        /// the tree its sub-folders (offerSubFolders()), so that it need not
        /// read the folder itself.
        Later,
    };

    /// Selects, reveals and expands the folder \p path (absolute, bytes as on
    /// disk). False when it is no folder the tree lists.
    bool selectFolder(const std::string &path, Expand when = Expand::Now);
    /// The same for a path given as text.
    bool selectFolder(const QString &path);

    /// The sub-folders \p names (bytes on disk, any order) of the folder
    /// \p path, read with its files: taken while a selectFolder(…,
    /// Expand::Later) of that folder waits for expandSelected().
    void offerSubFolders(const std::string &path, std::vector<std::string> names);

    /// Expands and reveals the selected folder, reading its sub-folders
    /// unless they were offered.
    void expandSelected();

    /// The selected folder's absolute path as bytes on disk; empty with no
    /// selection.
    [[nodiscard]] std::string selectedPathBytes() const;

    /// The selected folder's path for showing; legacy names decode lossily,
    /// so never use it to reach the disk.
    [[nodiscard]] QString selectedPath() const;

    [[nodiscard]] FolderTreeModel *folderModel() const { return m_model; }

    /// How "ファイルマネージャで開く" opens a folder; the desktop's file
    /// manager by default.
    void setFolderOpener(std::function<bool(const QUrl &)> opener)
    {
        m_openFolder = std::move(opener);
    }

    /// True while a delayed change waits for its timer.
    [[nodiscard]] bool changePending() const { return m_changeTimer.isActive(); }

    /// Stops a waiting delayed change; the caller handles it at once instead.
    void cancelPendingChange() { m_changeTimer.stop(); }

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    /// The selection changed, ChangeDelayMs ago and not since.
    void delayedChange();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    /// Scrolls the selected folder into the middle of the view.
    void revealCurrent();

    std::unique_ptr<FolderReader> m_reader;
    FolderTreeModel *m_model;
    std::function<bool(const QUrl &)> m_openFolder;
    QTimer m_changeTimer;
    bool m_expandPending = false; // selectFolder(…, Expand::Later) waits for expandSelected()
    bool m_revealPending = false; // the selection is kept in view until the user acts
};

} // namespace velmaro
