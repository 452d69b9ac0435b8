#include "rename/ioerror.h"

#include <cerrno>

namespace velmaro {

std::string IoErrorText(int err)
{
    switch (err) {
    case ENOENT:
        return "ファイルが見つかりません";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return "ファイル名の指定が間違っています";
    case EACCES:
    case EPERM:
        return "ファイルへのアクセスが拒否されました";
    // Zero also lands here and gives "I/O エラー (0)".
    default:
        return "I/O エラー (" + std::to_string(err) + ")";
    }
}

} // namespace velmaro
