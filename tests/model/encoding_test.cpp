#include "encoding.h"

#include <string>

#include <gtest/gtest.h>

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
    { "user-defined area", "\uE000", "\xF0\x40" },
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

TEST(EncodingTest, CharactersOutsideCodePage932BecomeOneQuestionMarkEach)
{
    const ExactCase cases[] = {
        { "emoji", "😀a.txt", "?a.txt" },
        { "two emoji between kanji", "表😀😀示", "\x95\x5C??\x8E\xA6" },
        { "korean", "한국.txt", "??.txt" },
        { "yen sign never becomes a backslash", "¥", "?" },
        { "wave dash", "〜", "?" },
        { "combining mark", "e\u0301", "e?" },
    };
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf8ToCp932Lossy(c.utf8), c.cp932);
        EXPECT_EQ(DiskNameToCp932(c.utf8), c.cp932);
    }
}

TEST(EncodingTest, DiskNamesThatAreNotUtf8)
{
    const ExactCase cases[] = {
        // utf8 holds the bytes on disk here.
        { "legacy Shift-JIS taken as it stands", "\x95\x5C\x8E\xA6.txt", "\x95\x5C\x8E\xA6.txt" },
        { "legacy half-width katakana", "\xB1\xB2.txt", "\xB1\xB2.txt" },
        { "legacy user-defined character", "\xF0\x40", "\xF0\x40" },
        { "valid in neither", "\x80\xFF", "??" },
        { "neither, ASCII kept", "a\xFF\x62", "a?b" }, // 0x62 = b
        { "lead byte at the end", "abc\x82", "abc?" },
    };
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DiskNameToCp932(c.utf8), c.cp932);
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
        { "NUL kept", std::string("a\0あ", 5), std::string("a\0\x82\xA0", 4) },
    };
    for (const ExactCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Cp932ToUtf8Lossy(c.cp932), c.utf8);
    }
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

} // namespace
} // namespace velmaro
