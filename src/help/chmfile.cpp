#include "help/chmfile.h"

#include <algorithm>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chm_lib.h>

#include "help/helppage.h"

namespace velmaro {

namespace {

// Objects larger than this are no page of a help file; reading one would only
// make a damaged size field allocate without bound.
constexpr std::uint64_t MaxObjectSize = 64u * 1024 * 1024;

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
    case 0x11:
        return "windows-31j";
    case 0x12:
        return "windows-949";
    case 0x04:
        return (lcid & 0xffff) == 0x0404 || (lcid & 0xffff) == 0x0c04 ? "windows-950"
                                                                      : "windows-936";
    case 0x19:
        return "windows-1251";
    default:
        return "windows-1252";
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
    struct stat st { };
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

} // namespace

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
        reinterpret_cast<unsigned char *>(bytes.data()), 0, static_cast<LONGINT64>(unit.length));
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
        case 0:
            contentsFile = cString(data);
            break;
        case 2:
            m_defaultTopic = cString(data);
            break;
        case 3:
            title = cString(data);
            break;
        case 4:
            if (data.size() >= 4)
                m_charset = charsetOfLanguage(littleEndian(data, 0, 4));
            break;
        default:
            break;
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
                const std::string name = AsciiLower(unit->path);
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
        m_contents = ParseContents(decodePage(*bytes));
    return true;
}

} // namespace velmaro
