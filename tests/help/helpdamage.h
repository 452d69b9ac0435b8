#pragma once

#include <string>
#include <vector>

// Copies of a sound help file, each damaged in one of the ways that have
// broken readers: cut short, fields of the header, the directory, the
// compression's control data, reset table and span, and the compressed data
// itself. The fuzz target starts from them; the reader's tests open each.
namespace velmaro::test {

struct DamagedCopy {
    std::string label; // also the file name of the copy in the fuzz corpus
    std::string bytes;
};

/// The damaged copies of the help file \p chm (its bytes). Empty when \p chm
/// is not a sound help file with a compressed part.
[[nodiscard]] std::vector<DamagedCopy> DamagedCopies(const std::string &chm);

} // namespace velmaro::test
