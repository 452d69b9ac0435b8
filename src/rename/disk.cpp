#include "rename/disk.h"

#include <sys/stat.h>

namespace velmaro {

std::string TemporaryName(std::string_view name, int attempt)
{
    std::string temporary = "Velmaro作業中";
    if (attempt > 0)
        temporary += std::to_string(attempt + 1);
    temporary += '-';
    std::size_t room = MaxDiskNameBytes - temporary.size();
    if (name.size() > room) {
        // Not in the middle of a UTF-8 character: back over its trail bytes.
        while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80)
            --room;
        name = name.substr(0, room);
    }
    temporary += name;
    return temporary;
}

FolderId FolderIdOf(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return { st.st_dev, st.st_ino };
}

} // namespace velmaro
