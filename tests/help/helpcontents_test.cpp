// The table of contents read from a contents file: entries and their nesting,
// entity references, and the bounds that keep a hostile file from taking the
// window down.

#include "help/helpcontents.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmaro {
namespace {

QString entry(const QString &name, const QString &local = QStringLiteral("page.html"))
{
    return QStringLiteral("<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"") + name
        + QStringLiteral("\"><param name=\"Local\" value=\"") + local
        + QStringLiteral("\"></object>");
}

TEST(ParseContents, ReadsEntriesAndTheirNesting)
{
    const QString html = QStringLiteral("<html><body><ul>") + entry(QStringLiteral("一"))
        + QStringLiteral("<ul>") + entry(QStringLiteral("二"), QStringLiteral("sub/two.html#x"))
        + QStringLiteral("</ul>")
        // A heading: a name and no page.
        + QStringLiteral("<li><OBJECT TYPE=\"text/sitemap\"><PARAM NAME=\"Name\" VALUE=\"見出し\">"
                         "</OBJECT>")
        // A page and no name: the page names the entry. Not a sitemap: left out.
        + QStringLiteral("<li><object type=\"text/sitemap\"><param name=local value=three.html>"
                         "</object><object type=\"text/other\"><param name=Name value=no></object>")
        + QStringLiteral("</ul></body></html>");
    const std::vector<ContentsEntry> entries = ParseContents(html);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, QStringLiteral("一"));
    EXPECT_EQ(entries[0].local, "/page.html");
    EXPECT_EQ(entries[0].depth, 0);
    EXPECT_EQ(entries[1].name, QStringLiteral("二"));
    EXPECT_EQ(entries[1].local, "/sub/two.html#x");
    EXPECT_EQ(entries[1].depth, 1);
    EXPECT_EQ(entries[2].name, QStringLiteral("見出し"));
    EXPECT_EQ(entries[2].local, "");
    EXPECT_EQ(entries[2].depth, 0);
    EXPECT_EQ(entries[3].name, QStringLiteral("/three.html"));
}

TEST(ParseContents, DecodesEntityReferencesAndLeavesTheRest)
{
    struct Case {
        const char *label;
        QString value;
        QString name;
    };
    const QString megabyte(1 << 20, QLatin1Char('x'));
    const Case cases[] = {
        { "named", QStringLiteral("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"),
            QStringLiteral("a & b <c> \"d\" 'e'") },
        { "decimal and hexadecimal", QStringLiteral("&#26085;&#x672C;&#X8A9E;"),
            QStringLiteral("日本語") },
        { "beyond the BMP", QStringLiteral("&#x20BB7;"), QString::fromUtf8("𠮷") },
        { "a surrogate, zero and beyond Unicode stay as written",
            QStringLiteral("&#xD800;&#0;&#x110000;"), QStringLiteral("&#xD800;&#0;&#x110000;") },
        { "unknown and malformed stay as written", QStringLiteral("&copy; &#xZZ; &;"),
            QStringLiteral("&copy; &#xZZ; &;") },
        { "a reference longer than any stays", QStringLiteral("&#0000000000065;"),
            QStringLiteral("&#0000000000065;") },
        { "the longest references", QStringLiteral("&#1114111;&#x10ffff;"),
            QString::fromUcs4(U"\U0010FFFF\U0010FFFF") },
        { "an & at the end", QStringLiteral("a&"), QStringLiteral("a&") },
        { "an & and a megabyte without ;", QLatin1Char('&') + megabyte,
            (QLatin1Char('&') + megabyte).left(MaxEntryNameLength - 1) + QChar(0x2026) },
        { "many & alone, then a reference",
            QString(1000, QLatin1Char('&')) + QStringLiteral("&amp;"),
            (QString(1000, QLatin1Char('&')) + QLatin1Char('&')).left(MaxEntryNameLength - 1)
                + QChar(0x2026) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<ContentsEntry> entries
            = ParseContents(QStringLiteral("<ul>") + entry(c.value) + QStringLiteral("</ul>"));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, c.name);
    }
}

TEST(ParseContents, BoundsDepthEntriesAndTitles)
{
    // Entries nested 9,000 lists deep, and one 30,000 lists deep: every entry
    // below the deepest level stands at it.
    QString deep;
    for (int i = 0; i < 9'000; ++i)
        deep += QStringLiteral("<ul>") + entry(QStringLiteral("x"));
    std::vector<ContentsEntry> entries = ParseContents(deep);
    ASSERT_EQ(entries.size(), 9'000u);
    for (std::size_t i = 0; i < entries.size(); ++i)
        ASSERT_EQ(entries[i].depth, std::min<int>(static_cast<int>(i), MaxContentsDepth)) << i;
    entries = ParseContents(QStringLiteral("<ul>").repeated(30'000) + entry(QStringLiteral("x")));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].depth, MaxContentsDepth);

    // More entries than the contents take: the first ones, in order.
    QString many = QStringLiteral("<ul>");
    for (std::size_t i = 0; i < MaxContentsEntries + 5; ++i)
        many += entry(QString::number(i));
    entries = ParseContents(many);
    ASSERT_EQ(entries.size(), MaxContentsEntries);
    EXPECT_EQ(entries.back().name, QString::number(MaxContentsEntries - 1));

    // A long title is cut with "…", never inside a character of two units.
    struct Case {
        const char *label;
        QString name;
        QString shown;
    };
    const QString fits(MaxEntryNameLength, QLatin1Char('a'));
    const QString pairAtTheCut
        = QString(MaxEntryNameLength - 2, QLatin1Char('a')) + QString::fromUtf8("𠮷𠮷");
    const Case cases[] = {
        { "as long as the bound", fits, fits },
        { "one longer", fits + QLatin1Char('b'),
            fits.left(MaxEntryNameLength - 1) + QChar(0x2026) },
        { "a pair at the cut", pairAtTheCut,
            QString(MaxEntryNameLength - 2, QLatin1Char('a')) + QChar(0x2026) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        entries = ParseContents(entry(c.name));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, c.shown);
    }
}

TEST(ParseContents, ToleratesBrokenMarkup)
{
    struct Case {
        const char *label;
        QString html;
        std::size_t entries;
    };
    const Case cases[] = {
        { "empty", QString(), 0 },
        { "an unclosed comment hides the rest",
            QStringLiteral("<!-- ") + entry(QStringLiteral("a")), 0 },
        { "an unclosed quote runs to the end",
            QStringLiteral("<object type=\"text/sitemap\"><param name=\"Name\" value=\"a"), 0 },
        { "an object never closed",
            QStringLiteral("<ul><object type=text/sitemap><param name=Name "
                           "value=a>"),
            0 },
        { "more ends of lists than lists",
            QStringLiteral("</ul></ul></ul>") + entry(QStringLiteral("a")), 1 },
        { "a lone <", QStringLiteral("<"), 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ParseContents(c.html).size(), c.entries);
    }
}

} // namespace
} // namespace velmaro
