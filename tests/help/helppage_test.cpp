// The help file reader's handling of links and declared charsets.

#include "help/helppage.h"

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(ResolveHelpPath, ResolvesLinksInsideTheFile)
{
    struct Case {
        const char *label;
        const char *base;
        const char *link;
        const char *path;
    };
    const Case cases[] = {
        { "a page at the top", "/index.html", "screen.html", "/screen.html" },
        { "from the root", "/", "index.html", "/index.html" },
        { "an absolute link", "/sub/page.html", "/index.html", "/index.html" },
        { "into a folder", "/index.html", "sub/page.html", "/sub/page.html" },
        { "up from a folder", "/sub/page.html", "../index.html", "/index.html" },
        { "up past the top stays at the top", "/index.html", "../../index.html", "/index.html" },
        { "dots in between", "/a/b/page.html", "./../c/./x.html", "/a/c/x.html" },
        { "the fragment is kept", "/index.html", "exec.html#errors", "/exec.html#errors" },
        { "a fragment alone stays on the page's folder", "/sub/page.html", "#top", "/sub/#top" },
        { "a page of a named file", "/index.html", "ms-its:Velmaro.chm::/undo.html", "/undo.html" },
        { "a page of a file without the prefix", "/index.html", "Velmaro.chm::/sub/x.html",
            "/sub/x.html" },
        { "an empty base", "", "index.html", "/index.html" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ResolveHelpPath(c.base, c.link), c.path);
    }
}

TEST(DeclaredCharset, ReadsTheDeclarationOfAPageOrStyleSheet)
{
    struct Case {
        const char *label;
        const char *text;
        const char *charset;
    };
    const Case cases[] = {
        { "http-equiv meta",
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=windows-31j\">",
            "windows-31j" },
        { "meta charset, upper case", "<HTML><HEAD><META CHARSET=\"Shift_JIS\"></HEAD>",
            "shift_jis" },
        { "unquoted", "<meta http-equiv=Content-Type content=text/html;charset=utf-8>", "utf-8" },
        { "a meta without a charset is skipped",
            "<meta name=\"author\" content=\"x\"><meta charset='euc-jp'>", "euc-jp" },
        { "a style sheet's rule", "@charset \"Shift_JIS\";\nbody {}", "shift_jis" },
        { "no declaration", "<html><body>charset=utf-8</body></html>", "" },
        { "empty", "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DeclaredCharset(c.text), c.charset);
    }
}

TEST(DecodeCharset, DecodesJapaneseCodePagesAndFallsBack)
{
    // ヘルプ in code page 932; 表 has the trail byte 0x5C.
    EXPECT_EQ(DecodeCharset("\x83\x77\x83\x8b\x83\x76", "windows-31j"), QStringLiteral("ヘルプ"));
    EXPECT_EQ(DecodeCharset("\x95\x5c", "Shift_JIS"), QStringLiteral("表"));
    EXPECT_EQ(DecodeCharset("\xe8\xa1\xa8", "utf-8"), QStringLiteral("表"));
    // A charset nobody knows reads as windows-1252 rather than failing.
    EXPECT_EQ(DecodeCharset("caf\xe9", "no-such-charset"), QStringLiteral("café"));
    // A lead byte at the end forms no character.
    EXPECT_EQ(DecodeCharset("a\x83", "windows-31j"), QStringLiteral("a\uFFFD"));
}

} // namespace
} // namespace velmaro
