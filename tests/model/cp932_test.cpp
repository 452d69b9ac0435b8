#include "model/cp932.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

// Bytes used below: ソ = 83 5C, 表 = 95 5C, 示 = 8E A6, フ = 83 74,
// ト = 83 67, ダ = 83 5F, あ = 82 A0, い = 82 A2, － = 81 7C,
// half-width ｱ ｲ ｳ = B1 B2 B3, ﾟ = DF.

TEST(Cp932Test, LeadBytesAreTheTwoRangesOnly)
{
    struct Case {
        unsigned char byte;
        bool lead;
    };
    const Case cases[] = {
        { 0x00, false },
        { 0x5C, false },
        { 0x7F, false },
        { 0x80, false },
        { 0x81, true },
        { 0x9F, true },
        { 0xA0, false },
        { 0xA1, false },
        { 0xDF, false },
        { 0xE0, true },
        { 0xFC, true },
        { 0xFD, false },
        { 0xFF, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(IsLeadByte(c.byte), c.lead);
    }
}

TEST(Cp932Test, CharBoundaries)
{
    // a | ソ | ｱ | lone lead byte at the end
    const std::string s = "a\x83\x5C\xB1\x82";
    struct Case {
        const char *label;
        std::size_t index;
        bool boundary;
    };
    const Case cases[] = {
        { "start", 0, true },
        { "after single byte", 1, true },
        { "second byte of double-byte character", 2, false },
        { "after double-byte character", 3, true },
        { "half-width katakana is one byte", 4, true },
        { "end after a lone lead byte", 5, true },
        { "past the end", 6, false },
        { "far past the end", 100, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsCharBoundary(s, c.index), c.boundary);
    }
    EXPECT_TRUE(IsCharBoundary("", 0));
    EXPECT_FALSE(IsCharBoundary("", 1));
}

TEST(Cp932Test, AnsiPosFindsOnlyWholeCharacterStarts)
{
    struct Case {
        const char *label;
        std::string sub;
        std::string s;
        std::size_t pos;
    };
    const Case cases[] = {
        { "at the start", "a", "abc", 1 }, { "at the end", "c", "abc", 3 },
        { "first of two", "ab", "abab", 1 }, { "whole text", "abc", "abc", 1 },
        { "case differs", "A", "abc", 0 }, { "not found", "x", "abc", 0 },
        { "empty sub", "", "abc", 0 }, { "empty text", "a", "", 0 }, { "both empty", "", "", 0 },
        { "sub longer than text", "abcd", "abc", 0 },
        { "trail 5C of so is no backslash", "\\", "\x83\x5C.txt", 0 },
        { "trail 5C of hyo is no backslash", "\\", "\x95\x5C\x8E\xA6", 0 },
        { "real backslash behind so", "\\", "\x83\x5C\\", 3 },
        { "trail 7C is no bar", "|", "\x81\x7C", 0 },
        { "hit on a trail byte, search goes on", "_", "\x83\x5F_x.txt", 3 },
        { "only hit on a trail byte", "\x5F\x83", "\x83\x5F\x83\x5F", 0 },
        { "hit straddling two characters", "\xA0\x82", "\x82\xA0\x82\xA2", 0 },
        { "double-byte sub", "\x83\x5C", "a\x83\x5C", 2 },
        { "double-byte sub after double-byte", "\x82\xA2", "\x82\xA0\x82\xA2", 3 },
        { "half-width katakana are single bytes", "\xB2", "\xB1\xB2\xB3", 2 },
        { "backslash after half-width katakana", "\\", "\xDF\\", 2 },
        { "lead byte as last byte of text", "\x82", "ab\x82", 3 },
        { "sub ending in the lone lead byte", "b\x82", "ab\x82", 2 },
        { "sub running past a lone lead byte", "\x82\x61", "a\x82", 0 }, // 0x61 = a
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AnsiPos(c.sub, c.s), c.pos);
    }
}

// AnsiPos as its definition reads, written out with IsCharBoundary.
std::size_t ReferencePos(std::string_view sub, std::string_view s)
{
    if (sub.empty())
        return 0;
    for (std::size_t i = 0; i + sub.size() <= s.size(); ++i) {
        if (IsCharBoundary(s, i) && s.substr(i, sub.size()) == sub)
            return i + 1;
    }
    return 0;
}

// The occurrences a replace-all walks, as repeated searches of the rest.
std::vector<std::size_t> ReferenceOccurrences(std::string_view sub, std::string_view s)
{
    std::vector<std::size_t> expected;
    for (std::size_t from = 0, pos; (pos = ReferencePos(sub, s.substr(from))) != 0;
         from += pos - 1 + sub.size())
        expected.push_back(from + pos - 1);
    return expected;
}

// AnsiPos and ForEachOccurrence against their definitions.
void ExpectSearchAgrees(const std::string &sub, const std::string &s)
{
    ASSERT_EQ(AnsiPos(sub, s), ReferencePos(sub, s))
        << testing::PrintToString(sub) << " in " << testing::PrintToString(s);
    std::vector<std::size_t> found;
    ForEachOccurrence(sub, s, true, [&](std::size_t at) { found.push_back(at); });
    EXPECT_EQ(found, ReferenceOccurrences(sub, s))
        << testing::PrintToString(sub) << " in " << testing::PrintToString(s);
}

// Every string up to 7 bytes over an alphabet of a letter, a lead byte, the
// byte 0x5C (backslash, or the second byte of ソ after 0x83) and a half-width
// katakana: AnsiPos against the definition written out with IsCharBoundary,
// and the occurrences a replace-all walks against repeated searches of the
// rest. Lone lead bytes at the end and hits on second bytes all occur.
TEST(Cp932Test, SearchAgreesWithItsDefinitionOnEveryShortString)
{
    const std::string alphabet = "a\x83\\\xB1";
    std::vector<std::string> texts = { "" };
    std::vector<std::string> level = { "" };
    for (int length = 1; length <= 7; ++length) {
        std::vector<std::string> next;
        for (const std::string &s : level) {
            for (char c : alphabet)
                next.push_back(s + c);
        }
        texts.insert(texts.end(), next.begin(), next.end());
        level = std::move(next);
    }
    for (const std::string &sub : texts) {
        if (sub.empty() || sub.size() > 2)
            continue;
        for (const std::string &s : texts)
            ASSERT_NO_FATAL_FAILURE(ExpectSearchAgrees(sub, s));
    }
}

// The search reads longer texts eight bytes at a time: texts of 8 to 40
// bytes over the same alphabet, drawn at random with a fixed seed, put hits,
// second bytes and runs of lead bytes on every side of each eight-byte step
// and in the bytes left over behind the last one.
TEST(Cp932Test, SearchAgreesWithItsDefinitionOnLongerTexts)
{
    const std::string alphabet = "a\x83\\\xB1";
    std::vector<std::string> subs;
    for (char c : alphabet) {
        subs.push_back(std::string(1, c));
        for (char d : alphabet)
            subs.push_back(std::string { c, d });
    }
    subs.push_back("a\x83\\");
    subs.push_back("\x83\x83\x83");
    std::mt19937 random(932);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (std::size_t length = 8; length <= 40; ++length) {
        for (int i = 0; i < 40; ++i) {
            std::string s;
            for (std::size_t k = 0; k < length; ++k)
                s += alphabet[pick(random)];
            for (const std::string &sub : subs)
                ASSERT_NO_FATAL_FAILURE(ExpectSearchAgrees(sub, s));
        }
    }
}

// The byte search finds a zero byte at every place of texts of every length
// that whole words, a masked last word or a short loop cover, and from every
// start before it.
TEST(Cp932Test, FindByteFindsAZeroByteAtEveryPlace)
{
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::string plain(length, '\x80');
        EXPECT_EQ(detail::FindByte(plain.data(), 0, length, '\0'), length) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string text = plain;
            text[at] = '\0';
            for (std::size_t from = 0; from <= at; ++from) {
                EXPECT_EQ(detail::FindByte(text.data(), from, length, '\0'), at)
                    << length << " " << at << " " << from;
            }
        }
    }
    // Bytes next to a zero byte that the word arithmetic could mistake for one.
    const std::string_view near = "\x01\x7F\x80\xFF\x01\x7F\x80\xFF\x01";
    EXPECT_EQ(detail::FindByte(near.data(), 0, near.size(), '\0'), near.size());
}

TEST(Cp932Test, CharLengthStepsOverWholeCharacters)
{
    // a | ソ | ｱ | lone lead byte at the end
    const std::string s = "a\x83\x5C\xB1\x82";
    const std::size_t lengths[] = { 1, 2, 1, 1, 1 }; // at each byte, second bytes included
    for (std::size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CharLength(s, i), lengths[i]);
    }
    EXPECT_EQ(CharLength("\xF0\x40", 0), 2u); // a user-defined code is a character too
}

TEST(Cp932Test, UserAreaCodesNumberTheAreaOneToOne)
{
    for (std::size_t index = 0; index < UserAreaCodeCount; ++index) {
        const auto code = UserAreaCode(index);
        const auto lead = static_cast<unsigned char>(code[0]);
        const auto trail = static_cast<unsigned char>(code[1]);
        ASSERT_TRUE(IsLeadByte(lead)) << index;
        ASSERT_TRUE(IsUserAreaCode(lead, trail)) << index;
        ASSERT_EQ(UserAreaIndex(lead, trail), index);
    }
    struct Case {
        unsigned char lead, trail;
        bool code;
    };
    const Case cases[] = { { 0xF0, 0x40, true }, { 0xF9, 0xFC, true }, { 0xF0, 0x7F, false },
        { 0xF0, 0x3F, false }, { 0xF0, 0xFD, false }, { 0xEF, 0x40, false },
        { 0xFA, 0x40, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.lead) << " " << int(c.trail));
        EXPECT_EQ(IsUserAreaCode(c.lead, c.trail), c.code);
    }
    EXPECT_EQ(UserAreaIndex(0xF0, 0x80), 63u);
    EXPECT_EQ(UserAreaIndex(0xF9, 0xFC), UserAreaCodeCount - 1);
}

TEST(Cp932Test, NameParts)
{
    struct Case {
        const char *label;
        std::string path;
        std::string name; // ExtractFileName(path)
        std::string base; // ChangeFileExt(name, "")
        std::string ext; // ExtractFileExt(name)
    };
    const Case cases[] = {
        { "two dots", "archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz" },
        { "no extension", "README", "README", "README", "" },
        { "leading dot is all extension", ".profile", ".profile", "", ".profile" },
        { "trailing dot", "a.", "a.", "a", "." },
        { "hyo keeps its whole name", "\x95\x5C\x8E\xA6.txt", "\x95\x5C\x8E\xA6.txt",
            "\x95\x5C\x8E\xA6", ".txt" },
        { "sofuto keeps its whole name", "\x83\x5C\x83\x74\x83\x67.txt",
            "\x83\x5C\x83\x74\x83\x67.txt", "\x83\x5C\x83\x74\x83\x67", ".txt" },
        { "path with backslash and drive", "C:\\data\\report.txt", "report.txt", "report", ".txt" },
        { "drive without backslash", "C:report.txt", "report.txt", "report", ".txt" },
        { "path ending in hyo", "C:\\data\\\x95\x5C", "\x95\x5C", "\x95\x5C", "" },
        { "path ending in backslash", "C:\\data\\", "", "", "" },
        { "half-width katakana", "\xB1\xB2.txt", "\xB1\xB2.txt", "\xB1\xB2", ".txt" },
        { "backslash after half-width katakana", "\xDF\\x.txt", "x.txt", "x", ".txt" },
        { "lead byte as last byte", "abc.tx\x82", "abc.tx\x82", "abc", ".tx\x82" },
        { "lone lead byte after backslash", "ab\\\x95", "\x95", "\x95", "" },
        { "lead byte takes the dot behind it", "ab\x82.txt", "ab\x82.txt", "ab\x82.txt", "" },
        { "empty", "", "", "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name(ExtractFileName(c.path));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(ChangeFileExt(name, ""), c.base);
        EXPECT_EQ(ExtractFileExt(name), c.ext);
        EXPECT_EQ(BaseLength(name), c.base.size());
    }
}

TEST(Cp932Test, ExtensionEndsAtPathDelimiters)
{
    struct Case {
        const char *label;
        std::string path;
        std::string ext;
    };
    const Case cases[] = {
        { "dot before backslash", "dir.d\\file", "" },
        { "dot before colon", "a.b:c", "" },
        { "trail 5C after the dot is no backslash", "a.\x95\x5C", ".\x95\x5C" },
        { "backslash after half-width katakana", "a.\xB1\\b", "" },
        { "dot after backslash", "dir\\file.txt", ".txt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(BaseLength(c.path), c.path.size() - c.ext.size());
    }
}

TEST(Cp932Test, ChangeFileExtReplacesTheExtension)
{
    struct Case {
        const char *label;
        std::string name;
        std::string ext;
        std::string result;
    };
    const Case cases[] = {
        { "replace", "a.txt", ".doc", "a.doc" },
        { "add", "README", ".md", "README.md" },
        { "leading dot name", ".profile", ".x", ".x" },
        { "last dot only", "archive.tar.gz", ".bz2", "archive.tar.bz2" },
        { "trail 5C base", "\x95\x5C.txt", ".csv", "\x95\x5C.csv" },
        { "empty name", "", ".txt", ".txt" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.result);
    }
}

} // namespace
} // namespace velmaro
