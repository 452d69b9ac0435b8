#include "textsearch.h"

#include "cp932.h"

namespace velmaro {

std::size_t FindText(std::string_view sub, std::string_view s) noexcept
{
    if (sub.empty() || s.empty() || sub.size() > s.size())
        return 0;
    // A byte right after one that cannot be a lead byte starts a character:
    // that byte ended a single-byte character or a double-byte one. From
    // there on, a run of bytes in the lead range pairs up lead and trail, so
    // a candidate starts a character when an even number of such bytes stand
    // before it. Scanning back only to the last known character start reads
    // each byte at most once for the boundaries.
    std::size_t known = 0; // a character start at or before every later candidate
    const char first = sub.front();
    const std::string_view tail = sub.substr(1);
    const std::size_t last = s.size() - sub.size();
    // Names are short: a plain loop over the first byte beats a library
    // search that pays its call for every candidate.
    for (std::size_t at = 0; at <= last; ++at) {
        if (s[at] != first || s.substr(at + 1, tail.size()) != tail)
            continue;
        std::size_t start = at;
        while (start > known && IsLeadByte(static_cast<unsigned char>(s[start - 1])))
            --start;
        if ((at - start) % 2 == 0)
            return at + 1;
        // The candidate is the trail byte of the character before it.
        known = at + 1;
    }
    return 0;
}

} // namespace velmaro
