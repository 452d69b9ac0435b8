#include "edits/nametools.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "edits/bytecopy.h"
#include "model/cp932.h"
#include "model/namerules.h"
#include "edits/stringedits.h"

namespace velmaro {
namespace {

// The tools walk the rows with RenameList::editNewNames: only checked rows
// with an exact file name take part (no tool may turn the "?" of a name that
// could not be held into a name that would then be written), and each result
// goes into its cell without a copy.

// \p text written by \p write (which returns the bytes written, or npos), then
// \p suffix, into \p out. False, with \p out unspecified, when the written
// text is npos or longer than \p limit bytes. \p write may write up to
// CharMap::MaxReplacement bytes per byte of \p text.
template <class Write>
bool mapInto(std::string_view text, std::string_view suffix, std::size_t limit, const Write &write,
    std::string &out)
{
    out.resize(text.size() * CharMap::MaxReplacement + suffix.size());
    const std::size_t length = write(text, out.data());
    if (length == std::string_view::npos || length > limit)
        return false;
    CopyBytes(out.data() + length, suffix);
    out.resize(length + suffix.size());
    return true;
}

// A working name split for the tools that leave the extension aside: the
// name less its own extension, and the file's extension (ColExt) that takes
// its place.
struct SplitName {
    std::string_view base;
    std::string_view fileExt;
};

SplitName splitName(const RenameList::EditSource &source)
{
    const std::string_view name = source.workingName;
    const std::size_t baseLength = source.knownBaseLength != std::string_view::npos
        ? source.knownBaseLength
        : BaseLength(name);
    return { name.substr(0, baseLength), source.fileExt };
}

// Where the insert tool puts its text into the working name of \p source:
// at \p position, or with \p beforeExtension at the dot of the working
// name's own extension (one past its end when it has none).
std::ptrdiff_t insertPosition(
    const RenameList::EditSource &source, bool beforeExtension, int position)
{
    return beforeExtension ? static_cast<std::ptrdiff_t>(splitName(source).base.size()) + 1
                           : position;
}

// The rows' numbers as text: start + k * step in decimal digits, with zeros
// in front up to a width (all the digits when there are more). Below 10^8
// and up to eight bytes the text is put together in a register and stored
// at once: the copies that follow read it a word at a time, and a word read
// back from single-byte stores stalls the processor for longer than the
// whole number takes. The next row's number in list order is the last one
// plus the step, added digit by digit in the same register.
class NumberText {
public:
    NumberText(int digits, std::uint64_t start, std::uint64_t step)
        : m_digits(static_cast<std::size_t>(std::max(digits, 0)))
        , m_start(start)
        , m_step(step)
        , m_stepDigits(step < Limit ? eightDigits(step) : 0)
    {
    }

    /// The text of number \p k, valid until the next call.
    std::string_view at(std::size_t k)
    {
        const std::uint64_t value = m_start + m_step * k;
        if (std::endian::native == std::endian::little && value < Limit && m_digits <= Word) {
            const std::uint64_t digits = m_last && k == m_lastK + 1 && m_step < Limit
                ? addDigits(m_lastDigits, m_stepDigits)
                : eightDigits(value);
            m_last = true;
            m_lastK = k;
            m_lastDigits = digits;
            // The leading zeros are the low bytes that hold 0.
            const std::size_t length
                = value == 0 ? 1 : Word - static_cast<std::size_t>(std::countr_zero(digits)) / 8;
            const std::size_t width = std::max(length, m_digits);
            const std::uint64_t text = (digits + 0x3030303030303030ULL) >> 8 * (Word - width);
            std::memcpy(m_word, &text, Word);
            return { m_word, width };
        }
        m_last = false;
        std::size_t length = 1;
        for (std::uint64_t rest = value; rest >= 10; rest /= 10)
            ++length;
        const std::size_t width = std::max(length, m_digits);
        m_text.assign(width, '0');
        std::uint64_t rest = value;
        for (std::size_t at = width; at-- > width - length; rest /= 10)
            m_text[at] = static_cast<char>('0' + rest % 10);
        return m_text;
    }

private:
    static constexpr std::size_t Word = sizeof(std::uint64_t);
    static constexpr std::uint64_t Limit = 100000000; // 10^8: eight digits

    // The eight decimal digits of \p value (below 10^8) as the values 0-9
    // of a word's bytes, the leading digit in the lowest byte. Four digits
    // each to two lanes, two digits each to four, one each to eight, by
    // multiplications that divide each lane at once.
    static std::uint64_t eightDigits(std::uint64_t value)
    {
        const std::uint64_t fours = value / 10000 | (value % 10000) << 32;
        const std::uint64_t hundreds = (fours * 10486 >> 20) & (0x7FULL << 32 | 0x7FULL);
        const std::uint64_t twos = (fours - 100 * hundreds) << 16 | hundreds;
        const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000FULL;
        return (twos - 10 * tens) << 8 | tens;
    }

    // The digits of the sum of two numbers in eightDigits() form, whose sum
    // is below 10^8. With the last digit in the lowest byte, each byte plus
    // 246 carries into the next exactly when its digits add up to 10 or more;
    // the bytes that did not carry get their 246 back.
    static std::uint64_t addDigits(std::uint64_t a, std::uint64_t b)
    {
        std::uint64_t sum = __builtin_bswap64(a) + __builtin_bswap64(b) + 0xF6F6F6F6F6F6F6F6ULL;
        const std::uint64_t kept = (sum & 0x8080808080808080ULL) >> 7;
        sum -= kept * 0xF6;
        return __builtin_bswap64(sum);
    }

    std::size_t m_digits;
    std::uint64_t m_start;
    std::uint64_t m_step;
    std::uint64_t m_stepDigits;
    bool m_last = false; // m_lastK and m_lastDigits hold the last number made
    std::size_t m_lastK = 0;
    std::uint64_t m_lastDigits = 0;
    alignas(std::uint64_t) char m_word[Word] = {};
    std::string m_text;
};

// For each row that the tools edit, in list order, its place in the order of
// the files' modification times: oldest first, equal times in list order,
// and the rows without a time after all the others, in list order too.
std::vector<std::size_t> timeRanks(const RenameList &list, FileTimeReader *times)
{
    std::vector<std::optional<FileTime>> known;
    list.forEachEditedRow([&](std::string_view diskName) {
        known.push_back(times ? times->modifiedTime(diskName) : std::nullopt);
    });
    std::vector<std::size_t> order(known.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::optional<FileTime> &ta = known[a];
        const std::optional<FileTime> &tb = known[b];
        if (!ta || !tb)
            return ta.has_value() && !tb.has_value();
        return *ta < *tb;
    });
    std::vector<std::size_t> ranks(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        ranks[order[place]] = place;
    return ranks;
}

} // namespace

EditStatus InsertText(RenameList &list, const InsertOptions &options)
{
    if (!IsValidNameText(options.text))
        return EditStatus::InvalidText;
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        InsertAt(source.workingName,
            insertPosition(source, options.beforeExtension, options.position), options.text, out);
        return true;
    });
    return EditStatus::Done;
}

void DeleteText(RenameList &list, const DeleteOptions &options)
{
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(source) : SplitName { source.workingName, {} };
        // The file's own extension follows, whatever the working name carried.
        if (options.fromBack)
            DeleteLastBytes(split.base, options.count, out, split.fileExt);
        else
            DeleteBytes(split.base, options.start, options.count, out, split.fileExt);
        return true;
    });
}

void SwapAroundDelimiter(RenameList &list, const SwapOptions &options)
{
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(source) : SplitName { source.workingName, {} };
        SwapAround(split.base, options.delimiter, out, split.fileExt);
        return true;
    });
}

EditStatus ReplaceText(RenameList &list, const ReplaceOptions &options)
{
    if (!IsValidNameText(options.newText))
        return EditStatus::InvalidText;
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        StringReplace(
            source.workingName, options.oldText, options.newText, options.replaceAll, out);
        return true;
    });
    return EditStatus::Done;
}

void ConvertWidth(RenameList &list, const WidthOptions &options)
{
    const WidthConversion conversion(options.direction);
    // The conversion has room for 255 bytes; a longer result leaves the row
    // alone rather than being cut inside a name. The converted text ends at
    // its first zero byte, as a zero-terminated one does.
    const auto write = [&conversion](std::string_view text, char *dest) {
        return conversion.writeTerminated(text, dest, MaxConvertedLength);
    };
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const SplitName split
            = options.keepExtension ? splitName(source) : SplitName { source.workingName, {} };
        return mapInto(split.base, split.fileExt, MaxConvertedLength, write, out);
    });
}

void ConvertCase(RenameList &list, CaseDirection direction)
{
    const CharMap &map = CaseMap(direction);
    const auto write = [&map](std::string_view text, char *dest) { return map.write(text, dest); };
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        return mapInto(source.workingName, {}, std::string_view::npos, write, out);
    });
}

void NumberRows(RenameList &list, const NumberOptions &options, FileTimeReader *times)
{
    const std::vector<std::size_t> ranks = options.order == NumberOrder::ModifiedTime
        ? timeRanks(list, times)
        : std::vector<std::size_t> {};
    std::size_t row = 0; // the edited rows so far
    NumberText text(options.digits, options.start, options.step);
    list.editNewNames([&](const RenameList::EditSource &source, std::string &out) {
        const std::string_view number = text.at(ranks.empty() ? row : ranks[row]);
        ++row;
        if (options.place == NumberPlace::WholeName)
            InsertAt(
                {}, 1, number, out, options.keepExtension ? source.fileExt : std::string_view());
        else
            InsertAt(source.workingName,
                insertPosition(
                    source, options.place == NumberPlace::BeforeExtension, options.position),
                number, out);
        return true;
    });
}

} // namespace velmaro
