#pragma once

#include <string>

namespace velmaro {

/// The UTF-8 text of the I/O error box for a folder that could not be made
/// current, by the errno value \p err: ENOENT "ファイルが見つかりません";
/// ENOTDIR, ENAMETOOLONG, ELOOP "ファイル名の指定が間違っています"; EACCES,
/// EPERM "ファイルへのアクセスが拒否されました"; any other "I/O エラー (%d)"
/// with \p err in decimal. The box shows it through AppErrorText().
[[nodiscard]] std::string IoErrorText(int err);

} // namespace velmaro
