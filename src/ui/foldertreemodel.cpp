#include "ui/foldertreemodel.h"

#include <algorithm>
#include <unordered_set>

#include <QFileIconProvider>

#include "model/encoding.h"
#include "model/folderreader.h"
#include "model/paths.h"
#include "ui/screentext.h"

namespace velmaro {
namespace {

} // namespace

struct FolderTreeModel::Node {
    std::string name; // bytes on disk; "/" for the top folder
    QString text;
    Node *parent = nullptr;
    int row = 0;
    bool fetched = false; // the sub-folders have been read
    bool stale = false; // read them again when next expanded
    std::vector<std::unique_ptr<Node>> children;
};

FolderTreeModel::FolderTreeModel(FolderReader &reader, std::string top, QObject *parent)
    : QAbstractItemModel(parent)
    , m_reader(reader)
    , m_root(std::make_unique<Node>())
    , m_folderIcon(QFileIconProvider().icon(QFileIconProvider::Folder))
{
    auto node = std::make_unique<Node>();
    node->text = FromDiskName(top);
    node->name = std::move(top);
    node->parent = m_root.get();
    m_root->children.push_back(std::move(node));
    m_root->fetched = true;
}

// Defined here, where Node is complete, as the unique_ptr to it needs that in order to delete it.
FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::indexOf(const Node *node) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node *>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    // The top folder's parent is the invisible root, which indexOf turns into the invalid index,
    // as Qt expects of a top-level item.
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &parent) const
{
    return parent.column() > 0 ? 0 : 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    // A folder not read yet may have sub-folders; reading it to know would
    // read every folder that shows.
    const Node *node = nodeOf(parent);
    return !node->fetched || !node->children.empty();
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return nodeOf(index)->text;
    case Qt::DecorationRole:
        return m_folderIcon;
    default:
        return {};
    }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("フォルダ");
    return {};
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    // The invalid index has column -1, so it passes the column test and is decided by the root's
    // own flag.
    return parent.column() <= 0 && !nodeOf(parent)->fetched;
}

void FolderTreeModel::fetchMore(const QModelIndex &parent)
{
    if (!nodeOf(parent)->fetched)
        fill(parent, ListSubFolders(m_reader, path(parent)));
}

void FolderTreeModel::adoptSubFolders(const QModelIndex &index, std::vector<std::string> names)
{
    if (index.isValid() && !nodeOf(index)->fetched)
        fill(index, SortSubFolders(std::move(names)));
}

void FolderTreeModel::fill(const QModelIndex &parent, std::vector<std::string> names)
{
    Node *node = nodeOf(parent);
    node->fetched = true;
    adoptChildren(node, std::move(names), 0);
    // A folder without sub-folders loses its expand mark.
    if (node->children.empty() && parent.isValid())
        Q_EMIT dataChanged(parent, parent);
}

void FolderTreeModel::adoptChildren(Node *parent, std::vector<std::string> names, int firstRow)
{
    if (names.empty())
        return;
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.reserve(names.size());
    for (std::string &name : names) {
        auto node = std::make_unique<Node>();
        node->text = FromDiskName(name);
        node->name = std::move(name);
        node->parent = parent;
        nodes.push_back(std::move(node));
    }
    auto &children = parent->children;
    beginInsertRows(indexOf(parent), firstRow, firstRow + static_cast<int>(nodes.size()) - 1);
    children.insert(children.begin() + firstRow, std::make_move_iterator(nodes.begin()),
        std::make_move_iterator(nodes.end()));
    for (std::size_t row = static_cast<std::size_t>(firstRow); row < children.size(); ++row)
        children[row]->row = static_cast<int>(row);
    endInsertRows();
}

std::string FolderTreeModel::path(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    // Collected from the folder upwards and joined in reverse. For b in a under "/", the chain is
    // b, a, "/", and the result starts as "/" and takes on a, then b. A valid index puts at least
    // one node in it, so back() exists.
    std::vector<const Node *> chain;
    for (const Node *node = nodeOf(index); node != m_root.get(); node = node->parent)
        chain.push_back(node);
    std::string result = chain.back()->name;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        result = JoinPath(result, (*it)->name);
    return result;
}

QModelIndex FolderTreeModel::indexForPath(const std::string &path)
{
    const Node *top = m_root->children.front().get();
    if (path.empty() || path.front() != '/')
        return {};
    const std::vector<std::string_view> topNames = PathNames(top->name);
    const std::vector<std::string_view> names = PathNames(path);
    if (names.size() < topNames.size()
        || !std::equal(topNames.begin(), topNames.end(), names.begin()))
        return {};

    QModelIndex current = indexOf(top);
    for (auto it = names.begin() + static_cast<std::ptrdiff_t>(topNames.size()); it != names.end();
         ++it) {
        const std::string_view name = *it;
        const auto find = [&]() -> QModelIndex {
            for (const auto &child : nodeOf(current)->children)
                if (child->name == name)
                    return indexOf(child.get());
            return {};
        };
        if (canFetchMore(current))
            fetchMore(current);
        QModelIndex next = find();
        if (!next.isValid()) {
            refresh(current);
            next = find();
        }
        if (!next.isValid())
            return {};
        current = next;
    }
    return current;
}

void FolderTreeModel::markStale(const QModelIndex &index)
{
    // Only a flag: the rows stay as they are until refresh reads the folder again and clears it.
    if (index.isValid())
        nodeOf(index)->stale = true;
}

bool FolderTreeModel::isStale(const QModelIndex &index) const
{
    return index.isValid() && nodeOf(index)->stale;
}

void FolderTreeModel::refresh(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    Node *node = nodeOf(index);
    node->stale = false;
    if (!node->fetched)
        return;
    std::vector<std::string> names = ListSubFolders(m_reader, path(index));
    auto &children = node->children;

    // Vanished folders go, a run of neighbours at a time.
    const std::unordered_set<std::string_view> present(names.begin(), names.end());
    for (std::size_t end = children.size(); end > 0;) {
        if (present.count(children[end - 1]->name)) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && !present.count(children[first - 1]->name))
            --first;
        beginRemoveRows(index, static_cast<int>(first), static_cast<int>(end) - 1);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(first),
            children.begin() + static_cast<std::ptrdiff_t>(end));
        for (std::size_t row = first; row < children.size(); ++row)
            children[row]->row = static_cast<int>(row);
        endRemoveRows();
        end = first;
    }

    // New folders come in between the ones kept, in the order just read.
    std::unordered_set<std::string_view> kept;
    for (const auto &child : children)
        kept.insert(child->name);
    std::size_t row = 0;
    for (std::size_t i = 0; i < names.size();) {
        if (kept.count(names[i])) {
            ++row;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < names.size() && !kept.count(names[j]))
            ++j;
        std::vector<std::string> fresh(
            std::make_move_iterator(names.begin() + static_cast<std::ptrdiff_t>(i)),
            std::make_move_iterator(names.begin() + static_cast<std::ptrdiff_t>(j)));
        adoptChildren(node, std::move(fresh), static_cast<int>(row));
        row += j - i;
        i = j;
    }
    if (children.empty() && index.isValid())
        Q_EMIT dataChanged(index, index);
}

} // namespace velmaro
