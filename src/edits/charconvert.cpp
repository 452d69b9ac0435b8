#include "edits/charconvert.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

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

// The combining sound marks, and the half-width marks they are treated as.
constexpr char32_t SoundMarks[2] = { 0x3099, 0x309A };
constexpr char HalfWidthMarks[2] = { '\xDE', '\xDF' };

// A kana of code page 932 and what it joins into with each sound mark: the
// composed kana's bytes, or nothing where code page 932 lacks it.
struct Kana {
    std::string joined[2];
};

// The kana of code page 932, found by their bytes.
class KanaTable {
public:
    void add(std::string_view c, Kana kana)
    {
        m_kana.push_back(std::move(kana));
        m_index[key(c)] = static_cast<std::uint16_t>(m_kana.size());
    }

    // The kana \p c (one character), or null when \p c is none.
    [[nodiscard]] const Kana *find(std::string_view c) const noexcept
    {
        const std::uint16_t at = m_index[key(c)];
        return at == 0 ? nullptr : &m_kana[at - 1];
    }

private:
    // A single byte is its own key; a double-byte character's, from 0x8100
    // on, is its two bytes.
    static std::size_t key(std::string_view c) noexcept
    {
        const auto first = static_cast<unsigned char>(c[0]);
        return c.size() == 1 ? first : first * 256u + static_cast<unsigned char>(c[1]);
    }

    std::vector<std::uint16_t> m_index = std::vector<std::uint16_t>(256 * 256); // 0: no kana
    std::vector<Kana> m_kana;
};

// Every kana of code page 932 (a character of the hiragana or the katakana
// script, half-width katakana included) with the kana it joins into: its
// full-width form and the mark, composed.
KanaTable deriveKanaTable()
{
    KanaTable table;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return table;
    const CharMap &full = WidthMap(WidthDirection::ToFullWidth);
    for (const Character &c : cp932Characters()) {
        const UScriptCode script = uscript_getScript(c.text.char32At(0), &status);
        if (U_FAILURE(status))
            return {};
        if (script != USCRIPT_HIRAGANA && script != USCRIPT_KATAKANA)
            continue;
        Kana kana;
        const std::optional<icu::UnicodeString> fullText = toUnicode(full.apply(c.bytes));
        for (std::size_t m = 0; m < 2 && fullText; ++m) {
            const icu::UnicodeString composed = nfc->normalize(
                *fullText + icu::UnicodeString(static_cast<UChar32>(SoundMarks[m])), status);
            if (U_FAILURE(status))
                return {};
            if (composed.countChar32() != 1)
                continue;
            if (std::optional<std::string> bytes = fromUnicode(composed))
                kana.joined[m] = std::move(*bytes);
        }
        table.add(c.bytes, std::move(kana));
    }
    return table;
}

const KanaTable &kanaTable()
{
    static const KanaTable table = deriveKanaTable();
    return table;
}

} // namespace

WidthConversion::WidthConversion(WidthDirection direction)
    : m_map(WidthMap(direction))
    , m_direction(direction)
    , m_marks { GivenUserAreaCode(SoundMarks[0]), GivenUserAreaCode(SoundMarks[1]) }
{
}

bool WidthConversion::treatMarks(std::string_view text, std::string &out) const
{
    // Most names hold no mark, and most runs of the tool meet none at all.
    const auto mayHold = [text](const std::optional<std::array<char, 2>> &code) {
        return code && text.find((*code)[0]) != std::string_view::npos;
    };
    if (!mayHold(m_marks[0]) && !mayHold(m_marks[1]))
        return false;
    // The mark whose code begins at byte i, a character boundary; -1 if none.
    const auto markAt = [&](std::size_t i) {
        for (int m = 0; m < 2; ++m) {
            if (m_marks[m] && i + 1 < text.size() && text[i] == (*m_marks[m])[0]
                && text[i + 1] == (*m_marks[m])[1])
                return m;
        }
        return -1;
    };
    const KanaTable &kana = kanaTable();
    std::size_t copied = 0; // the bytes before this are in out
    std::size_t previous = std::string_view::npos; // the character before i
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        const int mark = markAt(i);
        const Kana *found = mark < 0 || previous == std::string_view::npos
            ? nullptr
            : kana.find(text.substr(previous, i - previous));
        if (!found) {
            previous = i;
            continue;
        }
        if (copied == 0)
            out.clear();
        out.append(text.substr(copied, previous - copied));
        const std::string &joined = found->joined[mark];
        if (m_direction == WidthDirection::ToHalfWidth) {
            out.append(text.substr(previous, i - previous));
            out.push_back(HalfWidthMarks[mark]);
        } else if (!joined.empty()) {
            out.append(joined);
        } else {
            out.append(text.substr(previous, i + 2 - previous));
        }
        copied = i + 2;
        // A mark after this one follows a mark, not a kana.
        previous = std::string_view::npos;
    }
    if (copied == 0)
        return false;
    out.append(text.substr(copied));
    return true;
}

std::size_t WidthConversion::writeTerminated(
    std::string_view text, char *dest, std::size_t limit) const
{
    if (!m_marks[0] && !m_marks[1])
        return m_map.writeTerminated(text, dest, limit);
    // Treating the marks never makes a text longer, so \p dest has room.
    std::string treated;
    return m_map.writeTerminated(treatMarks(text, treated) ? treated : text, dest, limit);
}

std::string WidthConversion::apply(std::string_view text) const
{
    std::string treated;
    return m_map.apply(treatMarks(text, treated) ? treated : text);
}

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
    return WidthConversion(WidthDirection::ToHalfWidth).apply(text);
}

std::string ToFullWidth(std::string_view text)
{
    return WidthConversion(WidthDirection::ToFullWidth).apply(text);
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
