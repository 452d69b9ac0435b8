#include "model/encoding.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "model/cp932.h"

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

// The characters that stand for codes of the user-defined area, in the order
// they came. A code, once given, keeps its character for the run; codes are
// read without a lock, as each is written before the count that makes it
// visible.
class UserAreaTable {
public:
    // The index of the code for \p c, given now if \p c has none yet; none
    // when the area is used up.
    std::optional<std::size_t> codeFor(char32_t c)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto it = m_codes.find(c); it != m_codes.end())
            return it->second;
        const std::size_t index = m_count.load(std::memory_order_relaxed);
        if (index == UserAreaCodeCount)
            return std::nullopt;
        m_chars[index] = c;
        m_codes.emplace(c, index);
        m_count.store(index + 1, std::memory_order_release);
        return index;
    }

    // The index of the code \p c holds; none when it holds none yet.
    std::optional<std::size_t> find(char32_t c)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (const auto it = m_codes.find(c); it != m_codes.end())
            return it->second;
        return std::nullopt;
    }

    // The character of the code of index \p index; 0 when it has none.
    [[nodiscard]] char32_t charAt(std::size_t index) const noexcept
    {
        return index < m_count.load(std::memory_order_acquire) ? m_chars[index] : 0;
    }

    [[nodiscard]] std::size_t size() const noexcept
    {
        return m_count.load(std::memory_order_acquire);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<char32_t, std::size_t> m_codes;
    std::array<char32_t, UserAreaCodeCount> m_chars {};
    std::atomic<std::size_t> m_count { 0 };
};

UserAreaTable &userArea()
{
    static UserAreaTable table;
    return table;
}

// Characters that ICU's table would give a code that is not theirs alone:
// those of the private use range that code page 932 maps to its user-defined
// area, and U+F86F, which the table takes one way only, to the code of №
// (87 82). They take codes of the table like the characters the code page
// lacks, so that no code ever stands for two characters.
constexpr bool takesTableCode(char32_t c) noexcept
{
    return (c >= 0xE000 && c < 0xE000 + UserAreaCodeCount) || c == 0xF86F;
}

// Appends the code of \p c, or "?" when the area is used up.
void appendUserAreaCode(char32_t c, std::string &out, bool &exact)
{
    if (const std::optional<std::size_t> index = userArea().codeFor(c)) {
        const std::array<char, 2> code = UserAreaCode(*index);
        out.append(code.data(), code.size());
    } else {
        out.push_back('?');
        exact = false;
    }
}

// For characters code page 932 lacks: their codes of the user-defined area;
// "?" when the area is used up, and for what is no character (a lone
// surrogate), which also makes the text inexact.
void U_CALLCONV writeUserAreaCode(const void *context, UConverterFromUnicodeArgs *args,
    const UChar *, int32_t, UChar32 codePoint, UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    bool &exact = *static_cast<bool *>(const_cast<void *>(context));
    std::string code;
    if (reason == UCNV_UNASSIGNED) {
        appendUserAreaCode(static_cast<char32_t>(codePoint), code, exact);
    } else {
        code = "?";
        exact = false;
    }
    *err = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, code.data(), static_cast<int32_t>(code.size()), 0, err);
}

// ICU's own substitution writes U+001A for a single unassigned byte, which
// after fromIcuControl would read as a DEL; this writes U+FFFD for every
// byte sequence that is no character.
void U_CALLCONV substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args,
    const char *, int32_t, UConverterCallbackReason reason, UErrorCode *err)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    static const UChar replacement = 0xFFFD;
    *err = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, err);
}

// Leaves the error it is called for in place, which stops the conversion at
// the first character code page 932 lacks. ICU's own stop callback lets
// default-ignorable characters (U+00AD, U+200D, U+FE0F...) vanish instead,
// which would make a text convert into another.
void U_CALLCONV stopAtMissingCharacter(const void *, UConverterFromUnicodeArgs *, const UChar *,
    int32_t, UChar32, UConverterCallbackReason, UErrorCode *)
{
}

enum class Mode { Strict, Lossy };

// Code page 932 -> UTF-16 by ICU's table alone, appended to \p out. Strict
// stops at the first byte sequence that is no character of the code page;
// Lossy puts U+FFFD in its place.
bool icuToUtf16(std::string_view cp932, Mode mode, std::u16string &out)
{
    if (cp932.empty())
        return true;
    UConverter *conv = cp932Converter();
    if (!conv)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    if (mode == Mode::Strict) {
        ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setToUCallBack(
            conv, substituteReplacementCharacter, nullptr, nullptr, nullptr, &status);
    }
    if (U_FAILURE(status))
        return false;
    ucnv_resetToUnicode(conv);
    const std::size_t start = out.size();
    out.resize(start + cp932.size() * 2 + 1);
    const int32_t length = ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data() + start),
        static_cast<int32_t>(out.size() - start), cp932.data(), static_cast<int32_t>(cp932.size()),
        &status);
    if (U_FAILURE(status))
        return false;
    out.resize(start + static_cast<std::size_t>(length));
    for (std::size_t i = start; i < out.size(); ++i)
        out[i] = fromIcuControl(out[i]);
    return true;
}

void appendUtf16(char32_t c, std::u16string &out)
{
    if (c > 0xFFFF) {
        out.push_back(static_cast<char16_t>(U16_LEAD(c)));
        out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// True when \p text may hold a code of the user-defined area: all such lead
// bytes lie at or above 0xF0. Names mostly hold none, and skip the walk below.
bool mayHoldUserAreaCode(std::string_view text) noexcept
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0xF0)
            return true;
    }
    return false;
}

// Code page 932 -> UTF-16, codes of the user-defined area through the table.
// Strict fails on a code that stands for no character; Lossy shows U+FFFD.
bool toUtf16(std::string_view cp932, Mode mode, std::u16string &out)
{
    out.clear();
    if (!mayHoldUserAreaCode(cp932))
        return icuToUtf16(cp932, mode, out);
    std::size_t start = 0; // the bytes from here on are not converted yet
    for (std::size_t i = 0; i < cp932.size(); i += CharLength(cp932, i)) {
        const auto lead = static_cast<unsigned char>(cp932[i]);
        if (i + 1 == cp932.size()
            || !IsUserAreaCode(lead, static_cast<unsigned char>(cp932[i + 1])))
            continue;
        if (!icuToUtf16(cp932.substr(start, i - start), mode, out))
            return false;
        const char32_t c
            = userArea().charAt(UserAreaIndex(lead, static_cast<unsigned char>(cp932[i + 1])));
        if (c == 0 && mode == Mode::Strict)
            return false;
        appendUtf16(c == 0 ? 0xFFFD : c, out);
        start = i + 2;
    }
    return icuToUtf16(cp932.substr(start), mode, out);
}

// UTF-16 -> code page 932 by ICU's table alone, appended to \p out; what the
// code page lacks goes to \p callback. False, with \p out as it was, when
// the conversion fails (a callback that stops it, or no converter).
bool icuFromUtf16(std::u16string_view text, UConverterFromUCallback callback, const void *context,
    std::string &out)
{
    if (text.empty())
        return true;
    UConverter *conv = cp932Converter();
    if (!conv)
        return false;
    std::u16string icuText(text);
    for (char16_t &c : icuText)
        c = toIcuControl(c);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, callback, context, nullptr, nullptr, &status);
    ucnv_resetFromUnicode(conv);
    // Every UTF-16 unit gives at most two bytes.
    const std::size_t start = out.size();
    out.resize(start + icuText.size() * 2 + 1);
    const int32_t length = ucnv_fromUChars(conv, out.data() + start,
        static_cast<int32_t>(out.size() - start), reinterpret_cast<const UChar *>(icuText.data()),
        static_cast<int32_t>(icuText.size()), &status);
    if (U_FAILURE(status)) {
        out.resize(start);
        return false;
    }
    out.resize(start + static_cast<std::size_t>(length));
    return true;
}

// UTF-16 without characters that take a code of the table anyway
// (takesTableCode) -> code page 932, appended to \p out; characters the code
// page lacks through the table.
void icuFromUtf16(std::u16string_view text, std::string &out, bool &exact)
{
    if (!icuFromUtf16(text, writeUserAreaCode, &exact, out)) {
        out.append(text.size(), '?');
        exact = false;
    }
}

// UTF-16 -> code page 932; characters the code page lacks, and those that
// ICU's table would give a code not theirs alone, through the table.
// \p exact turns false where a character becomes "?".
std::string fromUtf16(std::u16string_view text, bool &exact)
{
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!takesTableCode(text[i]))
            continue;
        icuFromUtf16(text.substr(start, i - start), out, exact);
        appendUserAreaCode(text[i], out, exact);
        start = i + 1;
    }
    icuFromUtf16(text.substr(start), out, exact);
    return out;
}

// UTF-8 -> UTF-16, one "?" per invalid byte, which makes the text inexact.
std::u16string utf8ToUtf16(std::string_view utf8, bool &exact)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto *s = reinterpret_cast<const uint8_t *>(utf8.data());
    const int32_t length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            c = '?';
            exact = false;
        }
        appendUtf16(static_cast<char32_t>(c), out);
    }
    return out;
}

// A legacy code page 932 name, valid as such, with each code of the
// user-defined area given the table's code for the character it stands for
// in code page 932 (U+E000 on).
std::string remapLegacyUserArea(std::string_view legacy, bool &exact)
{
    std::string out;
    out.reserve(legacy.size());
    for (std::size_t i = 0; i < legacy.size();) {
        const std::size_t length = CharLength(legacy, i);
        const auto lead = static_cast<unsigned char>(legacy[i]);
        if (length == 2 && IsUserAreaCode(lead, static_cast<unsigned char>(legacy[i + 1])))
            appendUserAreaCode(0xE000
                    + static_cast<char32_t>(
                        UserAreaIndex(lead, static_cast<unsigned char>(legacy[i + 1]))),
                out, exact);
        else
            out.append(legacy.substr(i, length));
        i += length;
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

// The conversion itself, through ICU; the table below learns from it.
std::optional<std::string> cp932ToDiskNameSlowly(std::string_view name)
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

// The UTF-8 bytes of each character of code page 932, learnt once from
// cp932ToDiskNameSlowly, so that a name converts by table lookups. A
// character that does not convert exactly has no bytes. Characters with lead
// bytes 0xF0-0xF9 (the user-defined area) are left to the function: what
// they convert to is not fixed by the code page.
class DiskChars {
public:
    static const DiskChars &instance()
    {
        static const DiskChars chars;
        return chars;
    }

    bool convert(std::string_view name, std::string &out) const
    {
        // Each character's bytes are stored eight at a time into a buffer
        // with room to spare, then the used part is taken.
        if (name.size() <= MaxFastBytes) {
            char buffer[MaxFastBytes * sizeof(Char) + sizeof(Char)];
            const std::size_t size = convertInto(name, buffer);
            if (size == Slow)
                return slowly(name, out);
            if (size == Fails)
                return false;
            out.assign(buffer, size);
            return true;
        }
        out.clear();
        const auto *p = reinterpret_cast<const unsigned char *>(name.data());
        for (std::size_t i = 0; i < name.size(); ++i) {
            const Char *c = charAt(p, i, name.size());
            if (c == nullptr)
                return slowly(name, out);
            if (c->size == 0)
                return false;
            out.append(c->bytes, c->size);
        }
        return true;
    }

private:
    static constexpr std::size_t MaxFastBytes = 256;
    static constexpr std::size_t Fails = SIZE_MAX;
    static constexpr std::size_t Slow = SIZE_MAX - 1;

    struct Char;

    // The character at byte \p i, moving \p i to its last byte; nullptr
    // for one that only the function itself converts.
    const Char *charAt(const unsigned char *p, std::size_t &i, std::size_t n) const noexcept
    {
        if (!IsLeadByte(p[i]))
            return &m_single[p[i]];
        if (i + 1 == n || (p[i] >= 0xF0 && p[i] <= 0xF9))
            return nullptr;
        ++i;
        return &m_double[leadIndex(p[i - 1]) * 256 + p[i]];
    }

    std::size_t convertInto(std::string_view name, char *out) const noexcept
    {
        const auto *p = reinterpret_cast<const unsigned char *>(name.data());
        std::size_t size = 0;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const Char *c = charAt(p, i, name.size());
            if (c == nullptr)
                return Slow;
            if (c->size == 0)
                return Fails;
            std::memcpy(out + size, c, sizeof(Char));
            size += c->size;
        }
        return size;
    }

    struct Char {
        char bytes[7] = {};
        std::uint8_t size = 0;
    };

    static std::size_t leadIndex(unsigned char lead) noexcept
    {
        return lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
    }

    static void learn(Char &c, std::string_view bytes)
    {
        const std::optional<std::string> utf8 = cp932ToDiskNameSlowly(bytes);
        if (utf8 && !utf8->empty() && utf8->size() <= sizeof c.bytes) {
            std::memcpy(c.bytes, utf8->data(), utf8->size());
            c.size = static_cast<std::uint8_t>(utf8->size());
        }
    }

    static bool slowly(std::string_view name, std::string &out)
    {
        std::optional<std::string> utf8 = cp932ToDiskNameSlowly(name);
        if (!utf8)
            return false;
        out = std::move(*utf8);
        return true;
    }

    DiskChars()
        : m_double(0x3Fu * 256)
    {
        for (unsigned b = 0; b < 256; ++b) {
            if (!IsLeadByte(static_cast<unsigned char>(b)))
                learn(m_single[b], std::string(1, static_cast<char>(b)));
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead)) || (lead >= 0xF0 && lead <= 0xF9))
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const char pair[2] = { static_cast<char>(lead), static_cast<char>(trail) };
                learn(m_double[leadIndex(static_cast<unsigned char>(lead)) * 256 + trail],
                    std::string_view(pair, 2));
            }
        }
    }

    Char m_single[256];
    std::vector<Char> m_double; // by lead byte, then trail byte
};

} // namespace

bool IsAscii(std::string_view bytes) noexcept
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string FoldNameCase(std::string_view disk)
{
    std::string folded;
    folded.reserve(disk.size());
    const auto *p = reinterpret_cast<const uint8_t *>(disk.data());
    const auto length = static_cast<int32_t>(disk.size());
    for (int32_t i = 0; i < length;) {
        if (p[i] < 0x80) {
            const char c = static_cast<char>(p[i++]);
            folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            continue;
        }
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(p, i, length, c);
        if (c < 0) {
            folded.append(
                disk.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t size = 0;
        U8_APPEND_UNSAFE(buffer, size, c);
        folded.append(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(size));
    }
    return folded;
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

ListedName ReadDiskName(std::string_view disk)
{
    ListedName result;
    if (IsAscii(disk)) {
        result.name.assign(disk);
        return result;
    }
    std::u16string legacy;
    if (!IsValidUtf8(disk) && disk.find('\0') == std::string_view::npos
        && icuToUtf16(disk, Mode::Strict, legacy)) {
        result.name = mayHoldUserAreaCode(disk) ? remapLegacyUserArea(disk, result.exact)
                                                : std::string(disk);
        return result;
    }
    result.name = fromUtf16(utf8ToUtf16(disk, result.exact), result.exact);
    return result;
}

std::string DiskNameToCp932(std::string_view disk)
{
    return ReadDiskName(disk).name;
}

std::string DiskNameForShowing(std::string_view disk)
{
    if (IsValidUtf8(disk))
        return std::string(disk);
    return Cp932ToUtf8Lossy(DiskNameToCp932(disk));
}

bool Cp932ToDiskName(std::string_view name, std::string &utf8)
{
    if (IsAscii(name) && name.find('\0') == std::string_view::npos) {
        utf8.assign(name);
        return true;
    }
    return DiskChars::instance().convert(name, utf8);
}

std::optional<std::string> Cp932ToDiskName(std::string_view name)
{
    std::string utf8;
    if (!Cp932ToDiskName(name, utf8))
        return std::nullopt;
    return utf8;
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
    bool exact = true;
    return fromUtf16(utf8ToUtf16(utf8, exact), exact);
}

std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932)
{
    if (mayHoldUserAreaCode(cp932)) {
        for (std::size_t i = 0; i + 1 < cp932.size(); i += CharLength(cp932, i)) {
            if (IsUserAreaCode(
                    static_cast<unsigned char>(cp932[i]), static_cast<unsigned char>(cp932[i + 1])))
                return std::nullopt;
        }
    }
    std::u16string utf16;
    if (!icuToUtf16(cp932, Mode::Strict, utf16))
        return std::nullopt;
    return utf16;
}

std::optional<std::string> Utf16ToCp932(std::u16string_view text)
{
    for (const char16_t c : text) {
        if (takesTableCode(c))
            return std::nullopt;
    }
    std::string cp932;
    cp932.reserve(text.size() * 2);
    if (!icuFromUtf16(text, stopAtMissingCharacter, nullptr, cp932))
        return std::nullopt;
    return cp932;
}

std::optional<std::array<char, 2>> GivenUserAreaCode(char32_t c)
{
    if (const std::optional<std::size_t> index = userArea().find(c))
        return UserAreaCode(*index);
    return std::nullopt;
}

std::size_t UserAreaCodesInUse() noexcept
{
    return userArea().size();
}

std::string Utf8ToCp932Lossy(std::u8string_view utf8)
{
    return Utf8ToCp932Lossy(
        std::string_view(reinterpret_cast<const char *>(utf8.data()), utf8.size()));
}

} // namespace velmaro
