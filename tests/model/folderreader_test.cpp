#include "model/folderreader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/paths.h"

namespace velmaro {
namespace {

// A folder as readdir would give it, with the answers a stat would give for
// the entries whose kind it leaves unsure.
class FakeReader final : public FolderReader {
public:
    struct Entry {
        std::string name;
        EntryKind kind;
        bool folder; // what a stat that follows links would say
    };

    bool readEntries(
        const std::string &, const std::function<void(std::string_view, EntryKind)> &each) override
    {
        for (const Entry &entry : entries)
            each(entry.name, entry.kind);
        return complete;
    }

    bool isFolder(const std::string &path) override
    {
        asked.push_back(path);
        for (const Entry &entry : entries)
            if (JoinPath("/top", entry.name) == path)
                return entry.folder;
        return false;
    }

    std::vector<Entry> entries;
    bool complete = true;
    std::vector<std::string> asked;
};

TEST(ListSubFoldersTest, KeepsFoldersAndAsksOnlyAboutUnsureEntries)
{
    FakeReader reader;
    reader.entries = {
        { "file.txt", EntryKind::Other, false },
        { "sub", EntryKind::Folder, true },
        { ".hidden", EntryKind::Folder, true },
        { "link-to-folder", EntryKind::Unsure, true },
        { "broken-link", EntryKind::Unsure, false },
        { "fifo", EntryKind::Other, false },
        { "unknown-folder", EntryKind::Unsure, true },
    };
    const std::vector<std::string> folders = ListSubFolders(reader, "/top");
    EXPECT_EQ(folders,
        (std::vector<std::string> { ".hidden", "link-to-folder", "sub", "unknown-folder" }));
    EXPECT_EQ(reader.asked,
        (std::vector<std::string> {
            "/top/link-to-folder", "/top/broken-link", "/top/unknown-folder" }));
}

TEST(ListSubFoldersTest, OrdersByWhatTheNamesShow)
{
    FakeReader reader;
    for (const char *name : { "f10", "\x95\x5C\x8E\xA6", "F2", "\xE3\x81\x82", "f1" })
        reader.entries.push_back({ name, EntryKind::Folder, true });
    // Natural and case-insensitive; the Shift-JIS 表示 sorts as the kanji it
    // shows, after the UTF-8 あ, not by its bytes.
    EXPECT_EQ(ListSubFolders(reader, "/top"),
        (std::vector<std::string> { "f1", "F2", "f10", "\xE3\x81\x82", "\x95\x5C\x8E\xA6" }));
}

TEST(ListSubFoldersTest, AFolderReadOnlyInPartGivesNone)
{
    FakeReader reader;
    reader.entries = { { "sub", EntryKind::Folder, true } };
    reader.complete = false;
    EXPECT_TRUE(ListSubFolders(reader, "/top").empty());
}

} // namespace
} // namespace velmaro
