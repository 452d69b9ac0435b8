#include "rename/undojournal.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

struct PlainRecord {
    std::string oldName;
    std::string newName;
    bool renamed = false;
};

// The names a journal of many rows holds: long ones, empty ones (skipped
// rows) and code page 932 bytes, enough of them to fill many blocks.
std::vector<PlainRecord> ManyRecords()
{
    std::vector<PlainRecord> records;
    for (int i = 0; i < 40000; ++i) {
        const std::string number = std::to_string(i);
        if (i % 7 == 3)
            records.push_back({}); // an unchecked row
        else
            records.push_back({ "photo_" + number + "_abc.jpg" + std::string(i % 200, 'x'),
                "\x83\x5C" + number + std::string(i % 255, 'y'), i % 3 == 0 });
    }
    return records;
}

void ExpectHolds(const UndoRecords &records, const std::vector<PlainRecord> &plain)
{
    ASSERT_EQ(records.size(), plain.size());
    std::size_t i = 0;
    for (const UndoRecord &record : records) {
        ASSERT_EQ(record.OldName, plain[i].oldName) << "record " << i;
        ASSERT_EQ(record.NewName, plain[i].newName) << "record " << i;
        ASSERT_EQ(record.Renamed, plain[i].renamed) << "record " << i;
        ++i;
    }
}

// Names packed into blocks read back byte for byte across every block
// boundary; views taken earlier stay valid as records are appended and
// changed; a copy holds its own names and takes more of them.
TEST(UndoRecordsTest, NamesStayExactAcrossBlocksChangesAndCopies)
{
    std::vector<PlainRecord> plain = ManyRecords();
    UndoRecords records;
    for (const PlainRecord &p : plain)
        records.push_back({ p.oldName, p.newName, p.renamed });
    const UndoRecord first = records[1];
    ExpectHolds(records, plain);

    for (std::size_t i = 5; i < plain.size(); i += 11) {
        plain[i].newName = "Velmaro作業中-" + plain[i].oldName;
        plain[i].renamed = !plain[i].renamed;
        records.setNewName(i, plain[i].newName);
        records.setRenamed(i, plain[i].renamed);
    }
    ExpectHolds(records, plain);
    EXPECT_EQ(first.OldName, plain[1].oldName);

    UndoRecords copy = records;
    EXPECT_EQ(copy, records);
    plain.push_back({ std::string(UndoRecords::MaxNameSize, 'z'), "n", true });
    copy.push_back({ plain.back().oldName, plain.back().newName, true });
    copy.setNewName(0, "changed");
    plain[0].newName = "changed";
    ExpectHolds(copy, plain);
    EXPECT_NE(copy, records);
    records.clear();
    EXPECT_TRUE(records.empty());
    ExpectHolds(copy, plain);

    EXPECT_THROW(copy.push_back({ std::string(UndoRecords::MaxNameSize + 1, 'z'), "", false }),
        std::length_error);
}

} // namespace
} // namespace velmaro
