#include <cstdint>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "model/largearrays.h"

namespace velmaro::test {
namespace {

// A vector that grows from the heap into mappings of its own and back keeps
// every element; a mapped array starts on a huge page's boundary, so that
// the kernel can back it with huge pages from its first byte.
TEST(LargeArrays, HoldTheirElementsAcrossHeapAndMappings)
{
    LargeVector<std::uint64_t> values;
    for (std::uint64_t i = 0; i < 3'000'000; ++i) // 24 MB: past the heap's share
        values.push_back(i * 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t { 2 } << 20), 0u);
    for (std::uint64_t i = 0; i < values.size(); i += 4099)
        ASSERT_EQ(values[i], i * 7);
    EXPECT_EQ(values.back(), 2'999'999u * 7);

    const LargeVector<std::uint64_t> copy = values;
    EXPECT_EQ(copy, values);
    values.resize(10);
    values.shrink_to_fit(); // back to the heap
    EXPECT_EQ(values[9], 63u);

    LargeVector<std::string> names(2'000'000, "photo_0000000_abc.jpg");
    names.back() += "!";
    EXPECT_EQ(names.front(), "photo_0000000_abc.jpg");
    EXPECT_EQ(names.back(), "photo_0000000_abc.jpg!");
}

} // namespace
} // namespace velmaro::test
