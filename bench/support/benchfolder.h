#pragma once

#include <cstddef>
#include <string>

namespace velmaro {

/// What the names of a benchmark folder hold.
enum class BenchNames {
    /// Camera names, one in a hundred Japanese so that the conversions run
    /// too: all in code page 932.
    Cp932,
    /// Every name holds a character that code page 932 lacks (one of five).
    Foreign,
};

/// Where the benchmarks make their folders: $VELMARO_BENCH_DIR when set (a
/// tmpfs of one's own, say, when /dev/shm runs short of inodes), else
/// /dev/shm, else /tmp.
std::string BenchBase();

/// A folder of \p count empty files in BenchBase(), alone in a parent folder of
/// its own (so a folder tree above it holds next to nothing else), removed
/// with everything in it at destruction. Names are "photo_NNNNNNN_abc.jpg"
/// and "写真_NNNNNNN.jpg", or "photo_X_NNNNNNN.jpg" with X one of 𠮷 😀 한 é 〜.
class BenchFolder {
public:
    explicit BenchFolder(long count, BenchNames names = BenchNames::Cp932);
    ~BenchFolder();
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;

    /// The folder of the files, absolute, as bytes.
    [[nodiscard]] const std::string &path() const { return m_path; }

private:
    std::string m_parent;
    std::string m_path;
};

/// The bare baseline of a listing, what any listing of \p path must do at
/// least: opendir, readdir and closedir collecting the names that do not
/// begin with ".", then the same natural sort as the program's listing
/// (NaturalOrder). Returns the number of names.
std::size_t BareListing(const std::string &path);

/// The plainest listing in C, as a user's own small program would do it:
/// opendir and readdir, folders skipped by d_type, each name strdup'ed, the
/// array sorted with qsort and strverscmp (digits compared as numbers, bytes
/// otherwise), everything freed. Returns the number of names.
std::size_t BareCListing(const std::string &path);

} // namespace velmaro
