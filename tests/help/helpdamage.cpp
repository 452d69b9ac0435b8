#include "helpdamage.h"

#include <algorithm>
#include <cstddef>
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
    constexpr std::uint64_t huge = 0x7fffffffffffffffULL;

    // One field set to a value that readers trip over: zero where they divide
    // or count, huge where they allocate, shift or seek.
    struct Field {
        const char *label;
        std::uint64_t at; // the field's place in the file
        std::uint64_t value;
        int width; // bytes
    };
    const Field fields[] = {
        // The header: its version, where the sections and the directory lie.
        { "version-99", 0x04, 99, 4 },
        { "section-offset-past-the-end", 0x58, huge, 8 },
        { "directory-offset-past-the-end", 0x48, chm.size() + 1, 8 },
        // The directory: its chunk size and count, its first chunk's free space.
        { "chunk-size-zero", at.directory + 0x10, 0, 4 },
        { "chunk-count-huge", at.directory + 0x2c, 0xffffffff, 4 },
        { "first-chunk-free-space-huge", at.firstChunk + 4, 0xffffffff, 4 },
        // #SYSTEM: its first record longer than the object.
        { "system-record-overlong", at.system + 4 + 2, 0xffff, 2 },
        // The control data of the compression: "LZXC", then version, reset
        // interval and window size.
        { "control-version-99", at.control + 8, 99, 4 },
        { "reset-interval-zero", at.control + 12, 0, 4 },
        { "window-size-zero", at.control + 16, 0, 4 },
        { "window-size-huge", at.control + 16, 0xffffffff, 4 },
        // The reset table: entry count, entry size, table offset, the unpacked
        // length, the block size; and the span.
        { "reset-entries-huge", at.resetTable + 4, 0xffffffff, 4 },
        { "reset-entry-size-zero", at.resetTable + 8, 0, 4 },
        { "reset-table-offset-huge", at.resetTable + 12, 0xffffffff, 4 },
        { "unpacked-length-huge", at.resetTable + 16, huge, 8 },
        { "block-size-zero", at.resetTable + 32, 0, 8 },
        { "span-zero", at.spanInfo, 0, 8 },
    };
    std::vector<DamagedCopy> copies;
    for (const Field &field : fields) {
        std::string bytes = chm;
        putLittleEndian(bytes, field.at, field.value, field.width);
        copies.push_back({ field.label, std::move(bytes) });
    }

    // Damage of more than one field.
    const auto add = [&](const char *label, auto damage) {
        std::string bytes = chm;
        damage(bytes);
        copies.push_back({ label, std::move(bytes) });
    };
    add("second-guid-as-chmcmd-writes-it", [](std::string &b) { b[0x28] = 0x10; });
    add("cut-in-half-header-mended", [](std::string &b) {
        b.resize(b.size() / 2);
        putLittleEndian(b, 0x60 + 0x08, b.size(), 8);
    });
    add("system-version-only", [&](std::string &b) {
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(at.system + 4),
            b.begin() + static_cast<std::ptrdiff_t>(at.system + 64), '\0');
    });
    // The compressed data: its first block header, and all of it.
    add("first-block-damaged", [&](std::string &b) {
        for (std::uint64_t i = at.content; i < at.content + 3; ++i)
            b[i] = static_cast<char>(~b[i]);
    });
    add("compressed-data-zeroed", [&](std::string &b) {
        const std::uint64_t end = std::min<std::uint64_t>(at.content + at.contentLength, b.size());
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(at.content),
            b.begin() + static_cast<std::ptrdiff_t>(end), '\0');
    });
    return copies;
}

} // namespace velmaro::test
