#include "charmap.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charconvert.h"
#include "cp932text.h"

using namespace velmaro;

namespace {

// Long texts, whose ASCII runs go through eight bytes at a time, convert as
// their characters do one by one. Each piece is a whole character, a
// half-width kana with a sound mark that may join it, or a lead byte as the
// last byte; runs of ASCII of every length put characters of every other
// kind at every offset of a word.
TEST(CharMapTest, LongTextsConvertAsTheirPiecesDo)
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
        while (text.size() < 60) {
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

} // namespace
