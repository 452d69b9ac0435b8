#pragma once

#include <string>

#include <QTimer>
#include <QTreeView>

class QFileSystemModel;

namespace velmaro {

/// The folder tree: every folder from "/" down, hidden ones included, no
/// files. Its change signal is delayed: it fires ChangeDelayMs after the
/// selection last changed, once for a burst of changes.
class ShellTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int ChangeDelayMs = 100;

    explicit ShellTreeView(QWidget *parent = nullptr);

    /// Selects, reveals and expands the folder \p path. False when it is no
    /// folder.
    bool selectFolder(const QString &path);

    /// The selected folder's absolute path, empty with no selection.
    [[nodiscard]] QString selectedPath() const;

    /// The selected folder's path as bytes on disk.
    [[nodiscard]] std::string selectedPathBytes() const;

    /// True while a delayed change waits for its timer.
    [[nodiscard]] bool changePending() const { return m_changeTimer.isActive(); }

    /// Stops a waiting delayed change; the caller handles it at once instead.
    void cancelPendingChange() { m_changeTimer.stop(); }

Q_SIGNALS:
    /// The selection changed, ChangeDelayMs ago and not since.
    void delayedChange();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    /// Scrolls the selected folder into the middle of the view.
    void revealCurrent();

    QFileSystemModel *m_fsModel;
    QTimer m_changeTimer;
    QTimer m_revealTimer;
    bool m_revealPending = false; // the selection is kept in view until the user acts
};

} // namespace velmaro
