#include "model/systemfolderreader.h"

#include <fcntl.h>

#include "model/direntries.h"

namespace velmaro {

bool SystemFolderReader::readEntries(
    const std::string &path, const std::function<void(std::string_view name, EntryKind kind)> &each)
{
    return ReadEntriesAt(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), each);
}

bool SystemFolderReader::isFolder(const std::string &path)
{
    return IsFolderAt(AT_FDCWD, path.c_str());
}

} // namespace velmaro
