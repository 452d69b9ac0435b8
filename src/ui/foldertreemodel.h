#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QIcon>

namespace velmaro {

class FolderReader;

/// The folders of the disk from a top folder ("/") down, one column, read
/// lazily: a folder's
/// sub-folders are read when a view first asks for them (fetchMore), and
/// nothing but directory entries and their kinds is read. Names are kept as
/// the bytes on disk; legacy code page 932 names show decoded.
class FolderTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    /// \p reader must outlive the model. \p top (absolute, bytes as on
    /// disk) is the one folder at the top.
    explicit FolderTreeModel(
        FolderReader &reader, std::string top = "/", QObject *parent = nullptr);
    ~FolderTreeModel() override;

    [[nodiscard]] QModelIndex index(
        int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// The absolute path of the folder at \p index, bytes as on disk; empty
    /// for an invalid index.
    [[nodiscard]] std::string path(const QModelIndex &index) const;

    /// The index of the folder \p path (absolute, bytes as on disk; "." and
    /// ".." are resolved by name), reading the folders on the way from the
    /// top folder. A folder
    /// that is missing from a parent read earlier is looked for once more in
    /// that parent read anew. Invalid when \p path leads to no listed folder.
    [[nodiscard]] QModelIndex indexForPath(const std::string &path);

    /// Takes \p names (bytes on disk, any order) as the sub-folders of the
    /// folder at \p index, read by someone else with the rest of the folder,
    /// when the tree has not read them yet; ignored once it has.
    void adoptSubFolders(const QModelIndex &index, std::vector<std::string> names);

    /// Marks the folder at \p index to be read again when next expanded.
    void markStale(const QModelIndex &index);
    [[nodiscard]] bool isStale(const QModelIndex &index) const;

    /// Reads the sub-folders of the folder at \p index again if they were
    /// read before: vanished ones go (with what was read below them), new
    /// ones come in, the others keep their rows below.
    void refresh(const QModelIndex &index);

private:
    struct Node;

    [[nodiscard]] Node *nodeOf(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex indexOf(const Node *node) const;
    /// Makes nodes for \p names (sorted, bytes on disk) under \p parent.
    void adoptChildren(Node *parent, std::vector<std::string> names, int firstRow);
    /// The sub-folders of the folder at \p parent, read now: \p names, sorted.
    void fill(const QModelIndex &parent, std::vector<std::string> names);

    FolderReader &m_reader;
    std::unique_ptr<Node> m_root; // invisible; its one child is the top folder
    QIcon m_folderIcon;
};

} // namespace velmaro
