#include "edits/charconvert.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/cp932.h"
#include "support/cp932text.h"

using namespace velmaro;

namespace {

TEST(CharConvertTest, ToHalfWidth)
{
    struct Case {
        const char *label;
        std::string text;
        std::string expected;
    };
    // Halving can change the length both ways: the four characters ファイル shrink from eight bytes to
    // CC A7 B2 D9, while ガ keeps two bytes but becomes two characters, B6 for the kana and DE for
    // the sound mark. A character without a half-width form passes unchanged.
    const Case cases[] = {
        { "letters and digits", Cp(u8"ＡＢＣ１２３"), "ABC123" },
        { "ideographic space", Cp(u8"ａ　ｂ"), "a b" },
        { "kanji and hiragana stay, katakana halve", Cp(u8"日本語のファイル"),
            Cp(u8"日本語の") + "\xCC\xA7\xB2\xD9" },
        { "voiced kana splits", Cp(u8"ガ"), "\xB6\xDE" },
        { "semi-voiced kana splits", Cp(u8"パ"), "\xCA\xDF" },
        { "vu splits", Cp(u8"ヴ"), "\xB3\xDE" },
        { "long vowel mark and brackets", Cp(u8"ー「。」・、"), "\xB0\xA2\xA1\xA3\xA5\xA4" },
        { "full-width colon gives a forbidden colon", Cp(u8"a：b"), "a:b" },
        { "full-width backslash 815F", "\x81\x5F", "\\" },
        { "full-width tilde 8160", "\x81\x60", "~" },
        { "quote of the IBM rows", "\xFA\x57", "\"" },
        { "so with trail byte 5C halves", Cp(u8"ソ"), "\xBF" },
        { "hyo with trail byte 5C stays", Cp(u8"表"), Cp(u8"表") },
        { "yen sign stays: half-width yen is not in the code page", Cp(u8"￥"), Cp(u8"￥") },
        { "not sign stays", "\x81\xCA", "\x81\xCA" },
        { "arrow stays", Cp(u8"←"), Cp(u8"←") },
        { "spacing sound mark stays", Cp(u8"゛"), Cp(u8"゛") },
        { "greek and cyrillic stay", Cp(u8"ΑЖ"), Cp(u8"ΑЖ") },
        { "half-width already", "abc\xB1", "abc\xB1" },
        { "lead byte as last byte", Cp(u8"Ａ") + "\x83", "A\x83" },
        { "invalid trail byte passes as one character", "\x81\x20\x82\x60",
            "\x81\x20"
            "A" },
        { "unassigned single bytes pass", "\x80\xA0\xFD", "\x80\xA0\xFD" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ToHalfWidth(c.text), c.expected);
    }
}

TEST(CharConvertTest, ToFullWidth)
{
    struct Case {
        const char *label;
        std::string text;
        std::string expected;
    };
    // Here the conversion has to look one byte ahead: B6 DE joins into the single character ガ, but
    // DC DE has no joined form, so DC widens alone and DE stays as it is. In B6 95 5C the 5C
    // belongs to the lead byte 95 and must not widen into 81 5F.
    const Case cases[] = {
        { "letters, space and digit", "abc 1", Cp(u8"ａｂｃ　１") },
        { "dot", "a.txt", Cp(u8"ａ．ｔｘｔ") },
        { "backslash gives 815F", "\\", "\x81\x5F" },
        { "tilde gives 8160", "~", "\x81\x60" },
        { "double quote gives the IBM row", "\"", "\xFA\x57" },
        { "half-width katakana", "\xCC\xA7\xB2\xD9", Cp(u8"ファイル") },
        { "kana and voiced mark join", "\xB6\xDE", Cp(u8"ガ") },
        { "kana and semi-voiced mark join", "\xCA\xDF", Cp(u8"パ") },
        { "u and voiced mark join into vu", "\xB3\xDE", Cp(u8"ヴ") },
        { "wa and voiced mark: joined form not in the code page", "\xDC\xDE", Cp(u8"ワ") + "\xDE" },
        { "lone voiced mark stays half-width", "\xDE", "\xDE" },
        { "mark after a letter stays", "a\xDE", Cp(u8"ａ") + "\xDE" },
        { "half-width so gives so with trail byte 5C", "\xBF", Cp(u8"ソ") },
        { "kana before a double-byte character", "\xB6\x95\x5C", Cp(u8"カ表") },
        { "full-width and kanji stay", Cp(u8"漢字ａ"), Cp(u8"漢字ａ") },
        { "lead byte as last byte", "a\x83", Cp(u8"ａ") + "\x83" },
        { "control and unassigned bytes pass", "\x01\x7F\x80\xA0\xFD", "\x01\x7F\x80\xA0\xFD" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ToFullWidth(c.text), c.expected);
    }
}

// Every printable ASCII character and every half-width katakana but the two
// sound marks (whose lone full-width forms code page 932 lacks) has a
// full-width form, and converting it back gives the same byte: 0x5C and 0x7E
// are backslash and tilde both ways, never the yen sign or the overline.
TEST(CharConvertTest, WidthRoundTripOfEverySingleByteCharacter)
{
    for (int b = 0x20; b <= 0xDF; ++b) {
        // Skips 7F to A0, which are no printable single-byte characters, and the two sound marks.
        // That leaves 95 ASCII characters and the 61 bytes from A1 to DD.
        if ((b > 0x7E && b < 0xA1) || b == 0xDE || b == 0xDF)
            continue;
        const std::string single(1, static_cast<char>(b));
        SCOPED_TRACE(b);
        const std::string full = ToFullWidth(single);
        EXPECT_EQ(full.size(), 2u);
        EXPECT_EQ(ToHalfWidth(full), single);
    }
}

TEST(CharConvertTest, CaseConversion)
{
    struct Case {
        const char *label;
        std::string text;
        std::string lower;
        std::string upper;
    };
    // ア is 83 41 and ヂ is 83 61. Lowering byte by byte would read 41 as "A" and turn the first
    // into the second, so the conversion must step over whole characters.
    const Case cases[] = {
        { "ascii with extension", "Photo.JPG", "photo.jpg", "PHOTO.JPG" },
        { "kanji and full-width digit keep their bytes", Cp(u8"写真１.txt"), Cp(u8"写真１.txt"),
            Cp(u8"写真１.TXT") },
        { "full-width latin", Cp(u8"ＡｂＣ"), Cp(u8"ａｂｃ"), Cp(u8"ＡＢＣ") },
        { "greek", Cp(u8"Ωω"), Cp(u8"ωω"), Cp(u8"ΩΩ") },
        { "cyrillic with yo", Cp(u8"ЁёЯ"), Cp(u8"ёёя"), Cp(u8"ЁЁЯ") },
        { "a with trail byte 41 never becomes dzi", Cp(u8"ア"), Cp(u8"ア"), Cp(u8"ア") },
        { "dzi with trail byte 61 never becomes a", Cp(u8"ヂ"), Cp(u8"ヂ"), Cp(u8"ヂ") },
        { "so and hyo with trail byte 5C", Cp(u8"ソ表"), Cp(u8"ソ表"), Cp(u8"ソ表") },
        { "roman numerals are no letters", Cp(u8"Ⅰⅰ"), Cp(u8"Ⅰⅰ"), Cp(u8"Ⅰⅰ") },
        { "half-width katakana", "\xB1z", "\xB1z", "\xB1Z" },
        { "lead byte as last byte", "Ab\x83", "ab\x83", "AB\x83" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AnsiLowerCase(c.text), c.lower);
        EXPECT_EQ(AnsiUpperCase(c.text), c.upper);
    }
}

// Case never changes a byte length and never touches a character that is no
// letter; checked over every double-byte code.
TEST(CharConvertTest, CaseKeepsTheLengthOfEveryCharacter)
{
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // The range from 81 to FC also spans the half-width katakana, which are single bytes and
        // start no pair.
        if (!IsLeadByte(static_cast<unsigned char>(lead)))
            continue;
        // All 256 values are tried, so pairs with an invalid trail byte, such as 81 20, must keep
        // their two bytes too.
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string c { static_cast<char>(lead), static_cast<char>(trail) };
            const std::string lower = AnsiLowerCase(c);
            const std::string upper = AnsiUpperCase(c);
            // ASSERT stops at the first bad code; the loop would otherwise report thousands of
            // them.
            ASSERT_EQ(lower.size(), 2u) << lead << ' ' << trail;
            ASSERT_EQ(upper.size(), 2u) << lead << ' ' << trail;
            // From trail byte 9F on, lead byte 83 holds Greek letters, which do have case; below
            // that nothing may change.
            if (lead == 0x83 && trail < 0x9F) { // katakana
                ASSERT_TRUE(lower == c && upper == c) << trail;
            }
        }
    }
}

} // namespace
