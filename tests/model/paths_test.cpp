#include "model/paths.h"

#include <string>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

TEST(PathsTest, AbsolutePathResolvesStepsByName)
{
    struct Case {
        const char *label;
        const char *path;
        const char *currentDir;
        const char *absolute;
    };
    const Case cases[] = {
        { "absolute stays", "/usr/share", "/home/a", "/usr/share" },
        { "relative joins the current folder", "docs", "/home/a", "/home/a/docs" },
        { "dot and repeated slashes go", "./sub//./x/", "/home/a", "/home/a/sub/x" },
        { "dot-dot takes back a name", "../b", "/home/a", "/home/b" },
        { "dot-dot stops at the top", "/../../etc", "/", "/etc" },
        { "the top alone", "..", "/", "/" },
        { "names are bytes", "\x95\x5C/..", "/", "/" },
        { "a name of dots is a name", "...", "/x", "/x/..." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AbsolutePath(c.path, c.currentDir), c.absolute);
    }
}

TEST(PathsTest, JoinPathJoinsWithOneSlash)
{
    EXPECT_EQ(JoinPath("/", "usr"), "/usr");
    EXPECT_EQ(JoinPath("/home/a", "b"), "/home/a/b");
    EXPECT_EQ(JoinPath("/home/a/", "b"), "/home/a/b");
}

TEST(PathsTest, CurrentDirectoryIsAbsolute)
{
    const std::string current = CurrentDirectory();
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.front(), '/');
    EXPECT_EQ(AbsolutePath(".", current), AbsolutePath(current, "/"));
}

} // namespace
} // namespace velmaro
