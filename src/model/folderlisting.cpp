#include "model/folderlisting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/direntries.h"
#include "model/encoding.h"
#include "model/largearrays.h"
#include "model/namecollation.h"

namespace velmaro {
namespace {

// The names listed in the folder's ".hidden" file, one per line.
std::unordered_set<std::string> hiddenNames(int dirFd)
{
    std::unordered_set<std::string> names;
    // Without O_NONBLOCK a ".hidden" that is a named pipe would block the
    // load for good; only a regular file is read.
    const int fd = openat(dirFd, ".hidden", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return names;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return names;
    }
    std::string content;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && content.size() < (1u << 20))
        content.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.insert(std::move(line));
        start = end + 1;
    }
    return names;
}

} // namespace

namespace {

// Names with their keys, sorted by key and, where keys are equal, by the
// names' bytes. Each item holds the first 16 bytes of its key, so that the
// sort compares the keys in memory of their own only where those agree.
// Items and keys are arrays of a row each, tens of megabytes at a million
// names, made anew at every load: in huge pages their page faults cost a
// fraction.
class KeyedNames {
public:
    void add(std::size_t index, std::string_view key)
    {
        Item item;
        item.head = prefix(key, 0);
        item.next = prefix(key, 8);
        item.start = m_keys.size();
        item.length = key.size();
        item.index = index;
        m_items.push_back(item);
        m_keys.insert(m_keys.end(), key.begin(), key.end());
    }

    /// Room for \p count names of keys of about 24 bytes.
    void reserve(std::size_t count)
    {
        m_items.reserve(count);
        m_keys.reserve(24 * count);
    }

    [[nodiscard]] bool empty() const noexcept { return m_items.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return m_items.size(); }

    /// The indexes in key order; the keys go.
    std::vector<std::size_t> sorted(const std::vector<std::string_view> &names)
    {
        std::sort(m_items.begin(), m_items.end(), [&](const Item &a, const Item &b) {
            if (a.head != b.head)
                return a.head < b.head;
            if (a.next != b.next)
                return a.next < b.next;
            if (const int c = keyOf(a).compare(keyOf(b)); c != 0)
                return c < 0;
            return names[a.index] < names[b.index];
        });
        std::vector<std::size_t> order;
        order.reserve(m_items.size());
        for (const Item &item : m_items)
            order.push_back(item.index);
        m_items = {};
        m_keys = {};
        return order;
    }

private:
    struct Item {
        std::uint64_t head;
        std::uint64_t next;
        std::size_t start;
        std::size_t length;
        std::size_t index;
    };

    // Eight bytes of the key from \p at, as a number that orders as they do;
    // zero bytes past its end.
    static std::uint64_t prefix(std::string_view key, std::size_t at) noexcept
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            value <<= 8;
            if (at + i < key.size())
                value |= static_cast<unsigned char>(key[at + i]);
        }
        return value;
    }
    [[nodiscard]] std::string_view keyOf(const Item &item) const noexcept
    {
        return { m_keys.data() + item.start, item.length };
    }

    LargeVector<Item> m_items;
    LargeVector<char> m_keys;
};

} // namespace

std::vector<std::size_t> NaturalOrderByKeys(const std::vector<std::string_view> &utf8Names)
{
    const NameCollation &collation = NameCollation::forThisThread();
    std::vector<std::size_t> order(utf8Names.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    if (!collation.available()) {
        std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return utf8Names[a] < utf8Names[b]; });
        return order;
    }
    KeyedNames keyed;
    std::string key;
    for (std::size_t i = 0; i < utf8Names.size(); ++i) {
        collation.icuKey(utf8Names[i], key);
        keyed.add(i, key);
    }
    return keyed.sorted(utf8Names);
}

std::vector<std::size_t> NaturalOrder(const std::vector<std::string_view> &utf8Names)
{
    const NameCollation &collation = NameCollation::forThisThread();
    if (!collation.available())
        return NaturalOrderByKeys(utf8Names);
    // Plain ASCII names, nearly all of a large folder, by the collation's
    // own keys, the others by ICU's sort keys; the two orders then merge by
    // the collator's comparison, unless there are so many others that ICU's
    // keys for all cost less.
    KeyedNames ascii;
    ascii.reserve(utf8Names.size());
    std::vector<std::size_t> others;
    std::string key;
    for (std::size_t i = 0; i < utf8Names.size(); ++i) {
        if (collation.asciiKey(utf8Names[i], key))
            ascii.add(i, key);
        else
            others.push_back(i);
    }
    if (others.empty())
        return ascii.sorted(utf8Names);
    const double n = static_cast<double>(ascii.size());
    const double m = static_cast<double>(others.size());
    if (ascii.empty() || m * std::log2(n / m + 2) > n)
        return NaturalOrderByKeys(utf8Names);
    KeyedNames keyed;
    for (const std::size_t i : others) {
        collation.icuKey(utf8Names[i], key);
        keyed.add(i, key);
    }
    const std::vector<std::size_t> first = ascii.sorted(utf8Names);
    const std::vector<std::size_t> second = keyed.sorted(utf8Names);
    const auto before = [&](std::size_t a, std::size_t b) {
        const int c = collation.compare(utf8Names[a], utf8Names[b]);
        return c < 0 || (c == 0 && utf8Names[a] < utf8Names[b]);
    };
    // Each of the second finds its place among the first by a search that
    // gallops from the last place found.
    std::vector<std::size_t> order;
    order.reserve(utf8Names.size());
    std::size_t at = 0;
    for (const std::size_t other : second) {
        std::size_t low = at;
        std::size_t step = 1;
        std::size_t high = at;
        while (high < first.size() && !before(other, first[high])) {
            low = high + 1;
            high = at + step;
            step *= 2;
        }
        high = std::min(high, first.size());
        const auto place = std::partition_point(first.begin() + static_cast<std::ptrdiff_t>(low),
            first.begin() + static_cast<std::ptrdiff_t>(high),
            [&](std::size_t f) { return !before(other, f); });
        order.insert(order.end(), first.begin() + static_cast<std::ptrdiff_t>(at), place);
        order.push_back(other);
        at = static_cast<std::size_t>(place - first.begin());
    }
    order.insert(order.end(), first.begin() + static_cast<std::ptrdiff_t>(at), first.end());
    return order;
}

std::vector<std::string> ReadFolderFiles(const std::string &path, FolderId *folderId,
    std::vector<std::string> *unlisted, bool *foldsCase, std::vector<std::string> *folders,
    FolderStamp *stamp)
{
    std::vector<std::string> files;
    if (folderId)
        *folderId = {};
    if (foldsCase)
        *foldsCase = false;
    if (stamp)
        *stamp = {};
    const int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return files;
    // The folder that is read, whatever its path leads to later; its stamp
    // before the reading, so that a change while it is read shows later.
    const FolderStamp before = StampAt(dirFd);
    if (folderId)
        *folderId = before.id;
    const std::unordered_set<std::string> hidden = hiddenNames(dirFd);
    // The entries are asked while the folder is open: a second handle is
    // needed, as ReadEntriesAt closes this one.
    const int probeFd = foldsCase ? dup(dirFd) : -1;
    std::vector<std::string> others;
    if (foldsCase && !unlisted)
        unlisted = &others;

    // Dot names and folders are never rows; links count by what they lead to.
    const bool complete = ReadEntriesAt(dirFd, [&](std::string_view name, EntryKind kind) {
        const bool folder = kind == EntryKind::Folder
            || (kind == EntryKind::Unsure && IsFolderAt(dirFd, name.data()));
        if (folder && folders)
            folders->emplace_back(name);
        if (name[0] == '.' || folder) {
            if (unlisted)
                unlisted->emplace_back(name);
            return;
        }
        std::string file(name);
        if (!hidden.empty() && hidden.count(file)) {
            if (unlisted)
                unlisted->push_back(std::move(file));
            return;
        }
        files.push_back(std::move(file));
    });
    if (probeFd >= 0) {
        *foldsCase = FoldsCaseAt(probeFd, files, *unlisted);
        close(probeFd);
    }
    // A read that fails half-way leaves the folder as unreadable as one that
    // fails at once: a part of it must not pass for all.
    if (!complete) {
        if (folders)
            folders->clear();
        return {};
    }
    if (stamp)
        *stamp = before;
    return files;
}

namespace {

// The files of \p diskNames as the list shows them, in the folder's order,
// and the order of their names.
template <typename Entries> struct SortedFiles {
    Entries files;
    std::vector<std::size_t> order;
};

template <typename Entries> SortedFiles<Entries> sortFiles(std::vector<std::string> diskNames)
{
    // Each name moves into its entry once; until it is converted below,
    // `name` holds the bytes on disk.
    SortedFiles<Entries> sorted;
    Entries &files = sorted.files;
    files.reserve(diskNames.size());
    for (std::string &name : diskNames)
        files.push_back({ std::move(name), {} });
    diskNames = {};

    // Names sort by their characters: UTF-8 names as they are on disk,
    // legacy code page 932 names by what they show. ASCII names, nearly all
    // of a large folder, are the same in both and stay where they are.
    std::vector<std::string_view> sortNames(files.size());
    std::vector<std::size_t> legacy;
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileEntry &file = files[i];
        if (IsAscii(file.name))
            continue;
        file.disk = std::move(file.name);
        ListedName listed = ReadDiskName(file.disk);
        file.name = std::move(listed.name);
        file.exact = listed.exact;
        if (!IsValidUtf8(file.disk))
            legacy.push_back(i);
    }
    std::vector<std::string> decoded(legacy.size());
    for (std::size_t k = 0; k < legacy.size(); ++k)
        decoded[k] = DiskNameForShowing(files[legacy[k]].disk);
    for (std::size_t i = 0, k = 0; i < files.size(); ++i) {
        const FileEntry &file = files[i];
        if (k < legacy.size() && legacy[k] == i)
            sortNames[i] = decoded[k++];
        else
            sortNames[i] = file.disk.empty() ? file.name : file.disk;
    }
    std::vector<std::size_t> &order = sorted.order;
    order = NaturalOrder(sortNames);
    // Different files may show the same characters (a legacy name and its
    // UTF-8 twin, undecodable bytes shown alike): their bytes on disk order
    // them, so that the order is the names' own and never the folder's.
    // Without a legacy name, every file shows its own name on disk.
    const auto diskOf = [&](std::size_t i) {
        return std::string_view(files[i].disk.empty() ? files[i].name : files[i].disk);
    };
    for (std::size_t j = 0; !legacy.empty() && j + 1 < order.size();) {
        std::size_t end = j + 1;
        while (end < order.size() && sortNames[order[end]] == sortNames[order[j]])
            ++end;
        if (end - j > 1)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(j),
                order.begin() + static_cast<std::ptrdiff_t>(end),
                [&](std::size_t a, std::size_t b) { return diskOf(a) < diskOf(b); });
        j = end;
    }
    for (FileEntry &file : files) {
        if (file.disk == file.name)
            file.disk.clear();
    }
    return sorted;
}

} // namespace

std::vector<FileEntry> SortFolderFiles(std::vector<std::string> diskNames)
{
    auto sorted = sortFiles<std::vector<FileEntry>>(std::move(diskNames));
    std::vector<FileEntry> &files = sorted.files;
    std::vector<std::size_t> &order = sorted.order;
    // Put the entries in that order in place, one cycle of the permutation
    // after another: entry j takes the entry at order[j].
    constexpr std::size_t Done = static_cast<std::size_t>(-1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i] == Done)
            continue;
        FileEntry first = std::move(files[i]);
        std::size_t j = i;
        for (;;) {
            const std::size_t from = order[j];
            order[j] = Done;
            if (from == i) {
                files[j] = std::move(first);
                break;
            }
            files[j] = std::move(files[from]);
            j = from;
        }
    }
    return std::move(files);
}

void LoadFolderFiles(RenameList &list, std::vector<std::string> diskNames)
{
    // The entries only pass through on their way into the rows: an array of
    // huge pages, as the rows are.
    auto sorted = sortFiles<LargeVector<FileEntry>>(std::move(diskNames));
    list.load(std::move(sorted.files), sorted.order);
}

std::vector<FileEntry> ListFolder(
    const std::string &path, FolderId *folderId, std::vector<std::string> *unlisted)
{
    return SortFolderFiles(ReadFolderFiles(path, folderId, unlisted));
}

} // namespace velmaro
