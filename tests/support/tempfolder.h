#pragma once

#include <map>
#include <string>

namespace velmaro::test {

/// A unique folder under $TMPDIR (or /tmp), removed with all it holds when the
/// object goes, even where a test took its permissions away. Names are exact
/// bytes, any encoding. Files are made with their own name as content, so a
/// file can be traced through its renames. Every make throws on failure.
class TempFolder {
public:
    TempFolder();
    /// A unique folder inside \p parent instead, such as a mounted volume.
    explicit TempFolder(const std::string &parent);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    [[nodiscard]] const std::string &path() const noexcept { return m_path; }
    [[nodiscard]] std::string pathOf(const std::string &name) const { return m_path + "/" + name; }

    /// Makes the file \p diskName (bytes as on disk) holding \p diskName, and
    /// returns its path.
    std::string create(const std::string &diskName) const;

    /// Makes or overwrites the file \p diskName holding \p content, and
    /// returns its path.
    std::string create(const std::string &diskName, const std::string &content) const;

    /// Makes the folder \p diskName, which must not exist yet, and returns
    /// its path.
    std::string createFolder(const std::string &diskName) const;

    /// Makes \p diskName a symbolic link to \p target, as written.
    void createLink(const std::string &target, const std::string &diskName) const;

    /// Makes \p diskName a named pipe.
    void createFifo(const std::string &diskName) const;

    /// Makes \p diskName a local socket, bound and left without a listener.
    void createSocket(const std::string &diskName) const;

    /// Every entry of the folder, by its exact name on disk: a file maps to
    /// its content, a folder to "<dir>", a link to "-> target".
    [[nodiscard]] std::map<std::string, std::string> files() const;

private:
    std::string m_path;
};

} // namespace velmaro::test
