#pragma once

#include <map>
#include <string>

namespace velmaro::test {

/// A unique folder under $TMPDIR (or /tmp), removed with all it holds when the
/// object goes. Files are made with their own name as content, so a file can
/// be traced through its renames.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    [[nodiscard]] const std::string &path() const noexcept { return m_path; }
    [[nodiscard]] std::string pathOf(const std::string &name) const { return m_path + "/" + name; }

    /// Makes the file \p diskName (bytes as on disk) holding \p diskName.
    void create(const std::string &diskName) const;

    /// Makes the folder \p diskName and returns its path.
    std::string createFolder(const std::string &diskName) const;

    /// Every entry of the folder, by its exact name on disk: a file maps to
    /// its content, a folder to "<dir>", a link to "-> target".
    [[nodiscard]] std::map<std::string, std::string> files() const;

private:
    std::string m_path;
};

} // namespace velmaro::test
