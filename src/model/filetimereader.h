#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmaro {

/// When a file's content last changed, as its file system keeps it.
struct FileTime {
    std::int64_t seconds = 0; ///< since 1970-01-01 00:00 UTC, negative before
    std::int64_t nanoseconds = 0; ///< 0 to 999,999,999
    auto operator<=>(const FileTime &) const = default;
};

/// Reads the last-modification times of the files of one folder. The real
/// one is SystemFileTimeReader; tests put times of their own in its place.
class FileTimeReader {
public:
    virtual ~FileTimeReader() = default;

    /// The time of the entry \p diskName (bytes as on disk) of the folder: a
    /// symbolic link's own, never its target's. Nothing when it cannot be
    /// read (the file is gone, the folder is, or access is refused).
    [[nodiscard]] virtual std::optional<FileTime> modifiedTime(std::string_view diskName) = 0;
};

} // namespace velmaro
