#include "model/apperror.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(AppErrorTest, DotAppendedAfterCharactersThatSortAfterDot)
{
    struct Case {
        const char *label;
        std::string text;
        std::string shown;
    };
    // The dot is 0x2E: ")" (0x29) and a blank (0x20) sort before it and gain nothing, "/" (0x2F)
    // does. The Japanese text ends in a byte above 0x7F, which must not compare as negative.
    const Case cases[] = {
        { "empty", "", "" },
        { "letter", "Access denied", "Access denied." },
        { "ends with dot", "Failed.", "Failed." },
        { "ends with closing parenthesis", "I/O error (5)", "I/O error (5)" },
        { "ends with slash", "a/", "a/." },
        { "ends with blank", "a ", "a " },
        { "japanese", "クリップボードを開くことができません",
            "クリップボードを開くことができません." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AppErrorText(c.text), c.shown);
    }
}

} // namespace
} // namespace velmaro
