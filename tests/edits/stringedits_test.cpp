#include "edits/stringedits.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/cp932.h"
#include "support/cp932text.h"

using namespace velmaro;

namespace {

// Positions count from 1. Anything below 1 acts as 1, and anything above size + 1 acts as size +
// 1: "abc.txt" has 7 bytes, so position 7 inserts before the last t, while 8 and 20 both append.
TEST(StringEditsTest, InsertAtCountsBytesAndClampsThePosition)
{
    struct Case {
        const char *label;
        std::string name;
        std::ptrdiff_t position;
        std::string text;
        std::string expected;
    };
    // The two characters of the double-byte name are 82 A0 and 82 A2, so position 3 falls between
    // them and position 2 between 82 and A0. The last literal is broken after \x5C because b is a
    // hexadecimal digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        { "position 0 goes in front", "abc.txt", 0, "x", "xabc.txt" },
        { "position 1 goes in front", "abc.txt", 1, "x", "xabc.txt" },
        { "negative position goes in front", "abc.txt", -5, "x", "xabc.txt" },
        { "middle", "abc.txt", 3, "x", "abxc.txt" },
        { "last byte position goes before the last byte", "abc.txt", 7, "x", "abc.txxt" },
        { "one past the end goes behind", "abc.txt", 8, "x", "abc.txtx" },
        { "far past the end goes behind", "abc.txt", 20, "x", "abc.txtx" },
        { "empty text leaves the name", "abc.txt", 2, "", "abc.txt" },
        { "empty name takes the text", "", 3, "x", "x" },
        { "after a double-byte character", Cp(u8"あい.txt"), 3, "x", Cp(u8"あxい.txt") },
        { "inside a double-byte character splits it", Cp(u8"あい.txt"), 2, "x",
            "\x82"
            "x"
            "\xA0"
                + Cp(u8"い.txt") },
        { "inside so whose trail byte is 5C", Cp(u8"ソ.txt"), 2, "x", "\x83x\\.txt" },
        { "after hyo whose trail byte is 5C", Cp(u8"表.txt"), 3, "_", Cp(u8"表_.txt") },
        { "between half-width katakana", "\xB1\xB2.txt", 2, "x", "\xB1x\xB2.txt" },
        { "behind a lead byte as last byte", "ab\x83", 4, "x", "ab\x83x" },
        { "before a lead byte as last byte", "ab\x83", 3, "x", "abx\x83" },
        { "double-byte text", "ab", 2, Cp(u8"ソ"),
            "a\x83\x5C"
            "b" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(InsertAt(c.name, c.position, c.text), c.expected);
    }
}

// Unlike InsertAt, a start outside the name is not clamped: 0, -1 or size + 1 leaves the name as
// it is. Only the count is cut to what remains, so start 2 with count 99 on "abcdef" removes
// bcdef.
TEST(StringEditsTest, DeleteBytesRemovesARangeOrNothing)
{
    struct Case {
        const char *label;
        std::string name;
        std::ptrdiff_t start;
        std::ptrdiff_t count;
        std::string expected;
    };
    // Halves of characters may remain: hyo is 95 5C, and deleting its first byte leaves 5C, which
    // then reads as a backslash.
    const Case cases[] = {
        { "first byte", "abc", 1, 1, "bc" },
        { "middle range", "abcdef", 2, 3, "aef" },
        { "count past the end cuts to the end", "abcdef", 2, 99, "a" },
        { "last byte", "abcdef", 6, 1, "abcde" },
        { "whole name", "abcdef", 1, 6, "" },
        { "start 0 deletes nothing", "abc", 0, 1, "abc" },
        { "negative start deletes nothing", "abc", -1, 3, "abc" },
        { "start one past the end deletes nothing", "abc", 4, 1, "abc" },
        { "count 0 deletes nothing", "abc", 1, 0, "abc" },
        { "negative count deletes nothing", "abc", 1, -2, "abc" },
        { "empty name", "", 1, 1, "" },
        { "whole double-byte character", Cp(u8"あい"), 1, 2, Cp(u8"い") },
        { "second byte of so leaves its lead byte", Cp(u8"ソa"), 2, 1,
            "\x83"
            "a" },
        { "first byte of hyo leaves a lone 5C", Cp(u8"表a"), 1, 1, "\\a" },
        { "half-width katakana and mark", "\xB6\xDE\xB1", 2, 1, "\xB6\xB1" },
        { "lead byte as last byte", "ab\x83", 3, 1, "ab" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DeleteBytes(c.name, c.start, c.count), c.expected);
    }
}

// A count above the length is ignored, not cut. The results equal those of DeleteBytes with start
// size - count + 1: "abcd" and 2 give start 3, while "ab" and 5 give start -2, which deletes
// nothing.
TEST(StringEditsTest, DeleteLastBytesCountsFromTheEnd)
{
    struct Case {
        const char *label;
        std::string name;
        std::ptrdiff_t count;
        std::string expected;
    };
    const Case cases[] = {
        { "two bytes", "abcd", 2, "ab" },
        { "count equal to the length empties", "ab", 2, "" },
        { "count larger than the length deletes nothing", "ab", 5, "ab" },
        { "count 0 deletes nothing", "ab", 0, "ab" },
        { "one byte of so leaves its lead byte last", Cp(u8"aソ"), 1, "a\x83" },
        { "one byte of hyo", Cp(u8"表"), 1, "\x95" },
        { "half-width mark", "\xB6\xDE", 1, "\xB6" },
        { "empty name", "", 1, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DeleteLastBytes(c.name, c.count), c.expected);
    }
}

// The result is the part behind the delimiter, the delimiter, then the part in front. "a-b-c"
// splits into a and b-c and so becomes "b-c-a". An empty delimiter, or one that is not found,
// leaves the name unchanged.
TEST(StringEditsTest, SwapAroundSplitsAtTheFirstDelimiterOnACharacterBoundary)
{
    struct Case {
        const char *label;
        std::string name;
        std::string delimiter;
        std::string expected;
    };
    // In the da case the bytes are 83 5F 5F 78: the 5F at byte 2 belongs to da, so the split has
    // to be at byte 3. A search by bytes would cut da in half.
    const Case cases[] = {
        { "simple", "abc-def", "-", "def-abc" },
        { "twice: only the first splits", "a-b-c", "-", "b-c-a" },
        { "delimiter first", "-abc", "-", "abc-" },
        { "delimiter last", "abc-", "-", "-abc" },
        { "delimiter is the name", "-", "-", "-" },
        { "extension inside the swap", "abc-def.txt", "-", "def.txt-abc" },
        { "several-byte delimiter", Cp(u8"山田--太郎"), "--", Cp(u8"太郎--山田") },
        { "empty delimiter", "abc-def", "", "abc-def" },
        { "delimiter not found", "abc-def", "_", "abc-def" },
        { "trail byte of da is no underscore", Cp(u8"ダ_x"), "_", Cp(u8"x_ダ") },
        { "trail byte 5C of so is no backslash", Cp(u8"ソa\\b"), "\\", Cp(u8"b\\ソa") },
        { "only a trail byte 5C: not found", Cp(u8"表示"), "\\", Cp(u8"表示") },
        { "half-width katakana delimiter", "\xB1\xB0\xB2", "\xB0", "\xB2\xB0\xB1" },
        { "double-byte delimiter", Cp(u8"上・下"), Cp(u8"・"), Cp(u8"下・上") },
        { "lead byte as last byte", "a-\x83", "-", "\x83-a" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(SwapAround(c.name, c.delimiter), c.expected);
    }
}

// The search goes on behind each occurrence and never looks at inserted text. That is why
// replacing "a" by "aa" ends at all, and why "aaa" with "aa" replaced by "b" gives "ba": the
// second a is already used up.
TEST(StringEditsTest, StringReplaceGoesLeftToRightWithoutResearching)
{
    struct Case {
        const char *label;
        std::string text;
        std::string oldText;
        std::string newText;
        bool replaceAll;
        std::string expected;
    };
    // An empty text to find changes nothing. In the case of trail byte 41 the text is 83 41 41,
    // and only the last byte is a real capital A.
    const Case cases[] = {
        { "all", "banana.txt", "a", "b", true, "bbnbnb.txt" },
        { "first only", "banana.txt", "a", "b", false, "bbnana.txt" },
        { "case differs: not found", "banana.txt", "A", "b", true, "banana.txt" },
        { "by nothing", "banana.txt", "an", "", true, "ba.txt" },
        { "inserted text is not searched again", "ab.txt", "a", "aa", true, "aab.txt" },
        { "no overlap", "aaa.txt", "aa", "b", true, "ba.txt" },
        { "extension too", "txt.txt", "txt", "doc", true, "doc.doc" },
        { "whole text by nothing", "abc.txt", "abc.txt", "", true, "" },
        { "empty text to find", "abc.txt", "", "x", true, "abc.txt" },
        { "occurrence at the very end", "abc", "c", "x", true, "abx" },
        { "empty text", "", "a", "b", true, "" },
        { "trail byte of a is no capital A", Cp(u8"アA"), "A", "b", true, Cp(u8"アb") },
        { "trail byte 5C of so is no backslash", Cp(u8"ソ\\"), "\\", "_", true, Cp(u8"ソ_") },
        { "trail byte 5C of hyo, all", Cp(u8"表\\表\\"), "\\", "-", true, Cp(u8"表-表-") },
        { "double-byte by double-byte", Cp(u8"ア.txt"), Cp(u8"ア"), Cp(u8"イ"), true,
            Cp(u8"イ.txt") },
        { "full-width differs from half-width", "\xB1\x83\x41", "\xB1", "x", true, Cp(u8"xア") },
        { "lead byte as last byte", "ab\x83", "\x83", "x", true, "abx" },
        { "long new text, every occurrence", "a-a-a", "a", std::string(300, 'n'), true,
            std::string(300, 'n') + "-" + std::string(300, 'n') + "-" + std::string(300, 'n') },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(StringReplace(c.text, c.oldText, c.newText, c.replaceAll), c.expected);
    }
}

// StringReplace as the rule reads: AnsiPos in the rest behind each
// occurrence, as a text of its own.
std::string ReplaceByAnsiPos(
    std::string_view text, std::string_view oldText, std::string_view newText, bool replaceAll)
{
    std::string out;
    while (!text.empty()) {
        // AnsiPos takes the text to find first and counts from 1, with 0 for not found, hence the
        // pos - 1 below.
        const std::size_t pos = AnsiPos(oldText, text);
        if (pos == 0)
            break;
        out.append(text.substr(0, pos - 1)).append(newText);
        // Cutting the occurrence off makes the next search start afresh. If oldText ends in a lead
        // byte, as "a\x83" does, the byte behind it is now read as the start of a character and
        // not as a trail byte. The loop ends because the callers pass no empty oldText, so each
        // pass shortens the text.
        text.remove_prefix(pos - 1 + oldText.size());
        if (!replaceAll)
            break;
    }
    // Both breaks leave the part not yet copied in text, so it is appended here unchanged.
    return out.append(text);
}

// Texts up to three blocks of 64 bytes long, mostly filler with a letter, a
// lead byte, 0x5C and a half-width katakana sprinkled in: occurrences,
// trail-byte candidates, runs of lead bytes and occurrences that run on
// behind a lead byte fall at every offset, across word and block ends.
TEST(StringEditsTest, StringReplaceAgreesWithAnsiPosOnLongTexts)
{
    struct Replacement {
        std::string oldText;
        std::string newText;
    };
    // New texts are shorter than, as long as and longer than the old ones. Some produce the old
    // text again: "xxa" with "xa" replaced by "ax" gives "xax", which holds a new "xa" that must
    // stay.
    const Replacement replacements[] = { { "a", "b" }, { "a", "" }, { "a", "xyz" }, { "\\", "/" },
        { "\x83", "_" }, { "\x83\\", "--" }, { "a\x83", "" }, { "\xB1\xB1", "\xB1" },
        { "xa", "ax" }, { "\\x", "\x83\\" } };
    const std::string alphabet = "a\x83\\\xB1";
    // The fixed seed makes failures repeatable. The standard fixes the output of mt19937 but not
    // that of the distribution classes, so the plain remainders below give the same texts with any
    // library.
    std::mt19937 random(20240611);
    for (int i = 0; i < 5000; ++i) {
        // Lengths run from 0 to 199, so empty texts and texts a few bytes past the third block
        // (192) occur too.
        std::string text(random() % 200, 'x');
        for (char &c : text) {
            if (random() % 3 == 0)
                c = alphabet[random() % alphabet.size()];
        }
        for (const Replacement &r : replacements) {
            for (const bool all : { true, false }) {
                // The assertion leaves the test at the first mismatch, so one error does not flood
                // the output with up to 100000 failures.
                ASSERT_EQ(StringReplace(text, r.oldText, r.newText, all),
                    ReplaceByAnsiPos(text, r.oldText, r.newText, all))
                    << testing::PrintToString(r.oldText) << " in " << testing::PrintToString(text)
                    << (all ? ", all" : ", first");
            }
        }
    }
}

// Only the bytes 41 to 5A change, and only where they are characters of their own. In 83 41 41 the
// first 41 is a trail byte and stays, while the second becomes 61.
TEST(StringEditsTest, LowerCaseFoldsSingleByteLettersOnly)
{
    struct Case {
        const char *label;
        std::string text;
        std::string expected;
    };
    // The symbols @ and [ lie directly beside A and Z, and ` and { beside a and z, so a range that
    // is off by one shows up. In the block cases seven letters put the lead byte at byte 8 and the
    // trail byte at byte 9, so code working on eight bytes at a time has to remember the lead byte
    // from the block before.
    const Case cases[] = {
        { "ascii", "ABC.Txt", "abc.txt" },
        { "digits and symbols stay", "A-1_@[", "a-1_@[" },
        { "full-width letters stay", Cp(u8"ＡＢＣ"), Cp(u8"ＡＢＣ") },
        { "trail byte 41 of a stays", Cp(u8"アA"), Cp(u8"アa") },
        { "trail byte 5A of se stays", Cp(u8"セZ"), Cp(u8"セz") },
        { "half-width katakana stay", "\xB1\xB2Z", "\xB1\xB2z" },
        { "lead byte as last byte", "A\x83", "a\x83" },
        { "long ascii with the neighbours of A-Z", "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[`az{\x7F",
            "@abcdefghijklmnopqrstuvwxyz[`az{\x7F" },
        { "double-byte character across eight-byte blocks", Cp(u8"ABCDEFGアABCDEFGHIJ"),
            Cp(u8"abcdefgアabcdefghij") },
        { "trail byte 5A at the start of a block", Cp(u8"ABCDEFGセZZZZZZZZ"),
            Cp(u8"abcdefgセzzzzzzzz") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LowerCase(c.text), c.expected);
    }
}

} // namespace
