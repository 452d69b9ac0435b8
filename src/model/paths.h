#pragma once

#include <string>
#include <string_view>
#include <vector>

// Paths as the program reads them: "/"-separated bytes, taken apart and put
// together by their names alone, without asking the disk.
namespace velmaro {

/// The names on the way along \p path, in order, with empty names and "."
/// left out and each ".." taking back the name before it (a ".." at the top
/// stays at the top, as in "/.."). The views point into \p path.
[[nodiscard]] std::vector<std::string_view> PathNames(std::string_view path);

/// \p names joined into an absolute path: "/" before each name, "/" alone
/// for none.
[[nodiscard]] std::string JoinPathNames(const std::vector<std::string_view> &names);

/// True when \p name is a bare file name that stays in its folder: not empty,
/// not "." or "..", and without a "/" or a NUL byte.
[[nodiscard]] bool IsBareName(std::string_view name) noexcept;

/// \p folder and \p name joined by one "/" ("/" and "usr" give "/usr").
[[nodiscard]] std::string JoinPath(const std::string &folder, std::string_view name);

/// \p path made absolute against the absolute folder \p currentDir (unless it
/// begins with "/"), with "." and ".." steps and repeated slashes taken out by
/// their names, as a shell's logical path does. Never empty: "/" at least.
[[nodiscard]] std::string AbsolutePath(std::string_view path, std::string_view currentDir);

/// The process's current directory as bytes; empty when it cannot be read
/// (it was removed, or a folder on the way is not searchable).
[[nodiscard]] std::string CurrentDirectory();

} // namespace velmaro
