#include "edits/charconvert.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "model/cp932.h"
#include "model/encoding.h"

namespace velmaro {
namespace {

// Code page 932 and Unicode meet through model/encoding's exact pair: no
// substitutes and no best-fit fallbacks, so that a mapping is kept only where
// code page 932 holds its result exactly.
std::optional<icu::UnicodeString> toUnicode(std::string_view bytes)
{
    const std::optional<std::u16string> text = Cp932ToUtf16(bytes);
    if (!text)
        return std::nullopt;
    return icu::UnicodeString(text->data(), static_cast<int32_t>(text->size()));
}

std::optional<std::string> fromUnicode(const icu::UnicodeString &text)
{
    return Utf16ToCp932(
        std::u16string_view(text.getBuffer(), static_cast<std::size_t>(text.length())));
}

struct Character {
    std::string bytes;
    icu::UnicodeString text;
};

// Every character of code page 932 with its Unicode text.
std::vector<Character> cp932Characters()
{
    std::vector<Character> result;
    const auto add = [&](std::string bytes) {
        if (std::optional<icu::UnicodeString> text = toUnicode(bytes))
            result.push_back(Character { std::move(bytes), std::move(*text) });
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
    const std::vector<Character> characters = cp932Characters();
    for (const Character &c : characters) {
        icu::UnicodeString mapped = c.text;
        transform(mapped);
        if (mapped == c.text)
            continue;
        if (const std::optional<std::string> to = fromUnicode(mapped);
            to && (!sameLength || to->size() == c.bytes.size()))
            map.set(c.bytes, *to);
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
            if (const std::optional<std::string> to = fromUnicode(joined);
                to && *to != map.apply(pair))
                map.setPair(pair, *to);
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
