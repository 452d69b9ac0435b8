#pragma once

#include <string>

#include "model/filetimereader.h"
#include "model/folderid.h"

namespace velmaro {

/// Reads the times with fstatat (links not followed), relative to a handle
/// on the folder that a list was read from, held for the reader's life only.
class SystemFileTimeReader final : public FileTimeReader {
public:
    /// Opens \p path when it still leads to \p listedFolder. A path that
    /// leads elsewhere by now gives no times at all: the same names there are
    /// other files.
    SystemFileTimeReader(const std::string &path, const FolderId &listedFolder);
    ~SystemFileTimeReader() override;
    SystemFileTimeReader(const SystemFileTimeReader &) = delete;
    SystemFileTimeReader &operator=(const SystemFileTimeReader &) = delete;

    /// False when the folder could not be opened: every time is then unknown.
    [[nodiscard]] bool isOpen() const noexcept { return m_dirFd >= 0; }

    [[nodiscard]] std::optional<FileTime> modifiedTime(std::string_view diskName) override;

private:
    int m_dirFd = -1;
    std::string m_name; // the name asked for, zero-terminated for the call
};

} // namespace velmaro
