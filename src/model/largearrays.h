#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace velmaro {

/// Memory for one large array: \p bytes, aligned to 2 MiB and offered to
/// the kernel for transparent huge pages, so that filling it costs a page
/// fault every 2 MiB rather than every 4 KiB. A million rows fill several
/// arrays of a hundred megabytes, and their page faults were a third of a
/// load's time. Smaller arrays come from operator new.
void *AllocateLarge(std::size_t bytes);
void FreeLarge(void *memory, std::size_t bytes) noexcept;

/// A standard allocator that takes its memory from AllocateLarge().
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) noexcept { }

    T *allocate(std::size_t count)
    {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T *memory, std::size_t count) noexcept { FreeLarge(memory, count * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};

/// A vector for arrays of one element per row.
template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;

/// Gives the pages of the heap that no allocation uses back to the system.
/// The heap keeps what is freed for later allocations of its own; after a
/// million names of one list are freed in the middle of it, that is a
/// hundred megabytes that only the next list of small blocks would reuse,
/// while the arrays of rows come from mappings of their own.
void ReturnFreedMemory() noexcept;

} // namespace velmaro
