#include "textsearch.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cp932.h"

using namespace velmaro;

namespace {

// Every string up to 7 bytes over an alphabet of a letter, a lead byte, the
// byte 0x5C (backslash, or the trail byte of ソ after 0x83) and a half-width
// katakana, searched for every text of 1 or 2 bytes over the same alphabet:
// FindText must agree with AnsiPos on each, including a lead byte as the
// last byte and matches that begin on a trail byte.
TEST(TextSearchTest, AgreesWithAnsiPosOnEveryShortString)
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
    std::vector<std::string> subs = { "" };
    for (const std::string &t : texts) {
        if (!t.empty() && t.size() <= 2)
            subs.push_back(t);
    }
    for (const std::string &sub : subs) {
        for (const std::string &s : texts)
            ASSERT_EQ(FindText(sub, s), AnsiPos(sub, s))
                << testing::PrintToString(sub) << " in " << testing::PrintToString(s);
    }
}

// Longer texts, searched a word of eight bytes at a time: mostly filler with
// the alphabet's bytes sprinkled in, so that occurrences, trail-byte
// candidates and runs of lead bytes fall at every offset of a word, across
// word ends and within the last bytes that fill no word.
TEST(TextSearchTest, AgreesWithAnsiPosOnLongerStrings)
{
    const std::string alphabet = "a\x83\\\xB1";
    const std::vector<std::string> subs = { "a", "\x83", "\\", "\xB1", "a\x83", "\x83\\", "\\a",
        "\xB1\x83", "\x83\x83", "xa", "a\x83\\", "\x83\\x", "xxxxxxxxa" };
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        std::string s(8 + random() % 33, 'x');
        for (char &c : s) {
            if (random() % 4 == 0)
                c = alphabet[random() % alphabet.size()];
        }
        for (const std::string &sub : subs)
            ASSERT_EQ(FindText(sub, s), AnsiPos(sub, s))
                << testing::PrintToString(sub) << " in " << testing::PrintToString(s);
    }
}

} // namespace
