#include "edits/charmap.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "edits/charconvert.h"
#include "support/cp932text.h"

using namespace velmaro;

namespace {

// Texts of every length up to 60 bytes, whose ASCII runs go through eight
// bytes at a time and the shortest of them as a whole, convert as their
// characters do one by one. Each piece is a whole character, a half-width
// kana with a sound mark that may join it, or a lead byte as the last byte;
// runs of ASCII of every length put characters of every other kind at every
// offset of a word. This checks the paths against each other, not the tables:
// widthcasetables_test.cpp checks those against Unicode's own data.
TEST(CharMapTest, TextsConvertAsTheirPiecesDo)
{
    const std::vector<std::string> pieces = { "a", "Z", "0", ".", "_", " ", "~", "\\", "\x01",
        "\x7F", Cp(u8"ア"), Cp(u8"ソ"), Cp(u8"表"), Cp(u8"漢"), Cp(u8"Ａ"), Cp(u8"ｚ"), Cp(u8"ガ"),
        Cp(u8"Ω"), "\xB6", "\xB6\xDE", "\xCA\xDF", "\xDC\xDE", "\xB1", "\x80", "\xA0", "\x81\x20" };
    const CharMap *maps[]
        = { &WidthMap(WidthDirection::ToFullWidth), &WidthMap(WidthDirection::ToHalfWidth),
              &CaseMap(CaseDirection::ToLower), &CaseMap(CaseDirection::ToUpper) };
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        std::vector<std::string> used;
        const std::size_t length = 1 + random() % 60;
        while (text.size() < length) {
            // Mostly ASCII, so that whole words of it come up.
            const std::string &piece
                = random() % 3 != 0 ? pieces[random() % 4] : pieces[random() % pieces.size()];
            used.push_back(piece);
            text += piece;
        }
        if (random() % 4 == 0) {
            used.push_back("\x83"); // a lead byte as the last byte
            text += "\x83";
        }
        for (const CharMap *map : maps) {
            std::string expected;
            for (const std::string &piece : used)
                expected += map->apply(piece);
            ASSERT_EQ(map->apply(text), expected) << testing::PrintToString(text);
        }
    }
}

// A pair may start with an ASCII byte: the eight-byte steps must not run
// over it.
TEST(CharMapTest, PairStartingWithAsciiJoinsInLongTexts)
{
    CharMap map;
    ASSERT_TRUE(map.set("b", "B"));
    ASSERT_TRUE(map.setPair("ab", "X"));
    EXPECT_EQ(map.apply("zzzzzzzab"
                        "zzzzzzzzzzzzzzzb"
                        "ab"),
        "zzzzzzzX"
        "zzzzzzzzzzzzzzzB"
        "X");
    EXPECT_EQ(map.apply("abababababababab"), "XXXXXXXX");
}

// Tables whose printable ASCII moves as one run, or becomes two bytes
// throughout, map whole words of it without looking at each byte's kind. Each
// of these maps the text of every printable byte, several times over and at
// every offset of a word, and short pieces of it, as its bytes map one at a
// time.
struct Change {
    std::string from;
    std::string to;
};

// Every printable ASCII byte but \p except becomes two bytes, as in a
// full-width table.
std::vector<Change> PrintableToTwoBytes(char except)
{
    std::vector<Change> changes;
    for (char c = 0x20; c <= 0x7E; ++c) {
        if (c != except)
            changes.push_back({ std::string(1, c), std::string { '\x82', c } });
    }
    return changes;
}

TEST(CharMapTest, PrintableAsciiWordsMapAsTheirBytesDo)
{
    struct Case {
        const char *label;
        std::vector<Change> changes;
        bool pairAB = false; // "AB" also joins into "Z"
    };
    const Case cases[] = {
        { "identity", {} },
        { "a run moved up", { { "A", "a" }, { "B", "b" }, { "C", "c" } } },
        { "a run moved down", { { "x", "X" }, { "y", "Y" }, { "z", "Z" } } },
        { "the first and the last printable byte", { { " ", "!" }, { "~", "}" } } },
        { "two runs at one distance", { { "A", "a" }, { "C", "c" } } },
        { "one run at two distances", { { "A", "a" }, { "B", "c" } } },
        { "a byte moved out of ASCII", { { "k", "\xB1" } } },
        { "a byte set back to itself", { { "A", "a" }, { "A", "A" }, { "Q", "q" } } },
        { "a byte becoming two", { { "A", "a" }, { "B", "\x82\x60" } } },
        { "a pair starting with a letter", { { "A", "a" } }, true },
        { "every byte becoming two", PrintableToTwoBytes(0) },
        { "every byte but one becoming two", PrintableToTwoBytes('q') },
    };
    std::string printable;
    for (int c = 0x20; c <= 0x7E; ++c)
        printable += static_cast<char>(c);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CharMap map;
        for (const Change &change : c.changes)
            ASSERT_TRUE(map.set(change.from, change.to));
        if (c.pairAB) {
            ASSERT_TRUE(map.setPair("AB", "Z"));
        }
        std::vector<std::string> texts;
        for (std::size_t offset = 0; offset < 8; ++offset) {
            texts.push_back(printable.substr(offset) + printable + printable);
            for (std::size_t length = 1; length <= 24; ++length)
                texts.push_back(printable.substr(offset * 11, length));
        }
        for (const std::string &text : texts) {
            std::string expected;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (c.pairAB && text.compare(i, 2, "AB") == 0) {
                    expected += "Z";
                    ++i;
                } else {
                    expected += map.apply(text.substr(i, 1));
                }
            }
            ASSERT_EQ(map.apply(text), expected) << text;
        }
    }
}

// A zero-terminated write ends at the first zero byte, whether the text
// holds it or the table writes it, and refuses a result longer than its
// limit even when the zero byte comes early.
TEST(CharMapTest, WriteTerminatedEndsAtTheFirstZeroByte)
{
    struct Case {
        const char *label;
        std::string text;
        bool zeroForB; // the table maps "b" to a zero byte, else "a" to "A"
        std::size_t limit;
        std::string expected; // "npos" when refused
    };
    const std::string z(1, '\0');
    const Case cases[] = {
        { "printable, no zero", "aaaaaaaaaaaa", false, 255, "AAAAAAAAAAAA" },
        { "zero in the text", "aaaa" + z + "aaaaaaa", false, 255, "AAAA" },
        { "zero written for a printable byte", "aaaaaaaaaba", true, 255, "aaaaaaaaa" },
        { "zero written in a short text", "ab", true, 255, "a" },
        { "too long before the zero", "aaaa" + z + "aaaaaaa", false, 11, "npos" },
        { "printable, too long", "aaaaaaaaaaaa", false, 11, "npos" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CharMap map;
        ASSERT_TRUE(c.zeroForB ? map.set("b", z) : map.set("a", "A"));
        std::string out(2 * c.text.size(), 'x');
        const std::size_t length = map.writeTerminated(c.text, out.data(), c.limit);
        EXPECT_EQ(length == std::string::npos ? "npos" : out.substr(0, length), c.expected);
    }
}

} // namespace
