#include "ui/screentext.h"

#include "model/encoding.h"

namespace velmaro {

QString FromCp932(std::string_view cp932)
{
    // ASCII bytes are the same in Latin-1.
    if (IsAscii(cp932))
        return QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
    const std::string utf8 = Cp932ToUtf8Lossy(cp932);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString FromDiskName(std::string_view disk)
{
    const std::string utf8 = DiskNameForShowing(disk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp932(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToCp932Lossy(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace velmaro
