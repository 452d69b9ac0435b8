#include "help/helpcontents.h"

#include <algorithm>
#include <utility>

#include "help/helppage.h"

namespace velmaro {

namespace {

// A tolerant reader of the tags of an HTML text: what the contents file needs
// (lists, objects and their params), no more.
struct Tag {
    QString name; // lower case, "/ul" for an end tag
    std::vector<std::pair<QString, QString>> attributes; // names lower case

    QString attribute(const QString &key) const
    {
        for (const auto &[attributeName, value] : attributes)
            if (attributeName == key)
                return value;
        return {};
    }
};

// The longest entity reference read, "&" and ";" included: room for the
// longest of them, "&#1114111;" and "&#x10ffff;".
constexpr qsizetype MaxReferenceLength = 11;

QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A reference ends within a few characters; looking no further than
        // that keeps the decoding linear however many "&" stand alone.
        const qsizetype semicolon = text[i] == QLatin1Char('&')
            ? QStringView(text).mid(i, MaxReferenceLength).indexOf(QLatin1Char(';'))
            : -1;
        if (semicolon < 0) {
            result += text[i];
            continue;
        }
        const QString entity = text.mid(i + 1, semicolon - 1);
        char32_t code = 0;
        bool ok = true;
        if (entity.startsWith(QLatin1String("#x")) || entity.startsWith(QLatin1String("#X")))
            code = entity.mid(2).toUInt(&ok, 16);
        else if (entity.startsWith(QLatin1Char('#')))
            code = entity.mid(1).toUInt(&ok, 10);
        else if (entity == QLatin1String("amp"))
            code = '&';
        else if (entity == QLatin1String("lt"))
            code = '<';
        else if (entity == QLatin1String("gt"))
            code = '>';
        else if (entity == QLatin1String("quot"))
            code = '"';
        else if (entity == QLatin1String("apos"))
            code = '\'';
        else if (entity == QLatin1String("nbsp"))
            code = 0xa0;
        else
            ok = false;
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            result += text[i];
            continue;
        }
        result += QString::fromUcs4(&code, 1);
        i += semicolon;
    }
    return result;
}

// \p title cut to MaxEntryNameLength, its last character "…" when cut; a
// character of two UTF-16 units is never split.
QString shortened(QString title)
{
    if (title.size() <= MaxEntryNameLength)
        return title;
    qsizetype keep = MaxEntryNameLength - 1;
    if (title[keep - 1].isHighSurrogate())
        --keep;
    title.truncate(keep);
    return title + QChar(0x2026);
}

std::vector<Tag> readTags(const QString &html)
{
    std::vector<Tag> tags;
    const qsizetype size = html.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < size && html[i].isSpace())
            ++i;
    };
    const auto isNameEnd = [&](qsizetype at) {
        return html[at].isSpace() || html[at] == QLatin1Char('>') || html[at] == QLatin1Char('=')
            || html[at] == QLatin1Char('/');
    };
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        ++i;
        if (html.mid(i, 3) == QLatin1String("!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 3);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        Tag tag;
        const qsizetype nameStart = i;
        if (i < size && html[i] == QLatin1Char('/'))
            ++i;
        while (i < size && !isNameEnd(i))
            ++i;
        tag.name = html.mid(nameStart, i - nameStart).toLower();
        for (;;) {
            skipSpace();
            if (i >= size || html[i] == QLatin1Char('>'))
                break;
            if (html[i] == QLatin1Char('/') || html[i] == QLatin1Char('=')) {
                ++i;
                continue;
            }
            const qsizetype keyStart = i;
            while (i < size && !isNameEnd(i))
                ++i;
            const QString key = html.mid(keyStart, i - keyStart).toLower();
            skipSpace();
            QString value;
            if (i < size && html[i] == QLatin1Char('=')) {
                ++i;
                skipSpace();
                if (i < size && (html[i] == QLatin1Char('"') || html[i] == QLatin1Char('\''))) {
                    const QChar quote = html[i];
                    const qsizetype end = html.indexOf(quote, i + 1);
                    const qsizetype stop = end < 0 ? size : end;
                    value = html.mid(i + 1, stop - i - 1);
                    i = end < 0 ? size : end + 1;
                } else {
                    const qsizetype valueStart = i;
                    while (i < size && !html[i].isSpace() && html[i] != QLatin1Char('>'))
                        ++i;
                    value = html.mid(valueStart, i - valueStart);
                }
            }
            tag.attributes.emplace_back(key, decodeEntities(value));
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace

std::vector<ContentsEntry> ParseContents(const QString &html)
{
    std::vector<ContentsEntry> entries;
    int depth = -1; // the outermost list is the top level
    bool inSitemap = false;
    ContentsEntry entry;
    for (const Tag &tag : readTags(html)) {
        if (tag.name == QLatin1String("ul")) {
            ++depth;
        } else if (tag.name == QLatin1String("/ul")) {
            depth = std::max(depth - 1, -1);
        } else if (tag.name == QLatin1String("object")) {
            inSitemap
                = tag.attribute(QStringLiteral("type")).toLower() == QLatin1String("text/sitemap");
            entry = ContentsEntry {};
        } else if (tag.name == QLatin1String("param") && inSitemap) {
            const QString name = tag.attribute(QStringLiteral("name")).toLower();
            const QString value = tag.attribute(QStringLiteral("value"));
            // An entry may name several pages; the first is the one it opens.
            if (name == QLatin1String("name") && entry.name.isEmpty())
                entry.name = shortened(value.trimmed());
            else if (name == QLatin1String("local") && entry.local.empty())
                entry.local = ResolveHelpPath("/", value.trimmed().toStdString());
        } else if (tag.name == QLatin1String("/object") && inSitemap) {
            inSitemap = false;
            if (entry.name.isEmpty() && entry.local.empty())
                continue;
            if (entry.name.isEmpty())
                entry.name = shortened(QString::fromStdString(entry.local));
            entry.depth = std::clamp(depth, 0, MaxContentsDepth);
            entries.push_back(std::move(entry));
            if (entries.size() == MaxContentsEntries)
                break;
        }
    }
    return entries;
}

} // namespace velmaro
