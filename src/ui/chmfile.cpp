#include "chmfile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chm_lib.h>

#include <QStringDecoder>

#include "encoding.h"

namespace velmaro {

namespace {

// Objects larger than this are no page of a help file; reading one would only
// make a damaged size field allocate without bound.
constexpr std::uint64_t MaxObjectSize = 64u * 1024 * 1024;

std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string_view withoutFragment(std::string_view link)
{
    return link.substr(0, link.find('#'));
}

// A string field of the #SYSTEM object: its bytes up to the first NUL.
std::string_view cString(std::string_view data)
{
    return data.substr(0, data.find('\0'));
}

// The code page of the language \p lcid, for the texts that declare none.
std::string charsetOfLanguage(std::uint32_t lcid)
{
    switch (lcid & 0x3ff) { // the primary language
    case 0x11: return "windows-31j";
    case 0x12: return "windows-949";
    case 0x04: return (lcid & 0xffff) == 0x0404 || (lcid & 0xffff) == 0x0c04 ? "windows-950"
                                                                              : "windows-936";
    case 0x19: return "windows-1251";
    default: return "windows-1252";
    }
}

// Whether the file \p path is at least as long as its header says. The
// library reads only the parts a page needs, so a file cut short behind its
// pages would otherwise pass for whole. The header gives the place of its
// first section at 0x38; that section holds the file's size at 0x08.
bool holdsItsDeclaredSize(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    char header[0x48];
    char section[0x18];
    bool whole = ::fstat(fd, &st) == 0 && ::pread(fd, header, sizeof header, 0) == sizeof header;
    if (whole) {
        const std::string_view bytes(header, sizeof header);
        const std::uint64_t place = littleEndian(bytes, 0x38, 4)
                                    | (static_cast<std::uint64_t>(littleEndian(bytes, 0x3c, 4)) << 32);
        whole = place < static_cast<std::uint64_t>(st.st_size)
                && ::pread(fd, section, sizeof section, static_cast<off_t>(place)) == sizeof section;
        if (whole) {
            const std::string_view fields(section, sizeof section);
            const std::uint64_t size = littleEndian(fields, 0x08, 4)
                                       | (static_cast<std::uint64_t>(littleEndian(fields, 0x0c, 4)) << 32);
            whole = size <= static_cast<std::uint64_t>(st.st_size);
        }
    }
    ::close(fd);
    return whole;
}

// --- The contents file --------------------------------------------------------

// A tolerant reader of the tags of an HTML text: what the contents file needs
// (lists, objects and their params), no more.
struct Tag {
    QString name; // lower case, "/ul" for an end tag
    std::vector<std::pair<QString, QString>> attributes; // names lower case

    QString attribute(const QString &key) const
    {
        for (const auto &[name, value] : attributes)
            if (name == key)
                return value;
        return {};
    }
};

QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i);
        if (text[i] != QLatin1Char('&') || semicolon < 0 || semicolon - i > 10) {
            result += text[i];
            continue;
        }
        const QString entity = text.mid(i + 1, semicolon - i - 1);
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
        i = semicolon;
    }
    return result;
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

std::vector<ContentsEntry> parseContents(const QString &html)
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
            inSitemap = tag.attribute(QStringLiteral("type")).toLower()
                        == QLatin1String("text/sitemap");
            entry = ContentsEntry {};
        } else if (tag.name == QLatin1String("param") && inSitemap) {
            const QString name = tag.attribute(QStringLiteral("name")).toLower();
            const QString value = tag.attribute(QStringLiteral("value"));
            // An entry may name several pages; the first is the one it opens.
            if (name == QLatin1String("name") && entry.name.isEmpty())
                entry.name = value.trimmed();
            else if (name == QLatin1String("local") && entry.local.empty())
                entry.local = ResolveHelpPath("/", value.trimmed().toStdString());
        } else if (tag.name == QLatin1String("/object") && inSitemap) {
            inSitemap = false;
            if (entry.name.isEmpty() && entry.local.empty())
                continue;
            if (entry.name.isEmpty())
                entry.name = QString::fromStdString(entry.local);
            entry.depth = std::max(depth, 0);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

} // namespace

// --- Texts and paths -------------------------------------------------------------

QString DecodeCharset(std::string_view bytes, const std::string &charset)
{
    // Code page 932 goes through the program's own conversion: the Microsoft
    // table, whatever name the page gives it.
    static constexpr std::string_view cp932Names[] = {
        "windows-31j", "shift_jis", "shift-jis", "sjis", "x-sjis", "cp932", "ms932", "ms_kanji",
        "csshiftjis", "csWindows31J"};
    const std::string name = lower(charset);
    for (std::string_view known : cp932Names) {
        if (name == lower(known))
            return QString::fromStdString(Cp932ToUtf8Lossy(bytes));
    }
    const auto size = static_cast<qsizetype>(bytes.size());
    QStringDecoder decoder(name.c_str());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), size);
    return decoder.decode(QByteArrayView(bytes.data(), size));
}

std::string DeclaredCharset(std::string_view bytes)
{
    // A declaration stands in the head; the pages are ASCII up to there in
    // every charset a help file is written in.
    const std::string head = lower(bytes.substr(0, 4096));
    if (head.starts_with("@charset")) {
        const std::size_t open = head.find('"');
        const std::size_t close = open == std::string::npos ? open : head.find('"', open + 1);
        if (close != std::string::npos)
            return head.substr(open + 1, close - open - 1);
    }
    for (std::size_t at = head.find("<meta"); at != std::string::npos;
         at = head.find("<meta", at + 1)) {
        const std::size_t end = head.find('>', at);
        const std::size_t charset = head.find("charset", at);
        if (charset == std::string::npos || charset > end)
            continue;
        std::size_t begin = head.find_first_not_of(" \t\r\n=\"'", charset + 7);
        if (begin == std::string::npos || head[charset + 7] == '-')
            continue;
        const std::size_t stop = head.find_first_of(" \t\r\n\"';>", begin);
        return head.substr(begin, stop - begin);
    }
    return {};
}

std::string ResolveHelpPath(std::string_view base, std::string_view link)
{
    // "ms-its:Other.chm::/page.html" and "Other.chm::/page.html" lead into a
    // file; this reader has only its own, so the page is taken from it.
    const std::size_t archive = link.find("::");
    if (archive != std::string_view::npos)
        link = link.substr(archive + 2);

    std::string_view fragment;
    if (const std::size_t hash = link.find('#'); hash != std::string_view::npos) {
        fragment = link.substr(hash);
        link = link.substr(0, hash);
    }
    std::string joined;
    if (link.starts_with('/')) {
        joined = link;
    } else {
        joined = base.substr(0, base.rfind('/') + 1);
        if (joined.empty())
            joined = "/";
        joined += link;
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= joined.size()) {
        std::size_t slash = joined.find('/', at);
        if (slash == std::string::npos)
            slash = joined.size();
        const std::string part = joined.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string path;
    for (const std::string &part : parts)
        path += "/" + part;
    // A link to a folder keeps its trailing slash.
    if (path.empty() || joined.ends_with('/'))
        path += "/";
    return path + std::string(fragment);
}

// --- The file --------------------------------------------------------------------

std::unique_ptr<ChmFile> ChmFile::open(const std::string &path)
{
    if (path.empty() || path.find('\0') != std::string::npos || !holdsItsDeclaredSize(path))
        return nullptr;
    struct chmFile *handle = chm_open(path.c_str());
    if (!handle)
        return nullptr;
    std::unique_ptr<ChmFile> file(new ChmFile(handle));
    if (!file->readSystem())
        return nullptr;
    return file;
}

ChmFile::~ChmFile()
{
    chm_close(m_handle);
}

std::optional<std::string> ChmFile::read(std::string_view path) const
{
    std::string object(path);
    if (object.empty() || object.front() != '/')
        object.insert(object.begin(), '/');
    if (object.find('\0') != std::string::npos)
        return std::nullopt;
    chmUnitInfo unit {};
    if (chm_resolve_object(m_handle, object.c_str(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (unit.length > MaxObjectSize)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(unit.length), '\0');
    if (unit.length == 0)
        return bytes;
    const LONGINT64 got = chm_retrieve_object(m_handle, &unit,
                                              reinterpret_cast<unsigned char *>(bytes.data()), 0,
                                              static_cast<LONGINT64>(unit.length));
    // A damaged file gives fewer bytes than the object claims: no page at all
    // rather than a cut-off one.
    if (got != static_cast<LONGINT64>(unit.length))
        return std::nullopt;
    return bytes;
}

QString ChmFile::decodePage(std::string_view bytes) const
{
    std::string charset = DeclaredCharset(bytes);
    if (charset.empty())
        charset = m_charset;
    return DecodeCharset(bytes, charset);
}

bool ChmFile::readSystem()
{
    // #SYSTEM: a version, then records of a 16-bit code, a 16-bit length and
    // that many bytes. Code 0 names the contents file, 2 the first page, 3 the
    // title and 4 begins with the language.
    const auto system = read("/#SYSTEM");
    if (!system || system->size() < 4)
        return false;
    std::string contentsFile;
    std::string title;
    for (std::size_t at = 4; at + 4 <= system->size();) {
        const std::uint32_t code = littleEndian(*system, at, 2);
        const std::size_t length = littleEndian(*system, at + 2, 2);
        if (at + 4 + length > system->size())
            break;
        const std::string_view data = std::string_view(*system).substr(at + 4, length);
        switch (code) {
        case 0: contentsFile = cString(data); break;
        case 2: m_defaultTopic = cString(data); break;
        case 3: title = cString(data); break;
        case 4:
            if (data.size() >= 4)
                m_charset = charsetOfLanguage(littleEndian(data, 0, 4));
            break;
        default: break;
        }
        at += 4 + length;
    }
    m_title = DecodeCharset(title, m_charset);

    if (!readContents(contentsFile))
        return false;
    // A file without a first page names none; its contents' first page serves.
    if (m_defaultTopic.empty()) {
        for (const ContentsEntry &entry : m_contents) {
            if (!entry.local.empty()) {
                m_defaultTopic = entry.local;
                break;
            }
        }
    }
    if (m_defaultTopic.empty())
        return false;
    m_defaultTopic = ResolveHelpPath("/", m_defaultTopic);
    // The first page and every page of the contents must be there and whole:
    // a truncated or damaged file is refused at once rather than failing page
    // by page later.
    if (!read(withoutFragment(m_defaultTopic)))
        return false;
    return std::all_of(m_contents.begin(), m_contents.end(), [this](const ContentsEntry &entry) {
        return entry.local.empty() || read(withoutFragment(entry.local)).has_value();
    });
}

bool ChmFile::readContents(const std::string &contentsFile)
{
    std::optional<std::string> bytes;
    if (!contentsFile.empty()) {
        // A contents file that the file names but cannot give is damage.
        bytes = read(ResolveHelpPath("/", contentsFile));
        if (!bytes)
            return false;
    } else {
        // Without a record, the contents file is the one .hhc at the top.
        std::string found;
        chm_enumerate_dir(
            m_handle, "/", CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES,
            [](struct chmFile *, chmUnitInfo *unit, void *context) {
                const std::string name = lower(unit->path);
                if (!name.ends_with(".hhc"))
                    return CHM_ENUMERATOR_CONTINUE;
                *static_cast<std::string *>(context) = unit->path;
                return CHM_ENUMERATOR_SUCCESS;
            },
            &found);
        if (!found.empty()) {
            bytes = read(found);
            if (!bytes)
                return false;
        }
    }
    if (bytes)
        m_contents = parseContents(decodePage(*bytes));
    return true;
}

} // namespace velmaro
