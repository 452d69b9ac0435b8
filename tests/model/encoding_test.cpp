#include "model/encoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/cp932.h"
#include "support/repeatablerandom.h"

namespace velmaro {
namespace {

// String literals of this file are UTF-8; code page 932 is written as bytes.

struct ExactCase {
    const char *label;
    std::string utf8;
    std::string cp932;
};

// Names that convert exactly, in both directions and at both boundaries.
const ExactCase kExactCases[] = {
    { "empty", "", "" }, { "ascii", "report 1.txt", "report 1.txt" },
    { "hiragana", "あいう", "\x82\xA0\x82\xA2\x82\xA4" },
    { "hyo with trail 5C", "表示.txt", "\x95\x5C\x8E\xA6.txt" },
    { "sofuto with trail 5C", "ソフト", "\x83\x5C\x83\x74\x83\x67" },
    { "full-width minus with trail 7C", "－", "\x81\x7C" },
    { "half-width katakana", "ｱｲﾟ", "\xB1\xB2\xDF" }, { "full-width tilde", "～", "\x81\x60" },
    { "NEC special character", "①", "\x87\x40" }, { "IBM extension", "纊", "\xFA\x5C" },
    { "backslash and tilde stay ASCII beside kanji", "\\~表", "\\~\x95\x5C" },
    { "control codes beside kanji keep their bytes", "\x1A\x1C\x7F表", "\x1A\x1C\x7F\x95\x5C" },
    { "lead byte and ASCII letter form a full-width letter", "Ｂ", "\x82\x61" }, // 0x61 = a
};

TEST(EncodingTest, ExactNamesConvertBothWays)
{
    for (const ExactCase &c : kExactCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf8ToCp932Lossy(c.utf8), c.cp932);
        EXPECT_EQ(DiskNameToCp932(c.utf8), c.cp932);
        EXPECT_EQ(Cp932ToUtf8Lossy(c.cp932), c.utf8);
        EXPECT_EQ(Cp932ToDiskName(c.cp932), std::optional<std::string>(c.utf8));
    }
}

// How many codes of the user-defined area \p cp932 holds, walking its
// characters; -1 when some other byte is no ASCII and no code page 932 letter
// the test expects (the tests below build names of ASCII and such codes).
int UserAreaCodesIn(std::string_view cp932)
{
    int codes = 0;
    for (std::size_t i = 0; i < cp932.size(); i += CharLength(cp932, i)) {
        const auto lead = static_cast<unsigned char>(cp932[i]);
        if (CharLength(cp932, i) == 2
            && IsUserAreaCode(lead, static_cast<unsigned char>(cp932[i + 1])))
            ++codes;
    }
    return codes;
}

// Characters that code page 932 lacks take codes of its user-defined area, one
// per code point: a double-byte character inside, the real one on screen and
// on disk. The codes depend on the order in which characters first came in
// this process, so only their number and their way back are fixed here.
TEST(EncodingTest, CharactersOutsideCodePage932TakeUserAreaCodes)
{
    struct Case {
        const char *label;
        std::string utf8;
        std::size_t bytes; // code page 932 length
        int codes; // user-defined codes among them
    };
    const Case cases[] = {
        { "emoji", "😀a.txt", 7, 1 },
        { "two emoji between kanji", "表😀😀示", 8, 2 },
        { "korean", "한국.txt", 8, 2 },
        { "yen sign never becomes a backslash", "¥", 2, 1 },
        { "overline never becomes a tilde", "‾", 2, 1 },
        { "wave dash, not the full-width tilde", "〜", 2, 1 },
        { "minus sign, not the full-width hyphen-minus", "−", 2, 1 },
        { "JIS X 0213 kanji beyond the BMP", "𠮷野家", 6, 1 },
        { "accented letter", "café", 5, 1 },
        { "decomposed: combining acute accent", "e\u0301", 3, 1 },
        { "decomposed ga: ka and the combining voiced mark", "か\u3099", 4, 1 },
        { "family emoji: five code points, five codes", "👨\u200D👩\u200D👧", 10, 5 },
        { "private use character of the user-defined area", "\uE000", 2, 1 },
        { "private use character beyond it", "\uF8FF", 2, 1 },
        // ICU's table takes it one way only, to the code of № (87 82).
        { "private use character U+F86F, not the numero sign", "\uF86F", 2, 1 },
        { "replacement character as a real character", "\uFFFD", 2, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string cp932 = Utf8ToCp932Lossy(c.utf8);
        EXPECT_EQ(cp932.size(), c.bytes);
        EXPECT_EQ(UserAreaCodesIn(cp932), c.codes);
        EXPECT_EQ(Cp932ToUtf8Lossy(cp932), c.utf8);
        EXPECT_EQ(Cp932ToDiskName(cp932), std::optional<std::string>(c.utf8));
        const ListedName listed = ReadDiskName(c.utf8);
        EXPECT_EQ(listed.name, cp932);
        EXPECT_TRUE(listed.exact);
    }
}

TEST(EncodingTest, OneCharacterOneCode)
{
    const std::string grin = Utf8ToCp932Lossy("😀");
    ASSERT_EQ(grin.size(), 2u);
    // The same character gets the same code in every text, typed or listed.
    EXPECT_EQ(Utf8ToCp932Lossy("a😀b"), "a" + grin + "b");
    EXPECT_EQ(DiskNameToCp932("😀.txt"), grin + ".txt");
    // Two characters never share a code, also where code page 932 itself
    // gives a code of its user-defined area (U+E000 on).
    const std::string pua = Utf8ToCp932Lossy("\uE001");
    const std::string other = Utf8ToCp932Lossy("😁");
    EXPECT_NE(pua, grin);
    EXPECT_NE(other, grin);
    EXPECT_NE(other, pua);
    // A legacy name's user-defined character (F0 41 is U+E001 in code page
    // 932) is that very character, and takes the same code.
    EXPECT_EQ(DiskNameToCp932("\xF0\x41.txt"), pua + ".txt");
    EXPECT_EQ(Cp932ToDiskName(pua + ".txt"), std::optional<std::string>("\uE001.txt"));
}

TEST(EncodingTest, DiskNamesThatAreNotUtf8)
{
    const ExactCase cases[] = {
        // utf8 holds the bytes on disk here.
        { "legacy Shift-JIS taken as it stands", "\x95\x5C\x8E\xA6.txt", "\x95\x5C\x8E\xA6.txt" },
        { "legacy half-width katakana", "\xB1\xB2.txt", "\xB1\xB2.txt" },
        { "valid in neither", "\x80\xFF", "??" },
        { "neither, ASCII kept", "a\xFF\x62", "a?b" }, // 0x62 = b
        { "lead byte at the end", "abc\x82", "abc?" },
    };
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.label);
        const ListedName listed = ReadDiskName(c.utf8);
        EXPECT_EQ(listed.name, c.cp932);
        // A name with a "?" for bytes it could not read is marked, so that
        // nothing is ever derived from it.
        EXPECT_EQ(listed.exact, c.cp932.find('?') == std::string::npos);
    }
}

TEST(EncodingTest, DiskNameFailsRatherThanSubstitute)
{
    struct Case {
        const char *label;
        std::string cp932;
    };
    const Case cases[] = {
        { "lead byte at the end", "abc\x82" },
        { "lead byte alone", "\x95" },
        { "lead byte before a blank", "\x82 x" },
        { "lead byte cannot hide a slash", "\x83/etc" },
        { "lead byte before NUL", std::string("\x83\0", 2) },
        { "NUL", std::string("a\0b", 3) },
        { "NUL alone", std::string(1, '\0') },
        { "unassigned double-byte code", "\x85\x40" },
        { "byte 80", "a\x80" },
        { "byte A0", "a\xA0" },
        { "byte FD", "a\xFD" },
        // The last code is given only when every other one is: no test of
        // this program gets that far.
        { "user-defined code that stands for no character", "a\xF9\xFC" },
        { "user-defined lead byte with no valid second byte", "a\xF0\x7F" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Cp932ToDiskName(c.cp932), std::nullopt);
    }
}

TEST(EncodingTest, NoTwoBytesGiveASlashOrNulOnDisk)
{
    // Every pair of bytes with no slash or NUL of its own: whatever converts
    // must not reach another folder, and what is shown is valid UTF-8.
    for (int first = 1; first < 256; ++first) {
        for (int second = 1; second < 256; ++second) {
            if (first == '/' || second == '/')
                continue;
            const std::string bytes { static_cast<char>(first), static_cast<char>(second) };
            const std::optional<std::string> disk = Cp932ToDiskName(bytes);
            if (disk) {
                ASSERT_EQ(disk->find_first_of(std::string("/\0", 2)), std::string::npos)
                    << first << " " << second;
                ASSERT_TRUE(IsValidUtf8(*disk)) << first << " " << second;
            }
            ASSERT_TRUE(IsValidUtf8(Cp932ToUtf8Lossy(bytes))) << first << " " << second;
        }
    }
}

TEST(EncodingTest, BrokenBytesShowAsReplacementCharacter)
{
    const ExactCase cases[] = {
        // cp932 is the input here, utf8 what is shown.
        { "lead byte at the end", "a\xEF\xBF\xBD", "a\x82" },
        { "lead byte before a blank", "\xEF\xBF\xBD ", "\x82 " },
        { "byte 80", "\xEF\xBF\xBD", "\x80" },
        { "byte A0 between kana", "あ\xEF\xBF\xBDい", "\x82\xA0\xA0\x82\xA2" },
        { "byte FF", "\xEF\xBF\xBD", "\xFF" },
        { "unassigned double-byte code", "\xEF\xBF\xBD", "\x85\x40" },
        { "user-defined code that stands for no character", "a\xEF\xBF\xBD", "a\xF9\xFC" },
        { "NUL kept", std::string("a\0あ", 5), std::string("a\0\x82\xA0", 4) },
    };
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Cp932ToUtf8Lossy(c.cp932), c.utf8);
    }
}

// The exact pair between code page 932 and UTF-16: the code page's own
// characters both ways, nothing substituted, and the user-defined area left to
// the conversions above.
TEST(EncodingTest, ExactPairConvertsCodePageCharactersOnly)
{
    struct Case {
        const char *label;
        std::string cp932;
        std::optional<std::u16string> utf16;
    };
    const Case decoded[] = {
        { "empty", "", u"" },
        // ICU's own table reads 0x1A as U+001C, 0x1C as U+007F, 0x7F as U+001A.
        { "control codes are ASCII", "\x1A\x1C\x7F", u"\x1A\x1C\x7F" },
        { "backslash and tilde are ASCII", "\\~", u"\\~" },
        { "so and hyo with trail 5C", "\x83\x5C\x95\x5C", u"ソ表" },
        { "half-width katakana", "\xB6\xDE", u"ｶﾞ" },
        { "NEC special character", "\x87\x40", u"①" },
        { "IBM row of a character held twice", "\xFA\x58", u"㈱" },
        { "lead byte as last byte", "a\x82", std::nullopt },
        { "invalid second byte", "\x81\x20", std::nullopt },
        { "unassigned double-byte code", "\x85\x40", std::nullopt },
        { "unassigned single byte", "\x80", std::nullopt },
        { "code of the user-defined area", "a\xF0\x40", std::nullopt },
    };
    for (const Case &c : decoded) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Cp932ToUtf16(c.cp932), c.utf16);
    }
    const std::size_t codesBefore = UserAreaCodesInUse();
    const Case encoded[] = {
        { "empty", "", u"" },
        { "control codes are ASCII", "\x1A\x1C\x7F", u"\x1A\x1C\x7F" },
        { "so and hyo with trail 5C", "\x83\x5C\x95\x5C", u"ソ表" },
        { "a character held twice takes its NEC code", "\x87\x8A", u"㈱" },
        { "yen sign gets no best fit", {}, u"¥" },
        { "wave dash U+301C is not the code page's tilde", {}, u"〜" },
        { "combining voiced mark", {}, u"か\u3099" },
        { "emoji takes no code", {}, u"😀" },
        { "soft hyphen does not vanish", {}, u"a\u00ADb" },
        { "zero width joiner does not vanish", {}, u"a\u200Db" },
        { "a character ICU's table takes one way only", {}, u"\uF86F" },
        { "private use character of the user-defined area", {}, u"\uE000" },
        { "lone surrogate", {}, std::u16string(1, char16_t { 0xD800 }) },
    };
    for (const Case &c : encoded) {
        SCOPED_TRACE(c.label);
        const std::optional<std::string> cp932 = Utf16ToCp932(*c.utf16);
        EXPECT_EQ(
            cp932, c.cp932.empty() && !c.utf16->empty() ? std::nullopt : std::optional(c.cp932));
    }
    EXPECT_EQ(UserAreaCodesInUse(), codesBefore);
}

// Every character of the BMP that converts converts back to itself, and
// typed or listed, it takes the same code; beyond the BMP the code page holds
// none.
TEST(EncodingTest, ExactPairRoundTripsEveryCharacter)
{
    int converted = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::u16string text(1, static_cast<char16_t>(c));
        if (const std::optional<std::string> cp932 = Utf16ToCp932(text)) {
            ++converted;
            ASSERT_EQ(Cp932ToUtf16(*cp932), std::optional(text)) << static_cast<int>(c);
            const std::optional<std::string> disk = Cp932ToDiskName(*cp932);
            // No name on disk holds a NUL byte.
            if (c == 0) {
                EXPECT_EQ(disk, std::nullopt);
                continue;
            }
            ASSERT_TRUE(disk.has_value()) << static_cast<int>(c);
            ASSERT_EQ(Utf8ToCp932Lossy(*disk), *cp932) << static_cast<int>(c);
        }
    }
    EXPECT_GT(converted, 7000);
    EXPECT_EQ(Utf16ToCp932(u"𠮷"), std::nullopt);
}

TEST(EncodingTest, Utf8Validity)
{
    struct Case {
        const char *label;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        { "empty", "", true },
        { "ascii", "abc", true },
        { "japanese", "表示", true },
        { "emoji", "😀", true },
        { "overlong slash", "\xC0\xAF", false },
        { "surrogate", "\xED\xA0\x80", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "truncated at the end", "\xE3\x81", false },
        { "Shift-JIS hyo", "\x95\x5C", false },
        { "half-width katakana byte", "\xB1", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
    EXPECT_TRUE(IsAscii("a\x7F"));
    EXPECT_FALSE(IsAscii("a\x80"));
}

// The names on disk convert by a table learnt from ICU's conversion; the
// text shown converts through ICU each time. Where a name converts exactly,
// both give the same UTF-8, and where it does not, the shown text holds a
// replacement character. Every one- and two-byte string, and longer ones
// built from the characters that behave differently: lead bytes at the end,
// invalid trail bytes, NUL, unmapped codes, the user-defined area, both
// spellings of the characters with two codes, the control codes ICU moves.
TEST(EncodingTest, DiskNamesConvertAsTheShownTextDoes)
{
    std::string converted;
    const auto agrees = [&converted](std::string_view name) {
        const bool ok = Cp932ToDiskName(name, converted);
        const std::optional<std::string> once = Cp932ToDiskName(name);
        if (ok != once.has_value() || (ok && *once != converted))
            return false;
        const std::string shown = Cp932ToUtf8Lossy(name);
        if (name.find('\0') != std::string_view::npos)
            return !ok;
        return ok ? converted == shown : shown.find("\xEF\xBF\xBD") != std::string::npos;
    };
    for (unsigned first = 0; first < 256; ++first) {
        const std::string one(1, static_cast<char>(first));
        ASSERT_TRUE(agrees(one)) << "byte " << first;
        for (unsigned second = 0; second < 256; ++second) {
            const std::string two = one + static_cast<char>(second);
            ASSERT_TRUE(agrees(two)) << "bytes " << first << " " << second;
        }
    }
    const std::vector<std::string> pieces = { "a", "\x82\xA0", "\x81", "\x81\x20", "\x85\x40",
        "\xF0\x40", "\xF9\xFC", "\xFA\x40", "\x81\xE0", "\x87\x90", "\xB1", "\x80", "\xA0", "\xFD",
        std::string(1, '\0'), "\x88\x9F", "\\", "\xEE\xEF", "\x1A", "\x1C", "\x7F" };
    test::RepeatableRandom next(99u);
    for (int i = 0; i < 20000; ++i) {
        std::string name;
        for (int n = 0; n < 4; ++n)
            name += pieces[next(static_cast<std::uint32_t>(pieces.size()))];
        ASSERT_TRUE(agrees(name)) << ::testing::PrintToString(name);
    }
}

} // namespace
} // namespace velmaro
