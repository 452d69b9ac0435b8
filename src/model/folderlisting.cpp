#include "model/folderlisting.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include "model/direntries.h"
#include "model/encoding.h"

namespace velmaro {
namespace {

struct CollatorCloser {
    void operator()(UCollator *c) const noexcept { ucol_close(c); }
};

// The locale whose collation orders names: LC_ALL, LC_COLLATE, then LANG,
// as the C library chooses it.
std::string collationLocale()
{
    for (const char *var : { "LC_ALL", "LC_COLLATE", "LANG" }) {
        const char *value = std::getenv(var);
        if (value && *value) {
            std::string locale(value);
            locale = locale.substr(0, locale.find_first_of(".@"));
            if (locale == "C" || locale == "POSIX")
                return {};
            return locale;
        }
    }
    return {};
}

UCollator *nameCollator()
{
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UCollator, CollatorCloser> c(ucol_open(collationLocale().c_str(), &status));
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            c.reset(ucol_open("", &status));
        }
        if (c) {
            status = U_ZERO_ERROR;
            ucol_setAttribute(c.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        }
        return c;
    }();
    return collator.get();
}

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

std::vector<std::size_t> NaturalOrder(const std::vector<std::string_view> &utf8Names)
{
    std::vector<std::size_t> order(utf8Names.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    UCollator *collator = nameCollator();
    if (!collator) {
        std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return utf8Names[a] < utf8Names[b]; });
        return order;
    }

    // One sort key per name, kept in one buffer; the sort then compares bytes.
    std::string keys;
    std::vector<std::pair<std::size_t, std::size_t>> spans(utf8Names.size());
    std::u16string utf16;
    std::string key(256, '\0');
    for (std::size_t i = 0; i < utf8Names.size(); ++i) {
        const std::string_view name = utf8Names[i];
        utf16.resize(name.size() + 1);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar *>(utf16.data()),
            static_cast<int32_t>(utf16.size()), &length, name.data(),
            static_cast<int32_t>(name.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status))
            length = 0;
        int32_t keyLength = 0;
        for (;;) {
            keyLength = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(utf16.data()),
                length, reinterpret_cast<uint8_t *>(key.data()), static_cast<int32_t>(key.size()));
            if (keyLength <= static_cast<int32_t>(key.size()))
                break;
            key.resize(static_cast<std::size_t>(keyLength));
        }
        // The key ends with a zero byte, which the comparison does not need.
        const std::size_t used = keyLength > 0 ? static_cast<std::size_t>(keyLength - 1) : 0;
        spans[i] = { keys.size(), used };
        keys.append(key.data(), used);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::string_view ka(keys.data() + spans[a].first, spans[a].second);
        const std::string_view kb(keys.data() + spans[b].first, spans[b].second);
        if (const int c = ka.compare(kb); c != 0)
            return c < 0;
        return utf8Names[a] < utf8Names[b];
    });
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
    if (!complete)
        return {};
    if (stamp)
        *stamp = before;
    return files;
}

std::vector<FileEntry> SortFolderFiles(std::vector<std::string> diskNames)
{
    // Each name moves into its entry once; until it is converted below,
    // `name` holds the bytes on disk.
    std::vector<FileEntry> files;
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
    std::vector<std::size_t> order = NaturalOrder(sortNames);
    // Different files may show the same characters (a legacy name and its
    // UTF-8 twin, undecodable bytes shown alike): their bytes on disk order
    // them, so that the order is the names' own and never the folder's.
    const auto diskOf = [&](std::size_t i) {
        return std::string_view(files[i].disk.empty() ? files[i].name : files[i].disk);
    };
    for (std::size_t j = 0; j + 1 < order.size();) {
        std::size_t end = j + 1;
        while (end < order.size() && sortNames[order[end]] == sortNames[order[j]])
            ++end;
        if (end - j > 1)
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(j),
                order.begin() + static_cast<std::ptrdiff_t>(end),
                [&](std::size_t a, std::size_t b) { return diskOf(a) < diskOf(b); });
        j = end;
    }
    sortNames = {};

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
    for (FileEntry &file : files) {
        if (file.disk == file.name)
            file.disk.clear();
    }
    return files;
}

std::vector<FileEntry> ListFolder(
    const std::string &path, FolderId *folderId, std::vector<std::string> *unlisted)
{
    return SortFolderFiles(ReadFolderFiles(path, folderId, unlisted));
}

} // namespace velmaro
