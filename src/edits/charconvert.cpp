#include "edits/charconvert.h"

#include <functional>
#include <memory>
#include <vector>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "model/cp932.h"

namespace velmaro {
namespace {

struct ConverterCloser {
    void operator()(UConverter *c) const noexcept { ucnv_close(c); }
};

// Strict conversions between code page 932 (the Microsoft table) and Unicode:
// no substitutes and no best-fit fallbacks, so that a mapping is kept only
// where code page 932 holds its result exactly.
class Cp932Codec {
public:
    Cp932Codec()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_conv.reset(ucnv_open("windows-31j", &status));
        if (U_FAILURE(status)) {
            m_conv.reset();
            return;
        }
        ucnv_setToUCallBack(
            m_conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(
            m_conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFallback(m_conv.get(), false);
        if (U_FAILURE(status))
            m_conv.reset();
    }

    [[nodiscard]] bool valid() const noexcept { return m_conv != nullptr; }

    bool toUnicode(std::string_view bytes, icu::UnicodeString &out)
    {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(m_conv.get());
        UChar buffer[8];
        const int32_t length = ucnv_toUChars(
            m_conv.get(), buffer, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
            return false;
        out.setTo(buffer, length);
        return true;
    }

    // Succeeds only when the bytes convert back to exactly \p text.
    bool fromUnicode(const icu::UnicodeString &text, std::string &out)
    {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(m_conv.get());
        char buffer[16];
        const int32_t length = ucnv_fromUChars(
            m_conv.get(), buffer, sizeof buffer, text.getBuffer(), text.length(), &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
            return false;
        out.assign(buffer, static_cast<std::size_t>(length));
        icu::UnicodeString back;
        return toUnicode(out, back) && back == text;
    }

private:
    std::unique_ptr<UConverter, ConverterCloser> m_conv;
};

struct Character {
    std::string bytes;
    icu::UnicodeString text;
};

// Every character of code page 932 with its Unicode text.
std::vector<Character> cp932Characters(Cp932Codec &codec)
{
    std::vector<Character> result;
    const auto add = [&](std::string bytes) {
        icu::UnicodeString text;
        if (codec.toUnicode(bytes, text))
            result.push_back(Character { std::move(bytes), text });
    };
    for (int b = 0; b < 256; ++b) {
        const auto lead = static_cast<unsigned char>(b);
        if (!IsLeadByte(lead)) {
            add(std::string(1, static_cast<char>(lead)));
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            add(std::string { static_cast<char>(lead), static_cast<char>(trail) });
    }
    return result;
}

using Transform = std::function<void(icu::UnicodeString &)>;

// The table of \p transform restricted to code page 932. With \p joinPairs,
// two single-byte characters that the transform joins into one character code
// page 932 holds become a pair entry (a half-width kana and its sound mark).
// With \p sameLength, a mapping that would change the byte length is dropped.
CharMap deriveMap(const Transform &transform, bool joinPairs, bool sameLength)
{
    CharMap map;
    Cp932Codec codec;
    if (!codec.valid())
        return map;
    const std::vector<Character> characters = cp932Characters(codec);
    std::string to;
    for (const Character &c : characters) {
        icu::UnicodeString mapped = c.text;
        transform(mapped);
        if (mapped != c.text && codec.fromUnicode(mapped, to)
            && (!sameLength || to.size() == c.bytes.size()))
            map.set(c.bytes, to);
    }
    if (!joinPairs)
        return map;
    // A sound mark is a character that the transform turns into a combining
    // mark; only those can join with the character before them.
    std::vector<const Character *> singles;
    std::vector<const Character *> marks;
    for (const Character &c : characters) {
        if (c.bytes.size() != 1)
            continue;
        singles.push_back(&c);
        icu::UnicodeString mapped = c.text;
        transform(mapped);
        if (mapped.length() > 0 && u_getCombiningClass(mapped.char32At(0)) != 0)
            marks.push_back(&c);
    }
    for (const Character *mark : marks) {
        for (const Character *first : singles) {
            icu::UnicodeString joined = first->text + mark->text;
            transform(joined);
            const std::string pair = first->bytes + mark->bytes;
            if (codec.fromUnicode(joined, to) && to != map.apply(pair))
                map.setPair(pair, to);
        }
    }
    return map;
}

CharMap deriveWidthMap(const char *transliteratorId)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> transliterator(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8(transliteratorId), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !transliterator)
        return CharMap();
    return deriveMap(
        [&](icu::UnicodeString &text) { transliterator->transliterate(text); }, true, false);
}

CharMap deriveCaseMap(CaseDirection direction)
{
    return deriveMap(
        [direction](icu::UnicodeString &text) {
            icu::UnicodeString result;
            for (int32_t i = 0; i < text.length();) {
                UChar32 c = text.char32At(i);
                i += U16_LENGTH(c);
                // Letters only: Roman numerals and other number forms have a
                // case mapping in Unicode but are no letters of a name.
                const int8_t type = u_charType(c);
                if (type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER
                    || type == U_TITLECASE_LETTER)
                    c = direction == CaseDirection::ToLower ? u_tolower(c) : u_toupper(c);
                result.append(c);
            }
            text = result;
        },
        false, true);
}

} // namespace

const CharMap &WidthMap(WidthDirection direction)
{
    if (direction == WidthDirection::ToHalfWidth) {
        static const CharMap half = deriveWidthMap("Fullwidth-Halfwidth");
        return half;
    }
    static const CharMap full = deriveWidthMap("Halfwidth-Fullwidth");
    return full;
}

const CharMap &CaseMap(CaseDirection direction)
{
    if (direction == CaseDirection::ToLower) {
        static const CharMap lower = deriveCaseMap(CaseDirection::ToLower);
        return lower;
    }
    static const CharMap upper = deriveCaseMap(CaseDirection::ToUpper);
    return upper;
}

std::string ToHalfWidth(std::string_view text)
{
    return WidthMap(WidthDirection::ToHalfWidth).apply(text);
}

std::string ToFullWidth(std::string_view text)
{
    return WidthMap(WidthDirection::ToFullWidth).apply(text);
}

std::string AnsiLowerCase(std::string_view text)
{
    return CaseMap(CaseDirection::ToLower).apply(text);
}

std::string AnsiUpperCase(std::string_view text)
{
    return CaseMap(CaseDirection::ToUpper).apply(text);
}

} // namespace velmaro
