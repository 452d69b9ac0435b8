#include "help/helppage.h"

#include <algorithm>
#include <vector>

#include <QStringDecoder>

#include "model/encoding.h"
#include "model/paths.h"

namespace velmaro {

std::string AsciiLower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

QString DecodeCharset(std::string_view bytes, const std::string &charset)
{
    // Code page 932 goes through the program's own conversion: the Microsoft
    // table, whatever name the page gives it.
    static constexpr std::string_view cp932Names[] = { "windows-31j", "shift_jis", "shift-jis",
        "sjis", "x-sjis", "cp932", "ms932", "ms_kanji", "csshiftjis", "csWindows31J" };
    const std::string name = AsciiLower(charset);
    for (std::string_view known : cp932Names) {
        if (name == AsciiLower(known))
            return QString::fromStdString(Cp932ToUtf8Lossy(bytes));
    }
    const auto size = static_cast<qsizetype>(bytes.size());
    QStringDecoder decoder(name.c_str());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), size);
    return decoder.decode(QByteArrayView(bytes.data(), size));
}

std::string DeclaredCharset(std::string_view bytes)
{
    // A declaration stands in the head; the pages are ASCII up to there in
    // every charset a help file is written in.
    const std::string head = AsciiLower(bytes.substr(0, 4096));
    if (head.starts_with("@charset")) {
        const std::size_t open = head.find('"');
        const std::size_t close = open == std::string::npos ? open : head.find('"', open + 1);
        if (close != std::string::npos)
            return head.substr(open + 1, close - open - 1);
    }
    for (std::size_t at = head.find("<meta"); at != std::string::npos;
         at = head.find("<meta", at + 1)) {
        const std::size_t end = head.find('>', at);
        const std::size_t charset = head.find("charset", at);
        if (charset == std::string::npos || charset > end)
            continue;
        std::size_t begin = head.find_first_not_of(" \t\r\n=\"'", charset + 7);
        if (begin == std::string::npos || head[charset + 7] == '-')
            continue;
        const std::size_t stop = head.find_first_of(" \t\r\n\"';>", begin);
        return head.substr(begin, stop - begin);
    }
    return {};
}

std::string ResolveHelpPath(std::string_view base, std::string_view link)
{
    // "ms-its:Other.chm::/page.html" and "Other.chm::/page.html" lead into a
    // file; this reader has only its own, so the page is taken from it.
    const std::size_t archive = link.find("::");
    if (archive != std::string_view::npos)
        link = link.substr(archive + 2);

    std::string_view fragment;
    if (const std::size_t hash = link.find('#'); hash != std::string_view::npos) {
        fragment = link.substr(hash);
        link = link.substr(0, hash);
    }
    std::string joined;
    if (link.starts_with('/')) {
        joined = link;
    } else {
        joined = base.substr(0, base.rfind('/') + 1);
        if (joined.empty())
            joined = "/";
        joined += link;
    }
    std::string path = JoinPathNames(PathNames(joined));
    // A link to a folder keeps its trailing slash.
    if (path != "/" && joined.ends_with('/'))
        path += '/';
    return path + std::string(fragment);
}

} // namespace velmaro
