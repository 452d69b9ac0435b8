#include "help/aboutcommands.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "model/apperror.h"
#include "model/cp932.h"
#include "model/encoding.h"

#ifndef VELMARO_VERSION
#error "VELMARO_VERSION must be defined by the build (velmaro_common)"
#endif

namespace velmaro {

namespace {

constexpr std::string_view HelpMissingMessage = "Velmaro.chmが見つかりません";

// The stat of \p path when it names a regular file (links followed). A path
// with a NUL byte names nothing: c_str() would silently cut it short.
std::optional<struct stat> statRegularFile(const std::string &path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

std::optional<std::tm> localTime(std::time_t time)
{
    std::tm tm {};
    if (::localtime_r(&time, &tm) == nullptr)
        return std::nullopt;
    return tm;
}

std::string formatDate(const std::tm &tm)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld/%02d/%02d",
        static_cast<long long>(tm.tm_year) + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buffer;
}

} // namespace

std::string ProgramPath()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink truncates silently; a full buffer may hold a cut-off path.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder(std::string_view programPath)
{
    const std::size_t slash = programPath.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return std::string(programPath.substr(0, slash + 1));
}

std::string ProgramFolder()
{
    return ProgramFolder(ProgramPath());
}

std::optional<std::time_t> FileAge(const std::string &path)
{
    const auto st = statRegularFile(path);
    if (!st)
        return std::nullopt;
    const std::time_t time = st->st_mtim.tv_sec;
    // The step is taken on the local clock's seconds, as a packed file date
    // holds them; a zone offset with odd seconds would otherwise shift it.
    const auto tm = localTime(time);
    if (!tm)
        return std::nullopt;
    return time - tm->tm_sec % 2;
}

std::string FormatDateYMD(std::time_t time)
{
    const auto tm = localTime(time);
    return tm ? formatDate(*tm) : std::string();
}

std::string DateTimeToStr(std::time_t time)
{
    const auto tm = localTime(time);
    if (!tm)
        return {};
    std::string text = formatDate(*tm);
    if (tm->tm_hour != 0 || tm->tm_min != 0 || tm->tm_sec != 0) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, " %d:%02d:%02d", tm->tm_hour, tm->tm_min, tm->tm_sec);
        text += buffer;
    }
    return text;
}

std::string GetExeDateText(const std::string &programPath)
{
    const auto age = FileAge(programPath);
    return age ? FormatDateYMD(*age) : std::string();
}

std::string GetExeDateText()
{
    return GetExeDateText(ProgramPath());
}

std::optional<std::string> GetFileVersionText(const std::string &programPath)
{
    // The version is compiled in rather than read from the file, but it
    // belongs to the program file all the same: without the file, no version.
    if (!statRegularFile(programPath))
        return std::nullopt;
    return std::string(VELMARO_VERSION);
}

std::optional<std::string> GetFileVersionText()
{
    return GetFileVersionText(ProgramPath());
}

std::vector<std::string> SplitDelimited(std::string_view text, char delimiter)
{
    text = text.substr(0, text.find('\0'));
    const auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };

    std::vector<std::string> parts;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && isLineBreak(text[i]))
            ++i;
        const std::size_t head = i;
        char quote = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\'' || c == '"') {
                if (quote == 0)
                    quote = c;
                else if (quote == c)
                    quote = 0;
                ++i;
                continue;
            }
            if (quote == 0 && (c == delimiter || isLineBreak(c)))
                break;
            // A double-byte character moves as one, so its second byte is
            // never taken for a delimiter.
            i += CharLength(text, i);
        }
        if (i > head)
            parts.emplace_back(text.substr(head, i - head));
        if (i >= text.size())
            return parts;
        ++i; // past the delimiter or line break
    }
}

void ShowVersion(
    Dialogs &dialogs, const std::string &programPath, const std::optional<std::string> &fileVersion)
{
    std::string date = GetExeDateText(programPath);
    std::string version;
    if (fileVersion) {
        const std::vector<std::string> parts = SplitDelimited(*fileVersion, '.');
        if (parts.size() < 4) {
            // Taking a fourth part that is not there is the list's index error.
            dialogs.show(MessageKind::AppError,
                AppErrorText("リストのインデックスが範囲を超えています ("
                    + std::to_string(parts.size()) + ")"));
            return;
        }
        version = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
        const auto age = FileAge(programPath);
        date = age ? DateTimeToStr(*age) : std::string();
    }
    dialogs.show(MessageKind::Information,
        "最終更新日 " + Cp932ToUtf8Lossy(date) + "\r\n" + "Version " + Cp932ToUtf8Lossy(version));
}

void ShowVersion(Dialogs &dialogs)
{
    const std::string path = ProgramPath();
    ShowVersion(dialogs, path, GetFileVersionText(path));
}

void LookHelp(Dialogs &dialogs, const HelpViewer &show, const std::string &programFolder)
{
    // Only an absolute folder is the program's own; anything else would make
    // the lookup depend on the current directory, which an execution changes.
    if (programFolder.empty() || programFolder.front() != '/') {
        dialogs.show(MessageKind::Warning, std::string(HelpMissingMessage));
        return;
    }
    std::string path = programFolder;
    if (path.back() != '/')
        path += '/';
    path += HelpFileName;
    if (!statRegularFile(path)) {
        dialogs.show(MessageKind::Warning, std::string(HelpMissingMessage));
        return;
    }
    if (show && !show(path))
        dialogs.show(MessageKind::Warning, std::string(HelpUnreadableMessage));
}

void LookHelp(Dialogs &dialogs, const HelpViewer &show)
{
    LookHelp(dialogs, show, ProgramFolder());
}

} // namespace velmaro
