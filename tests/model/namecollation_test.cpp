#include "model/namecollation.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/encoding.h"
#include "model/folderlisting.h"
#include "support/repeatablerandom.h"

namespace velmaro {
namespace {

// Locales whose collations differ in what touches plain ASCII names: case
// first (da), contractions of ASCII letters (cs "ch", hu "cs", "dzs"…),
// dotted and dotless i (tr), punctuation that is ignored (th), and the
// root collation (C).
const char *const Locales[] = { "C", "ja_JP", "en_US", "de_DE", "cs_CZ", "da_DK", "hu_HU", "tr_TR",
    "sv_SE", "th_TH", "fr_CA", "zh_CN" };

using Random = test::RepeatableRandom;

// Runs \p check in a thread of its own with the collation of \p locale: each
// thread makes its collation at its first use, from the environment.
template <typename Check> void InLocale(const char *locale, Check check)
{
    setenv("LC_ALL", locale, 1);
    std::thread thread(check);
    thread.join();
    unsetenv("LC_ALL");
}

// Names as folders hold them, and names made to catch the keys out: numbers
// with leading zeros and of every length, case, punctuation and spaces,
// characters that some locale contracts or ignores, full-width digits, kana
// and kanji, names that show alike, and what legacy Shift-JIS and
// undecodable names show as (DiskNameForShowing).
std::vector<std::string> Corpus(std::uint32_t seed, int randomAscii, int randomOthers)
{
    std::vector<std::string> names = { "IMG_0001.JPG", "img_0001.jpg", "IMG_1.JPG", "IMG_01.JPG",
        "DSC01234.JPG", "file2.txt", "file10.txt", "file02.txt", "file002.txt", "File1", "file1",
        "a b.txt", "a_b.txt", "a-b.txt", "ab.txt", "a.b", "(1).txt", "#tag", "~backup", "!",
        "@home", "Zeta", "zeta", "ZETA", "0", "00", "000", "0a", "a0", "a00", "9", "10",
        "99999999999999999999", "100000000000000000000", "chata", "Chata", "cukr", "hlava", "aa",
        "AA", "Aa", "zz", "cs", "ccs", "dzs", "Iz", "iz", "I", "i", " leading space",
        "trailing space ", "x\u00A0y", "a.tar.gz", "a.Tar.gz", "Makefile", "README", "readme",
        "写真_0001.jpg", "写真_1.jpg", "写真_10.jpg", "ファイル１.txt", "ファイル10.txt",
        "ＡＢＣ１２.txt", "abc12.txt", "ｶﾀｶﾅ", "カタカナ", "かたかな", "漢字", "①②", "½",
        "résumé.txt", "resume.txt", "re\u0301sume\u0301.txt", "é", "e", "😀.png", "𠮷野家", "한국어",
        "〜", "～", DiskNameForShowing("\x83\x5C\x83\x74\x83\x67.txt"),
        DiskNameForShowing("\xFF\xFE.bin"), DiskNameForShowing("\x82\xA0\x82\xA2") };
    names.emplace_back(255, '7');
    names.push_back(std::string(254, '0') + "1");
    names.push_back("x" + std::string(254, '9'));
    names.push_back("x" + std::string(200, '9'));
    Random next(seed);
    const std::string ascii = "aAbBcChHiIlLsSzZ0123456789000 _-.,;:!?'()[]{}@*/\\&#%`^+<=>|~$";
    for (int i = 0; i < randomAscii; ++i) {
        std::string name;
        const int length = static_cast<int>(next(24)) + 1;
        for (int k = 0; k < length; ++k)
            name += ascii[next(static_cast<std::uint32_t>(ascii.size()))];
        names.push_back(name);
    }
    const std::vector<std::string> pieces
        = { "写", "真", "ア", "ｱ", "１", "ä", "é", "😀", "ß", "ı", "İ", "·", "\u0301" };
    for (int i = 0; i < randomOthers; ++i) {
        std::string name;
        const int length = static_cast<int>(next(10)) + 1;
        for (int k = 0; k < length; ++k) {
            if (next(2) == 0)
                name += pieces[next(static_cast<std::uint32_t>(pieces.size()))];
            else
                name += ascii[next(static_cast<std::uint32_t>(ascii.size()))];
        }
        names.push_back(name);
    }
    return names;
}

// In every locale, and for folders of ASCII names alone, of ASCII names with
// a few others, and of as many others as ASCII names, NaturalOrder gives
// exactly the order of ICU's sort keys.
TEST(NameCollationTest, NaturalOrderIsTheOrderOfIcusSortKeys)
{
    const struct {
        const char *label;
        int randomAscii;
        int randomOthers;
        bool asciiOnly;
    } folders[] = {
        { "ASCII names alone", 3000, 0, true },
        { "a few others among many", 5000, 40, false },
        { "as many others", 500, 500, false },
    };
    for (const char *locale : Locales) {
        for (const auto &folder : folders) {
            SCOPED_TRACE(std::string(locale) + ", " + folder.label);
            InLocale(locale, [&] {
                const std::vector<std::string> names
                    = Corpus(42u, folder.randomAscii, folder.randomOthers);
                std::vector<std::string_view> views;
                for (const std::string &name : names) {
                    if (!folder.asciiOnly || IsAscii(name))
                        views.push_back(name);
                }
                // Compared by the names they give: a corpus may hold a name
                // twice, and such twins may come in either order.
                const auto inOrder = [&](const std::vector<std::size_t> &order) {
                    std::vector<std::string_view> sorted;
                    for (const std::size_t i : order)
                        sorted.push_back(views[i]);
                    return sorted;
                };
                EXPECT_EQ(inOrder(NaturalOrder(views)), inOrder(NaturalOrderByKeys(views)));
            });
        }
    }
}

// The keys of plain ASCII names, one pair at a time: they compare as the
// names' ICU sort keys compare, equal exactly when those are equal; names
// left to ICU have none.
TEST(NameCollationTest, AsciiKeysCompareAsIcusSortKeys)
{
    for (const char *locale : Locales) {
        SCOPED_TRACE(locale);
        InLocale(locale, [&] {
            const NameCollation &collation = NameCollation::forThisThread();
            const std::vector<std::string> names = Corpus(7u, 600, 0);
            std::vector<std::string> keys(names.size());
            std::vector<std::string> icu(names.size());
            std::vector<bool> has(names.size());
            int made = 0;
            for (std::size_t i = 0; i < names.size(); ++i) {
                has[i] = collation.asciiKey(names[i], keys[i]);
                made += has[i] ? 1 : 0;
                collation.icuKey(names[i], icu[i]);
            }
            const auto sign = [](int c) { return (c > 0) - (c < 0); };
            for (std::size_t a = 0; a < names.size(); ++a) {
                if (!has[a])
                    continue;
                for (std::size_t b = 0; b < names.size(); ++b) {
                    if (!has[b])
                        continue;
                    ASSERT_EQ(sign(keys[a].compare(keys[b])), sign(icu[a].compare(icu[b])))
                        << "\"" << names[a] << "\" and \"" << names[b] << "\"";
                }
            }
            // Where the collation's rules allow them at all, most names
            // get them: punctuation that a locale ignores (th) allows none.
            if (std::string_view(locale) != "th_TH") {
                EXPECT_GT(made, static_cast<int>(names.size()) / 4);
            } else {
                EXPECT_EQ(made, 0);
            }
            std::string key;
            EXPECT_FALSE(collation.asciiKey("写真.jpg", key));
            EXPECT_FALSE(collation.asciiKey("tab\there", key));
            EXPECT_FALSE(collation.asciiKey("x" + std::string(255, '9'), key));
        });
    }
}

} // namespace
} // namespace velmaro
