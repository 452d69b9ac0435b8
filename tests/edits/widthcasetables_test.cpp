// The width and case tables against a reference built here from Unicode's
// own data, independently of how the tables are built: every character of
// code page 932 is decoded with ICU's converter, the reference mapping is
// taken from the character database (the <wide> and <narrow> decompositions
// that define the width variants, canonical composition, the full case
// mappings), and each table must give exactly that for every character and
// every pair of single-byte characters. The tables themselves come from ICU's
// transliterators and simple case mappings; a fault in deriving them, or in
// the tables' storage, shows here as a character that maps wrongly.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "edits/charconvert.h"
#include "edits/charmap.h"
#include "model/cp932.h"

using namespace velmaro;

namespace {

struct ConverterCloser {
    void operator()(UConverter *c) const noexcept { ucnv_close(c); }
};

// ICU's code page 932 (the Microsoft table), strict both ways: no substitute
// and no best-fit fallback. Its IBM exchange of three control codes (0x1A,
// 0x1C, 0x7F) plays no part here: no control code has a width or case
// counterpart, so each maps to itself whatever it decodes to.
class Reference932 {
public:
    Reference932()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_conv.reset(ucnv_open("windows-31j", &status));
        ucnv_setToUCallBack(
            m_conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(
            m_conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFallback(m_conv.get(), false);
        EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    }

    std::optional<icu::UnicodeString> decode(const std::string &bytes)
    {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(m_conv.get());
        UChar buffer[8];
        const int32_t length = ucnv_toUChars(
            m_conv.get(), buffer, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
            return std::nullopt;
        return icu::UnicodeString(buffer, length);
    }

    // The bytes of \p text when code page 932 holds each of its characters
    // with a code of its own, outside the user-defined area (whose codes the
    // program gives to the characters code page 932 lacks).
    std::optional<std::string> encode(const icu::UnicodeString &text)
    {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(m_conv.get());
        char buffer[32];
        const int32_t length = ucnv_fromUChars(
            m_conv.get(), buffer, sizeof buffer, text.getBuffer(), text.length(), &status);
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
            return std::nullopt;
        std::string bytes(buffer, static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < bytes.size(); i += CharLength(bytes, i)) {
            if (i + 1 < bytes.size()
                && IsUserAreaCode(
                    static_cast<unsigned char>(bytes[i]), static_cast<unsigned char>(bytes[i + 1])))
                return std::nullopt;
        }
        return bytes;
    }

private:
    std::unique_ptr<UConverter, ConverterCloser> m_conv;
};

struct Character {
    std::string bytes;
    icu::UnicodeString text;
};

// Every character of code page 932 but those of the user-defined area, with
// its text: the single bytes, and each lead byte with every second byte.
std::vector<Character> Cp932Characters(Reference932 &cp932)
{
    std::vector<Character> result;
    const auto add = [&](std::string bytes) {
        if (const std::optional<icu::UnicodeString> text = cp932.decode(bytes))
            result.push_back({ bytes, *text });
    };
    for (int b = 0; b < 256; ++b) {
        const auto lead = static_cast<unsigned char>(b);
        if (!IsLeadByte(lead)) {
            add(std::string(1, static_cast<char>(b)));
            continue;
        }
        for (int trail = 0; trail < 256; ++trail) {
            if (!IsUserAreaCode(lead, static_cast<unsigned char>(trail)))
                add(std::string { static_cast<char>(b), static_cast<char>(trail) });
        }
    }
    return result;
}

std::vector<UChar32> CodePoints(const icu::UnicodeString &text)
{
    std::vector<UChar32> result;
    for (int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i)))
        result.push_back(text.char32At(i));
    return result;
}

// The width variants as the character database defines them: a character
// whose compatibility decomposition is tagged <wide> is the full-width form
// of the one character it decomposes to (Ａ of A, the ideographic space of
// the space), one tagged <narrow> the half-width form (ｱ of ア, ﾞ of the
// combining voiced mark U+3099).
struct WidthVariants {
    std::map<UChar32, UChar32> toHalf;
    std::map<UChar32, UChar32> toFull;

    WidthVariants()
    {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *nfkc = icu::Normalizer2::getNFKCInstance(status);
        for (UChar32 c = 0; c <= 0xFFFF; ++c) {
            const auto type = static_cast<UDecompositionType>(
                u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE));
            icu::UnicodeString decomposition;
            if ((type != U_DT_WIDE && type != U_DT_NARROW)
                || !nfkc->getRawDecomposition(c, decomposition) || decomposition.countChar32() != 1)
                continue;
            const UChar32 base = decomposition.char32At(0);
            if (type == U_DT_WIDE) {
                toHalf.emplace(c, base);
                toFull.emplace(base, c);
            } else {
                toFull.emplace(c, base);
                toHalf.emplace(base, c);
            }
        }
    }
};

// What the character \p c becomes, its text (\p text, maybe decomposed) taken
// code point by code point through \p variants: the result when every code
// point has a counterpart there and code page 932 holds the whole of it; else
// the bytes of \p c.
std::string Expected(Reference932 &cp932, const std::map<UChar32, UChar32> &variants,
    const Character &c, const icu::UnicodeString &text)
{
    icu::UnicodeString mapped;
    for (const UChar32 cp : CodePoints(text)) {
        const auto it = variants.find(cp);
        if (it == variants.end())
            return c.bytes;
        mapped.append(it->second);
    }
    return cp932.encode(mapped).value_or(c.bytes);
}

struct TableCheck {
    const CharMap &table;
    std::map<std::string, std::string> expected; // every character
    // Pairs of single-byte characters that join into one character.
    std::map<std::string, std::string> joined;
};

// Checks every character, and every pair of two single-byte characters, of
// code page 932 (the pairs whose characters do not join: as each of them
// maps), and the user-defined area, which every table leaves alone.
void CheckTable(const TableCheck &check)
{
    std::vector<std::string> singles;
    for (const auto &[bytes, expected] : check.expected) {
        EXPECT_EQ(check.table.apply(bytes), expected) << testing::PrintToString(bytes);
        if (bytes.size() == 1)
            singles.push_back(bytes);
    }
    for (const std::string &first : singles) {
        for (const std::string &second : singles) {
            const std::string pair = first + second;
            const auto joined = check.joined.find(pair);
            const std::string expected = joined != check.joined.end()
                ? joined->second
                : check.expected.at(first) + check.expected.at(second);
            EXPECT_EQ(check.table.apply(pair), expected) << testing::PrintToString(pair);
        }
    }
    for (const std::string_view code : { "\xF0\x40", "\xF5\x9F", "\xF9\xFC" })
        EXPECT_EQ(check.table.apply(code), code);
}

class WidthCaseTablesTest : public ::testing::Test {
protected:
    Reference932 cp932;
    std::vector<Character> characters = Cp932Characters(cp932);
};

TEST_F(WidthCaseTablesTest, CodePage932IsComplete)
{
    // JIS X 0208, the NEC and IBM extensions, ASCII and the half-width
    // katakana: a broken converter would make every check below hollow.
    EXPECT_GT(characters.size(), 7700u);
}

TEST_F(WidthCaseTablesTest, ToHalfWidthAsTheWidthVariantsSay)
{
    const WidthVariants variants;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    TableCheck check { WidthMap(WidthDirection::ToHalfWidth), {}, {} };
    for (const Character &c : characters) {
        // A voiced kana halves as its kana and its mark: ガ is カ + U+3099,
        // so ｶﾞ. A voiced hiragana stays, as its kana has no half-width form.
        const icu::UnicodeString decomposed = nfd->normalize(c.text, status);
        check.expected[c.bytes] = Expected(cp932, variants.toHalf, c, decomposed);
    }
    ASSERT_TRUE(U_SUCCESS(status));
    // A few entries of the reference itself, so that a reference gone wrong
    // shows too.
    EXPECT_EQ(check.expected.at("\x82\x60"), "A"); // Ａ
    EXPECT_EQ(check.expected.at("\x81\x40"), " "); // the ideographic space
    EXPECT_EQ(check.expected.at("\x83\x4B"), "\xB6\xDE"); // ガ
    EXPECT_EQ(check.expected.at("\x82\xAA"), "\x82\xAA"); // が
    CheckTable(check);
}

TEST_F(WidthCaseTablesTest, ToFullWidthAsTheWidthVariantsSay)
{
    const WidthVariants variants;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    TableCheck check { WidthMap(WidthDirection::ToFullWidth), {}, {} };
    std::map<std::string, icu::UnicodeString> fullText; // of the single bytes
    for (const Character &c : characters) {
        check.expected[c.bytes] = Expected(cp932, variants.toFull, c, c.text);
        if (c.bytes.size() == 1) {
            const auto it = variants.toFull.find(c.text.char32At(0));
            fullText[c.bytes]
                = it != variants.toFull.end() ? icu::UnicodeString(it->second) : c.text;
        }
    }
    // Two single-byte characters join when their full-width forms compose
    // into one character that code page 932 holds: a half-width kana and its
    // mark (ｶﾞ -> ガ, ｳﾞ -> ヴ, ﾊﾟ -> パ), not ﾜﾞ, whose ヷ it lacks.
    for (const auto &[first, firstText] : fullText) {
        for (const auto &[second, secondText] : fullText) {
            const icu::UnicodeString composed = nfc->normalize(firstText + secondText, status);
            if (composed.countChar32() != 1)
                continue;
            if (const std::optional<std::string> bytes = cp932.encode(composed))
                check.joined[first + second] = *bytes;
        }
    }
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(check.expected.at("A"), "\x82\x60");
    EXPECT_EQ(check.expected.at("\xDE"), "\xDE"); // the full-width U+3099 is no character here
    EXPECT_EQ(check.joined.at("\xB6\xDE"), "\x83\x4B");
    EXPECT_EQ(check.joined.count("\xDC\xDE"), 0u);
    CheckTable(check);
}

// Where the case tool deliberately differs from Unicode's case mappings:
// number forms have case in Unicode but are no letters of a name, so the tool
// keeps them. In code page 932 these are the Roman numerals Ⅰ-Ⅹ (U+2160 to
// U+2169) and ⅰ-ⅹ (U+2170 to U+2179), each held twice (NEC and IBM rows).
// Nothing else differs.
bool KeepsItsCase(UChar32 c)
{
    return (c >= 0x2160 && c <= 0x2169) || (c >= 0x2170 && c <= 0x2179);
}

void CheckCase(
    Reference932 &cp932, const std::vector<Character> &characters, CaseDirection direction)
{
    TableCheck check { CaseMap(direction), {}, {} };
    std::set<std::string> kept;
    for (const Character &c : characters) {
        icu::UnicodeString mapped = c.text;
        if (direction == CaseDirection::ToLower)
            mapped.toLower(icu::Locale::getRoot());
        else
            mapped.toUpper(icu::Locale::getRoot());
        // A character without case keeps its bytes, also where the code page
        // holds it twice (㈱ is 87 8A and FA 58).
        std::string expected = mapped == c.text ? c.bytes : cp932.encode(mapped).value_or(c.bytes);
        if (expected != c.bytes && KeepsItsCase(c.text.char32At(0))) {
            kept.insert(c.bytes);
            expected = c.bytes;
        }
        check.expected[c.bytes] = expected;
    }
    // Each exception is needed: the ten numerals of the one case, twice.
    EXPECT_EQ(kept.size(), 20u);
    EXPECT_EQ(check.expected.at("a"), direction == CaseDirection::ToLower ? "a" : "A");
    EXPECT_EQ(check.expected.at("\x83\xBF"), // α
        direction == CaseDirection::ToLower ? "\x83\xBF" : "\x83\x9F");
    CheckTable(check);
}

TEST_F(WidthCaseTablesTest, ToLowerAsTheCaseMappingsSay)
{
    CheckCase(cp932, characters, CaseDirection::ToLower);
}

TEST_F(WidthCaseTablesTest, ToUpperAsTheCaseMappingsSay)
{
    CheckCase(cp932, characters, CaseDirection::ToUpper);
}

} // namespace
