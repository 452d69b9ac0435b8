#include "model/namecollation.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

namespace velmaro {
namespace {

struct CollatorCloser {
    void operator()(UCollator *c) const noexcept { ucol_close(c); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

// The locale whose collation orders names: LC_ALL, LC_COLLATE, then LANG,
// as the C library chooses it.
std::string collationLocale()
{
    for (const char *var : { "LC_ALL", "LC_COLLATE", "LANG" }) {
        const char *value = std::getenv(var);
        if (value && *value) {
            std::string locale(value);
            locale = locale.substr(0, locale.find_first_of(".@"));
            if (locale == "C" || locale == "POSIX")
                return {};
            return locale;
        }
    }
    return {};
}

// A copy of \p collator that compares up to \p strength only.
Collator withStrength(const UCollator *collator, UColAttributeValue strength)
{
    UErrorCode status = U_ZERO_ERROR;
    Collator copy(ucol_clone(collator, &status));
    if (U_FAILURE(status))
        return nullptr;
    ucol_setStrength(copy.get(), strength);
    return copy;
}

int compareText(const UCollator *collator, const std::u16string &a, const std::u16string &b)
{
    return ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.data()),
        static_cast<int32_t>(a.size()), reinterpret_cast<const UChar *>(b.data()),
        static_cast<int32_t>(b.size()));
}

// The collation elements of \p text, as ICU's element iterator gives them.
std::vector<std::int32_t> elementsOf(const UCollator *collator, const std::u16string &text)
{
    std::vector<std::int32_t> elements;
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements *iterator = ucol_openElements(collator,
        reinterpret_cast<const UChar *>(text.data()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return elements;
    for (;;) {
        const std::int32_t element = ucol_next(iterator, &status);
        if (element == UCOL_NULLORDER || U_FAILURE(status))
            break;
        elements.push_back(element);
    }
    ucol_closeElements(iterator);
    return elements;
}

// The ASCII characters that take part in a contraction (or a context) of
// the collator made of ASCII characters alone, which a key of one
// character at a time cannot follow. False when ICU does not tell.
bool markContracted(const UCollator *collator, std::array<bool, 128> &contracted)
{
    UErrorCode status = U_ZERO_ERROR;
    USet *set = uset_openEmpty();
    ucol_getContractionsAndExpansions(collator, set, nullptr, true, &status);
    bool known = U_SUCCESS(status);
    const int32_t items = known ? uset_getItemCount(set) : 0;
    std::u16string text(64, u'\0');
    for (int32_t i = 0; i < items && known; ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        status = U_ZERO_ERROR;
        int32_t length = uset_getItem(set, i, &start, &end, reinterpret_cast<UChar *>(text.data()),
            static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(static_cast<std::size_t>(length));
            status = U_ZERO_ERROR;
            length = uset_getItem(set, i, &start, &end, reinterpret_cast<UChar *>(text.data()),
                static_cast<int32_t>(text.size()), &status);
        }
        if (U_FAILURE(status)) {
            known = false;
        } else if (length == 0) {
            // A range of single characters: none of them stays simple.
            for (UChar32 c = std::max<UChar32>(start, 0); c <= std::min<UChar32>(end, 127); ++c)
                contracted[static_cast<std::size_t>(c)] = true;
        } else {
            const auto first = text.begin();
            const auto last = first + length;
            if (std::all_of(first, last, [](char16_t c) { return c < 0x80; })) {
                for (auto c = first; c != last; ++c)
                    contracted[static_cast<std::size_t>(*c)] = true;
            }
        }
    }
    uset_close(set);
    return known;
}

} // namespace

NameCollation &NameCollation::forThisThread()
{
    thread_local NameCollation collation;
    return collation;
}

NameCollation::NameCollation()
{
    UErrorCode status = U_ZERO_ERROR;
    Collator c(ucol_open(collationLocale().c_str(), &status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        c.reset(ucol_open("", &status));
    }
    if (!c || U_FAILURE(status))
        return;
    ucol_setAttribute(c.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    m_collator = c.release();
    learnAscii();
}

NameCollation::~NameCollation()
{
    if (m_collator)
        ucol_close(m_collator);
}

void NameCollation::icuKey(std::string_view utf8Name, std::string &key) const
{
    std::u16string utf16(utf8Name.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar *>(utf16.data()),
        static_cast<int32_t>(utf16.size()), &length, utf8Name.data(),
        static_cast<int32_t>(utf8Name.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        length = 0;
    key.resize(std::max<std::size_t>(key.capacity(), 64));
    int32_t keyLength = 0;
    for (;;) {
        keyLength = ucol_getSortKey(m_collator, reinterpret_cast<const UChar *>(utf16.data()),
            length, reinterpret_cast<uint8_t *>(key.data()), static_cast<int32_t>(key.size()));
        if (keyLength <= static_cast<int32_t>(key.size()))
            break;
        key.resize(static_cast<std::size_t>(keyLength));
    }
    // The key ends with a zero byte, which the comparison does not need.
    key.resize(keyLength > 0 ? static_cast<std::size_t>(keyLength - 1) : 0);
}

int NameCollation::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return ucol_strcollUTF8(m_collator, a.data(), static_cast<int32_t>(a.size()), b.data(),
        static_cast<int32_t>(b.size()), &status);
}

// Learns what an ASCII key needs: a rank for each printable character's
// primary weight and for numbers among them (numbers compare among
// themselves by value), and a rank for each character's tertiary weight
// among those of the same primary weight. Leaves m_number at 0 (no ASCII
// keys) when the collator's rules are not of that simple kind.
void NameCollation::learnAscii()
{
    UErrorCode status = U_ZERO_ERROR;
    const bool simpleRules
        = ucol_getAttribute(m_collator, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE
        && ucol_getAttribute(m_collator, UCOL_CASE_LEVEL, &status) == UCOL_OFF
        && ucol_getAttribute(m_collator, UCOL_STRENGTH, &status) == UCOL_TERTIARY
        && ucol_getAttribute(m_collator, UCOL_NUMERIC_COLLATION, &status) == UCOL_ON;
    const Collator primary = withStrength(m_collator, UCOL_PRIMARY);
    const Collator secondary = withStrength(m_collator, UCOL_SECONDARY);
    std::array<bool, 128> contracted {};
    if (!simpleRules || U_FAILURE(status) || !primary || !secondary
        || !markContracted(m_collator, contracted))
        return;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        if (contracted[d])
            return;
    }

    // Each character left: one collation element, with a primary weight.
    std::vector<std::u16string> tokens;
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        if (contracted[c] || (c >= u'0' && c <= u'9'))
            continue;
        const std::u16string text(1, c);
        const std::vector<std::int32_t> elements = elementsOf(m_collator, text);
        if (elements.size() == 1 && (elements[0] & 0xC0) != 0xC0 && (elements[0] >> 16) != 0)
            tokens.push_back(text);
    }
    // A number sorts among the characters as every number does: by its lead.
    const std::u16string number = u"0";
    for (const std::u16string &token : tokens) {
        const int sign = compareText(primary.get(), number, token);
        if (sign == 0 || sign != compareText(primary.get(), u"99999999999", token)
            || sign != compareText(primary.get(), u"12", token))
            return;
    }
    tokens.push_back(number);
    std::stable_sort(tokens.begin(), tokens.end(),
        [&](const auto &a, const auto &b) { return compareText(primary.get(), a, b) < 0; });

    // Ranks from 2 up: 1 ends the primary part of a key, 0 means none.
    std::array<std::uint8_t, 128> primaryRank {};
    std::array<std::uint8_t, 128> tertiaryRank {};
    std::uint8_t numberRank = 0;
    std::uint8_t rank = 1;
    for (std::size_t i = 0; i < tokens.size();) {
        std::size_t end = i + 1;
        while (end < tokens.size() && compareText(primary.get(), tokens[i], tokens[end]) == 0)
            ++end;
        ++rank;
        // Equal primaries: the same rank, told apart by their tertiary
        // weights alone, which needs equal secondary weights.
        std::stable_sort(tokens.begin() + static_cast<std::ptrdiff_t>(i),
            tokens.begin() + static_cast<std::ptrdiff_t>(end),
            [&](const auto &a, const auto &b) { return compareText(m_collator, a, b) < 0; });
        std::uint8_t tertiary = 1;
        for (std::size_t k = i; k < end; ++k) {
            if (k > i) {
                if (compareText(secondary.get(), tokens[i], tokens[k]) != 0)
                    return;
                if (compareText(m_collator, tokens[k - 1], tokens[k]) != 0)
                    ++tertiary;
            }
            if (tokens[k] == number) {
                numberRank = rank;
            } else {
                primaryRank[tokens[k][0]] = rank;
                tertiaryRank[tokens[k][0]] = tertiary;
            }
        }
        i = end;
    }
    m_primary = primaryRank;
    m_tertiary = tertiaryRank;
    m_number = numberRank;
}

bool NameCollation::asciiKey(std::string_view name, std::string &key) const
{
    // Names on disk hold at most 255 bytes; a longer one is left to ICU.
    constexpr std::size_t MaxName = 255;
    const std::size_t n = name.size();
    if (m_number == 0 || n > MaxName)
        return false;
    // The primary part: a rank per character, a number as its rank, its count
    // of digits without leading zeros and those digits (ICU's numeric order
    // ignores leading zeros at every level); then 1, then the tertiary part:
    // a rank per character, 1 for a number.
    std::array<char, 2 * MaxName + 2> primary;
    std::array<char, MaxName> tertiary;
    std::size_t p = 0;
    std::size_t t = 0;
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    for (std::size_t i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!isDigit(name[i])) {
            const std::uint8_t rank = c < 0x80 ? m_primary[c] : 0;
            if (rank == 0)
                return false;
            primary[p++] = static_cast<char>(rank);
            tertiary[t++] = static_cast<char>(m_tertiary[c]);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && isDigit(name[end]))
            ++end;
        std::size_t start = i;
        while (start + 1 < end && name[start] == '0')
            ++start;
        const std::size_t digits = end - start;
        // ICU splits longer numbers.
        if (digits > 254)
            return false;
        primary[p++] = static_cast<char>(m_number);
        primary[p++] = static_cast<char>(digits);
        for (std::size_t k = start; k < end; ++k)
            primary[p++] = name[k];
        tertiary[t++] = '\x01';
        i = end;
    }
    primary[p++] = '\x01';
    key.assign(primary.data(), p);
    key.append(tertiary.data(), t);
    return true;
}

} // namespace velmaro
