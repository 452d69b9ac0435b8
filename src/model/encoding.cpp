#include "encoding.h"

#include <memory>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/utf8.h>

namespace velmaro {
namespace {

struct ConverterCloser {
    void operator()(UConverter *c) const noexcept { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One converter per thread: opening a converter costs far more than a name.
UConverter *cp932Converter()
{
    thread_local ConverterPtr converter = [] {
        UErrorCode status = U_ZERO_ERROR;
        ConverterPtr c(ucnv_open("windows-31j", &status));
        if (U_FAILURE(status))
            c.reset();
        return c;
    }();
    return converter.get();
}

// ICU's table of code page 932 comes from IBM, which exchanges three control
// codes: byte 0x1A reads as U+001C, 0x1C as U+007F and 0x7F as U+001A. In the
// Microsoft table, as in ASCII, every byte below 0x80 is itself. Without this
// a name holding one of them would get another byte on disk than it showed.
constexpr char16_t fromIcuControl(char16_t c) noexcept
{
    switch (c) {
    case 0x1C:
        return 0x1A;
    case 0x7F:
        return 0x1C;
    case 0x1A:
        return 0x7F;
    default:
        return c;
    }
}

constexpr char16_t toIcuControl(char16_t c) noexcept
{
    switch (c) {
    case 0x1A:
        return 0x1C;
    case 0x1C:
        return 0x7F;
    case 0x7F:
        return 0x1A;
    default:
        return c;
    }
}

// ICU's own substitution writes U+001A for a single unassigned byte, which
// after fromIcuControl would read as a DEL; this writes U+FFFD for every
// byte sequence that is no character.
void U_CALLCONV substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args,
                                               const char *, int32_t,
                                               UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

enum class Mode { Strict, Lossy };

// Code page 932 -> UTF-16. Strict stops at the first byte sequence that is no
// character of the code page; Lossy puts U+FFFD in its place.
bool toUtf16(std::string_view cp932, Mode mode, std::u16string &out)
{
    UConverter *conv = cp932Converter();
    if (!conv)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    if (mode == Mode::Strict) {
        ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setToUCallBack(conv, substituteReplacementCharacter, nullptr, nullptr, nullptr,
                            &status);
    }
    if (U_FAILURE(status))
        return false;
    ucnv_resetToUnicode(conv);
    out.resize(cp932.size() * 2 + 1);
    const int32_t length =
        ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                      cp932.data(), static_cast<int32_t>(cp932.size()), &status);
    if (U_FAILURE(status))
        return false;
    out.resize(static_cast<std::size_t>(length));
    for (char16_t &c : out)
        c = fromIcuControl(c);
    return true;
}

// UTF-16 -> code page 932 with "?" for every character the code page lacks.
std::string fromUtf16Lossy(std::u16string_view text)
{
    UConverter *conv = cp932Converter();
    if (!conv)
        return std::string(text.size(), '?');
    std::u16string icuText(text);
    for (char16_t &c : icuText)
        c = toIcuControl(c);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr,
                          &status);
    ucnv_setSubstChars(conv, "?", 1, &status);
    ucnv_resetFromUnicode(conv);
    std::string out(icuText.size() * 2 + 1, '\0');
    const int32_t length =
        ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                        reinterpret_cast<const UChar *>(icuText.data()),
                        static_cast<int32_t>(icuText.size()), &status);
    if (U_FAILURE(status))
        return std::string(text.size(), '?');
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// UTF-8 -> UTF-16, one U+FFFD per invalid byte.
std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto *s = reinterpret_cast<const uint8_t *>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        if (c > 0xFFFF) {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    const auto *s = reinterpret_cast<const UChar *>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(s, i, length, c);
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        U8_APPEND_UNSAFE(buffer, n, c);
        out.append(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace

bool IsAscii(std::string_view bytes) noexcept
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

bool IsValidUtf8(std::string_view bytes) noexcept
{
    const auto *s = reinterpret_cast<const uint8_t *>(bytes.data());
    const int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string DiskNameToCp932(std::string_view disk)
{
    if (IsAscii(disk))
        return std::string(disk);
    if (IsValidUtf8(disk))
        return fromUtf16Lossy(utf8ToUtf16(disk));
    std::u16string unused;
    if (disk.find('\0') == std::string_view::npos && toUtf16(disk, Mode::Strict, unused))
        return std::string(disk);
    return fromUtf16Lossy(utf8ToUtf16(disk));
}

std::optional<std::string> Cp932ToDiskName(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (IsAscii(name))
        return std::string(name);
    std::u16string utf16;
    if (!toUtf16(name, Mode::Strict, utf16))
        return std::nullopt;
    return utf16ToUtf8(utf16);
}

std::string Cp932ToUtf8Lossy(std::string_view text)
{
    if (IsAscii(text))
        return std::string(text);
    std::u16string utf16;
    if (!toUtf16(text, Mode::Lossy, utf16))
        return std::string(text.size(), '?');
    return utf16ToUtf8(utf16);
}

std::string Utf8ToCp932Lossy(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return fromUtf16Lossy(utf8ToUtf16(utf8));
}

std::string Utf8ToCp932Lossy(std::u8string_view utf8)
{
    return Utf8ToCp932Lossy(
        std::string_view(reinterpret_cast<const char *>(utf8.data()), utf8.size()));
}

} // namespace velmaro
