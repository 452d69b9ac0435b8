#include "help/chmfile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mspack.h>

#include "help/helppage.h"

namespace velmaro {

namespace {

// One allocation of the library larger than this is a damaged size field: the
// largest it needs for a sound file is the 2 MB window of its decompressor.
constexpr std::size_t MaxAllocation = 32u << 20;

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

// The key of an object's path: "/"-rooted, ASCII letters in lower case, as
// the names inside a help file match.
std::string keyOf(std::string_view path)
{
    std::string key = AsciiLower(path);
    if (key.empty() || key.front() != '/')
        key.insert(key.begin(), '/');
    return key;
}

// Whether the range of \p length bytes at \p offset ends within \p size,
// without the sum overflowing.
bool endsWithin(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// --- The library's input and output -------------------------------------------
//
// The library reads the help file through a descriptor and writes each object
// it unpacks into a string of ours, never to disk.

struct Handle : mspack_file {
    int fd = -1; // the help file; -1 for the output
    off_t position = 0;
    std::string *sink = nullptr; // the output
    std::size_t limit = 0; // the most the output takes
};

struct System : mspack_system {
    std::string *sink = nullptr; // where the object being unpacked goes
    std::size_t limit = 0;
};

Handle *handleOf(mspack_file *file)
{
    return static_cast<Handle *>(file);
}

mspack_file *systemOpen(mspack_system *self, const char *filename, int mode)
{
    auto *system = static_cast<System *>(self);
    if (mode == MSPACK_SYS_OPEN_READ) {
        const int fd = ::open(filename, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        auto *handle = new Handle;
        handle->fd = fd;
        return handle;
    }
    if (mode == MSPACK_SYS_OPEN_WRITE && system->sink) {
        auto *handle = new Handle;
        handle->sink = system->sink;
        handle->limit = system->limit;
        return handle;
    }
    return nullptr;
}

void systemClose(mspack_file *file)
{
    Handle *handle = handleOf(file);
    if (handle->fd >= 0)
        ::close(handle->fd);
    delete handle;
}

int systemRead(mspack_file *file, void *buffer, int bytes)
{
    Handle *handle = handleOf(file);
    if (handle->fd < 0 || bytes < 0)
        return -1;
    ssize_t got;
    do
        got = ::pread(handle->fd, buffer, static_cast<std::size_t>(bytes), handle->position);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return -1;
    handle->position += got;
    return static_cast<int>(got);
}

int systemWrite(mspack_file *file, void *buffer, int bytes)
{
    Handle *handle = handleOf(file);
    if (!handle->sink || bytes < 0)
        return -1;
    // More than the object's length is damage; the library then stops.
    const auto size = static_cast<std::size_t>(bytes);
    if (size > handle->limit - handle->sink->size())
        return -1;
    handle->sink->append(static_cast<const char *>(buffer), size);
    return bytes;
}

int systemSeek(mspack_file *file, off_t offset, int mode)
{
    Handle *handle = handleOf(file);
    if (handle->fd < 0)
        return -1;
    off_t base = 0;
    switch (mode) {
    case MSPACK_SYS_SEEK_START:
        break;
    case MSPACK_SYS_SEEK_CUR:
        base = handle->position;
        break;
    case MSPACK_SYS_SEEK_END: {
        struct stat st { };
        if (::fstat(handle->fd, &st) != 0)
            return -1;
        base = st.st_size;
        break;
    }
    default:
        return -1;
    }
    if ((offset > 0 && base > std::numeric_limits<off_t>::max() - offset) || base + offset < 0)
        return -1;
    handle->position = base + offset;
    return 0;
}

off_t systemTell(mspack_file *file)
{
    return handleOf(file)->position;
}

// The library's notes on damage it found: the caller sees the failure itself.
void systemMessage(mspack_file *, const char *, ...) { }

void *systemAlloc(mspack_system *, std::size_t bytes)
{
    return bytes > MaxAllocation ? nullptr : std::malloc(bytes);
}

void systemFree(void *pointer)
{
    std::free(pointer);
}

void systemCopy(void *source, void *destination, std::size_t bytes)
{
    std::memcpy(destination, source, bytes);
}

} // namespace

// The library's view of one open help file.
struct ChmFile::Container {
    explicit Container(std::string filePath)
        : path(std::move(filePath))
    {
        system.open = systemOpen;
        system.close = systemClose;
        system.read = systemRead;
        system.write = systemWrite;
        system.seek = systemSeek;
        system.tell = systemTell;
        system.message = systemMessage;
        system.alloc = systemAlloc;
        system.free = systemFree;
        system.copy = systemCopy;
        system.null_ptr = nullptr;
    }
    ~Container()
    {
        if (header)
            decompressor->close(decompressor, header);
        if (decompressor)
            mspack_destroy_chm_decompressor(decompressor);
    }
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // The readable object of the path \p objectPath ("/index.html", or relative to
    // the top; ASCII letters in either case), or null.
    [[nodiscard]] mschmd_file *find(std::string_view objectPath) const
    {
        const auto object = objects.find(keyOf(objectPath));
        return object == objects.end() ? nullptr : object->second;
    }

    // The object \p file unpacked whole, or null.
    std::shared_ptr<const std::string> unpack(mschmd_file *file)
    {
        ++unpacked;
        const auto length = static_cast<std::size_t>(file->length);
        auto bytes = std::make_shared<std::string>();
        bytes->reserve(length);
        system.sink = bytes.get();
        system.limit = length;
        const int error = decompressor->extract(decompressor, file, "");
        system.sink = nullptr;
        // A damaged file gives fewer bytes than the object claims: no object
        // at all rather than a cut-off one.
        if (error != MSPACK_ERR_OK || bytes->size() != length)
            return nullptr;
        return bytes;
    }

    System system {};
    const std::string path; // the library keeps a pointer to it
    mschm_decompressor *decompressor = nullptr;
    mschmd_header *header = nullptr;
    // The readable objects by their keys (keyOf); the first of a name.
    std::unordered_map<std::string, mschmd_file *> objects;
    std::size_t unpacked = 0; // objects unpacked so far
};

// --- The file --------------------------------------------------------------------

ChmFile::ChmFile(std::unique_ptr<Container> container)
    : m_container(std::move(container))
{
}

ChmFile::~ChmFile() = default;

std::size_t ChmFile::objectsRead() const
{
    return m_container->unpacked;
}

std::unique_ptr<ChmFile> ChmFile::open(const std::string &path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return nullptr;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0
        || static_cast<std::uint64_t>(st.st_size) > MaxFileSize)
        return nullptr;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    int selfTest = MSPACK_ERR_OK;
    MSPACK_SYS_SELFTEST(selfTest);
    if (selfTest != MSPACK_ERR_OK)
        return nullptr;

    auto container = std::make_unique<Container>(path);
    container->decompressor = mspack_create_chm_decompressor(&container->system);
    if (!container->decompressor)
        return nullptr;
    container->header
        = container->decompressor->open(container->decompressor, container->path.c_str());
    const mschmd_header *header = container->header;
    // A file shorter than its header says was cut off, however sound the
    // part that is there.
    if (!header || header->length < 0 || static_cast<std::uint64_t>(header->length) > fileSize
        || header->sec0.offset < 0)
        return nullptr;

    // Only objects that lie within the file can be read: the uncompressed ones
    // by their place in it, the compressed ones within the compressed data,
    // which itself must lie in the file.
    const auto sectionZero = static_cast<std::uint64_t>(header->sec0.offset);
    const auto liesInFile = [&](const mschmd_file *file) {
        return file->section && file->section->id == 0 && file->offset >= 0 && file->length >= 0
            && endsWithin(sectionZero, static_cast<std::uint64_t>(file->offset), fileSize)
            && endsWithin(sectionZero + static_cast<std::uint64_t>(file->offset),
                static_cast<std::uint64_t>(file->length), fileSize);
    };
    const bool compressedWhole = header->sec1.content && liesInFile(header->sec1.content);
    const auto readable = [&](const mschmd_file *file) {
        if (!file->filename || !file->section || file->offset < 0 || file->length < 0)
            return false;
        if (file->section->id == 0)
            return liesInFile(file);
        return file->section->id == 1 && compressedWhole
            && endsWithin(static_cast<std::uint64_t>(file->offset),
                static_cast<std::uint64_t>(file->length), MaxUnpackedSize);
    };
    auto chm = std::unique_ptr<ChmFile>(new ChmFile(std::move(container)));
    for (mschmd_file *file = header->files; file; file = file->next) {
        if (!readable(file))
            continue;
        chm->m_paths.emplace_back(file->filename);
        chm->m_container->objects.emplace(keyOf(file->filename), file);
    }
    if (!chm->readSystem())
        return nullptr;
    return chm;
}

std::shared_ptr<const std::string> ChmFile::read(std::string_view path) const
{
    std::string key = keyOf(path);
    if (const auto known = m_read.find(key); known != m_read.end())
        return known->second;

    std::shared_ptr<const std::string> bytes;
    mschmd_file *object = m_container->find(key);
    if (object && static_cast<std::uint64_t>(object->length) <= MaxObjectSize)
        bytes = m_container->unpack(object);
    // The objects read so far stay until they fill the cache; then it starts
    // afresh, so that no sequence of pages makes it grow without bound.
    const std::uint64_t size = bytes ? bytes->size() : 0;
    if (m_readBytes + size > CacheSize) {
        m_read.clear();
        m_readBytes = 0;
    }
    if (size <= CacheSize) {
        m_read.emplace(std::move(key), bytes);
        m_readBytes += size;
    }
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
    // The first page must be there and whole; the others are read when they
    // are shown, so that opening costs one page however long the contents.
    return read(withoutFragment(m_defaultTopic)) != nullptr;
}

bool ChmFile::readContents(const std::string &contentsFile)
{
    std::string path;
    if (!contentsFile.empty()) {
        path = ResolveHelpPath("/", contentsFile);
    } else {
        // Without a record, the contents file is the first .hhc at the top.
        for (const std::string &object : m_paths) {
            if (object.find('/', 1) == std::string::npos && AsciiLower(object).ends_with(".hhc")) {
                path = object;
                break;
            }
        }
        if (path.empty())
            return true;
    }
    // A contents file that the file names but cannot give is damage, and so
    // is one too large to be ours; it is not kept once it has been read.
    mschmd_file *object = m_container->find(path);
    if (!object || static_cast<std::uint64_t>(object->length) > MaxContentsFileSize)
        return false;
    const auto bytes = m_container->unpack(object);
    if (!bytes)
        return false;
    m_contents = ParseContents(decodePage(*bytes));
    return true;
}

} // namespace velmaro
