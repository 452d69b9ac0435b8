#include "helpdamage.h"

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unistd.h>

#include <mspack.h>

namespace velmaro::test {

namespace {

void putLittleEndian(std::string &bytes, std::uint64_t at, std::uint64_t value, int size)
{
    for (int i = 0; i < size && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Where the objects that the damage aims at lie in the file, found by the
// library itself in a copy on disk.
struct Places {
    std::uint64_t system = 0; // #SYSTEM
    std::uint64_t control = 0; // the compression's control data
    std::uint64_t resetTable = 0;
    std::uint64_t spanInfo = 0;
    std::uint64_t content = 0; // the compressed data
    std::uint64_t contentLength = 0;
    std::uint64_t directory = 0; // the directory's header
    std::uint64_t firstChunk = 0; // its first chunk
    bool found = false;
};

Places findPlaces(const std::string &chm)
{
    Places places;
    char name[] = "/tmp/velmaro-damage-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return places;
    const bool written = ::write(fd, chm.data(), chm.size()) == static_cast<ssize_t>(chm.size());
    ::close(fd);
    mschm_decompressor *decompressor = mspack_create_chm_decompressor(nullptr);
    mschmd_header *header
        = written && decompressor ? decompressor->open(decompressor, name) : nullptr;
    if (header) {
        const auto at = [&](const mschmd_file *file) {
            return file ? static_cast<std::uint64_t>(header->sec0.offset + file->offset) : 0;
        };
        for (const mschmd_file *file = header->files; file; file = file->next) {
            if (std::string_view(file->filename) == "/#SYSTEM")
                places.system = at(file);
        }
        places.control = at(header->sec1.control);
        places.resetTable = at(header->sec1.rtable);
        places.spanInfo = at(header->sec1.spaninfo);
        places.content = at(header->sec1.content);
        places.contentLength
            = header->sec1.content ? static_cast<std::uint64_t>(header->sec1.content->length) : 0;
        // The directory's header of 0x54 bytes comes before its chunks.
        places.firstChunk = static_cast<std::uint64_t>(header->dir_offset);
        places.directory = places.firstChunk - 0x54;
        places.found = places.system && places.control && places.resetTable && places.content;
        decompressor->close(decompressor, header);
    }
    if (decompressor)
        mspack_destroy_chm_decompressor(decompressor);
    ::unlink(name);
    return places;
}

} // namespace

std::vector<DamagedCopy> DamagedCopies(const std::string &chm)
{
    const Places at = findPlaces(chm);
    if (!at.found)
        return {};
    std::vector<DamagedCopy> copies;
    const auto add = [&](const char *label, auto damage) {
        std::string bytes = chm;
        damage(bytes);
        copies.push_back({ label, std::move(bytes) });
    };
    constexpr std::uint64_t huge = 0x7fffffffffffffffULL;

    // The header.
    add("second-guid-as-chmcmd-writes-it", [](std::string &b) { b[0x28] = 0x10; });
    add("version-99", [](std::string &b) { putLittleEndian(b, 0x04, 99, 4); });
    add("cut-in-half-header-mended", [](std::string &b) {
        b.resize(b.size() / 2);
        putLittleEndian(b, 0x60 + 0x08, b.size(), 8);
    });
    add("section-offset-past-the-end", [](std::string &b) { putLittleEndian(b, 0x58, huge, 8); });
    add("directory-offset-past-the-end",
        [](std::string &b) { putLittleEndian(b, 0x48, b.size() + 1, 8); });
    // The directory: its header's chunk size and count, and its first chunk.
    add("chunk-size-zero", [&](std::string &b) { putLittleEndian(b, at.directory + 0x10, 0, 4); });
    add("chunk-count-huge",
        [&](std::string &b) { putLittleEndian(b, at.directory + 0x2c, 0xffffffff, 4); });
    add("first-chunk-free-space-huge",
        [&](std::string &b) { putLittleEndian(b, at.firstChunk + 4, 0xffffffff, 4); });
    // #SYSTEM: a record longer than the object, and the first page's record.
    add("system-record-overlong",
        [&](std::string &b) { putLittleEndian(b, at.system + 4 + 2, 0xffff, 2); });
    add("system-version-only", [&](std::string &b) {
        for (std::uint64_t i = at.system + 4; i < at.system + 64; ++i)
            b[i] = '\0';
    });
    // The control data of the compression: "LZXC", then version, reset
    // interval, window size. Zero and absurd values divide by zero or shift
    // out of range in readers that trust them.
    add("reset-interval-zero", [&](std::string &b) { putLittleEndian(b, at.control + 12, 0, 4); });
    add("window-size-zero", [&](std::string &b) { putLittleEndian(b, at.control + 16, 0, 4); });
    add("window-size-huge",
        [&](std::string &b) { putLittleEndian(b, at.control + 16, 0xffffffff, 4); });
    add("control-version-99", [&](std::string &b) { putLittleEndian(b, at.control + 8, 99, 4); });
    // The reset table: entry count, entry size, table offset, the unpacked
    // and packed lengths, the block size.
    add("reset-entries-huge",
        [&](std::string &b) { putLittleEndian(b, at.resetTable + 4, 0xffffffff, 4); });
    add("reset-entry-size-zero",
        [&](std::string &b) { putLittleEndian(b, at.resetTable + 8, 0, 4); });
    add("reset-table-offset-huge",
        [&](std::string &b) { putLittleEndian(b, at.resetTable + 12, 0xffffffff, 4); });
    add("unpacked-length-huge",
        [&](std::string &b) { putLittleEndian(b, at.resetTable + 16, huge, 8); });
    add("block-size-zero", [&](std::string &b) { putLittleEndian(b, at.resetTable + 32, 0, 8); });
    add("span-zero", [&](std::string &b) { putLittleEndian(b, at.spanInfo, 0, 8); });
    // The compressed data: its first block header, and all of it.
    add("first-block-damaged", [&](std::string &b) {
        for (std::uint64_t i = at.content; i < at.content + 3; ++i)
            b[i] = static_cast<char>(~b[i]);
    });
    add("compressed-data-zeroed", [&](std::string &b) {
        for (std::uint64_t i = at.content; i < at.content + at.contentLength && i < b.size(); ++i)
            b[i] = '\0';
    });
    return copies;
}

} // namespace velmaro::test
