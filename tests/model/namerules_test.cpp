#include "model/namerules.h"

#include <string>

#include <gtest/gtest.h>

#include "model/encoding.h"

namespace velmaro {
namespace {

TEST(NameRulesTest, EachForbiddenCharacterFailsAnywhere)
{
    // Written out here rather than taken from ForbiddenNameChars, so that a
    // character missing from that list shows.
    for (const char c : std::string("\\?/\":<>*|")) {
        SCOPED_TRACE(std::string(1, c));
        EXPECT_FALSE(IsValidNameText(std::string(1, c)));
        EXPECT_FALSE(IsValidNameText("ab" + std::string(1, c)));
        EXPECT_FALSE(IsValidNameText(std::string(1, c) + "b.txt"));
        EXPECT_FALSE(IsValidNameText("\x83\x5C" + std::string(1, c))); // behind ソ
    }
}

TEST(NameRulesTest, TextsWithoutForbiddenCharacters)
{
    struct Case {
        const char *label;
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        { "empty", "", true },
        { "plain name", "report 2024.txt", true },
        { "so, trail 5C", "\x83\x5C", true },
        { "hyo, trail 5C", "\x95\x5C\x8E\xA6.txt", true },
        { "full-width minus, trail 7C", "\x81\x7C", true },
        { "user-defined codes with trail 5C and 7C", "\xF0\x5C\xF9\x7C", true },
        { "full-width colon and question mark", "\x81\x46\x81\x48", true },
        { "half-width katakana", "\xB1\xDF", true },
        { "lead byte as last byte", "a\x83", true },
        { "backslash behind half-width katakana", "\xDF\\", false },
        { "bar behind a double-byte character", "\x81\x7C|", false },
        // The byte behind a lead byte is its second byte whatever its value;
        // such a name never converts for the disk (see the encoding tests).
        { "lead byte takes a slash as second byte", "\x83/", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsValidNameText(c.text), c.valid);
    }
}

TEST(NameRulesTest, InvalidCharsMessageIsTheFixedText)
{
    const std::string expected
        = std::string("\x5C\x20\x3F\x20\x2F\x20\x22\x20\x3A\x20\x3C\x20\x3E\x20\x2A\x20\x7C"
                      "\x81\x40\x82\xCD\r\n")
        + Utf8ToCp932Lossy(u8"ファイル名には使用できません");
    EXPECT_EQ(InvalidCharsMessage.size(), 51u);
    EXPECT_EQ(std::string(InvalidCharsMessage), expected);
    EXPECT_EQ(Cp932ToUtf8Lossy(InvalidCharsMessage),
        "\\ ? / \" : < > * |\u3000は\r\nファイル名には使用できません");
}

} // namespace
} // namespace velmaro
