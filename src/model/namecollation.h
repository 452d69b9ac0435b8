#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace velmaro {

/// The collation that orders names (NaturalOrder): ICU's collator of the
/// user's locale (LC_ALL, LC_COLLATE, then LANG; the root collation for C and
/// POSIX) with numeric ordering, one per thread. Besides ICU's own sort keys
/// it makes keys of its own for plain ASCII names, far faster to make, whose
/// byte order is the collator's order of those names: it learns, from the
/// collator itself, the order of each printable ASCII character and of
/// numbers, and makes such keys only where the collator's rules are of that
/// simple kind (non-ignorable punctuation, no case level, tertiary strength;
/// characters that take part in a contraction of the locale, as "ch" in
/// Czech, are left to ICU).
class NameCollation {
public:
    /// The collation of the calling thread, made at its first use.
    [[nodiscard]] static NameCollation &forThisThread();

    NameCollation();
    ~NameCollation();
    NameCollation(const NameCollation &) = delete;
    NameCollation &operator=(const NameCollation &) = delete;

    /// False when ICU gave no collator: names then compare by their bytes.
    [[nodiscard]] bool available() const noexcept { return m_collator != nullptr; }

    /// Writes into \p key the ICU sort key of the UTF-8 name \p utf8Name
    /// (bytes that are not UTF-8 count as U+FFFD), without its final zero
    /// byte. Sort keys compare as the collator compares their names.
    void icuKey(std::string_view utf8Name, std::string &key) const;

    /// Writes into \p key a key of the plain ASCII name \p name, and returns
    /// true; keys so made compare as their names' ICU sort keys compare
    /// (equal exactly when those are equal). False, with \p key of no use,
    /// for a name that holds a byte outside printable ASCII or a character
    /// left to ICU, or a number of more than 254 digits.
    bool asciiKey(std::string_view name, std::string &key) const;

    /// The collator's comparison of two UTF-8 names: negative, zero or
    /// positive, as their ICU sort keys compare.
    [[nodiscard]] int compare(std::string_view a, std::string_view b) const;

private:
    void learnAscii();

    UCollator *m_collator = nullptr;
    // Per ASCII byte: its rank among the primary weights (0: no ASCII key
    // holds it), and its rank among the tertiary weights of its equals.
    std::array<std::uint8_t, 128> m_primary {};
    std::array<std::uint8_t, 128> m_tertiary {};
    std::uint8_t m_number = 0; // the rank of a number among the primaries
};

} // namespace velmaro
