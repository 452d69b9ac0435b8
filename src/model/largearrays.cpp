#include "model/largearrays.h"

#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>

namespace velmaro {

namespace {

constexpr std::size_t HugePage = std::size_t { 2 } << 20;
// Below this an array is left to operator new: a huge page would hold
// little of it, and the heap is quicker for small blocks.
constexpr std::size_t LargeBytes = 8 * HugePage;

// An array's mapping: its bytes in whole huge pages, and one huge page
// more for the alignment, given back at once.
std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + HugePage - 1) / HugePage * HugePage + HugePage;
}

} // namespace

void *AllocateLarge(std::size_t bytes)
{
    if (bytes < LargeBytes)
        return ::operator new(bytes);
    const std::size_t size = mappedSize(bytes);
    void *mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    // The slack before the boundary and after the array goes back at once.
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::size_t kept = size - HugePage;
    const std::uintptr_t end = start + size;
    if (end > aligned + kept)
        munmap(reinterpret_cast<void *>(aligned + kept), end - (aligned + kept));
    // Advice only: without huge pages the array works the same.
    (void)madvise(reinterpret_cast<void *>(aligned), kept, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void FreeLarge(void *memory, std::size_t bytes) noexcept
{
    if (bytes < LargeBytes) {
        ::operator delete(memory);
        return;
    }
    munmap(memory, mappedSize(bytes) - HugePage);
}

void ReturnFreedMemory() noexcept
{
    (void)malloc_trim(0);
}

} // namespace velmaro
