#pragma once
// Storage for the large arrays made anew for every program read or simulated (the moves, the
// height field): tens of megabytes, every byte of them written at once.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// An allocator that asks for the processor's large pages (2 MB) for blocks of 2 MB or more,
// where the system gives them on request. Filling fresh memory then costs a page fault per
// 2 MB instead of one per 4 KB; on virtual machines, where a fault costs tens of microseconds,
// that was more than half the time of reading and simulating a long program. Smaller blocks,
// and systems without large pages, get ordinary memory.
template <typename T> struct LargeBufferAllocator {
    using value_type = T;
    static constexpr size_t kLargePage = size_t(2) << 20;

    LargeBufferAllocator() = default;
    template <typename U> LargeBufferAllocator(const LargeBufferAllocator<U> &) noexcept {}

    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        const size_t bytes = n * sizeof(T);
        if (bytes < kLargePage) {
            return static_cast<T *>(::operator new(bytes));
        }
        const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void *p = std::aligned_alloc(kLargePage, rounded);
        if (p == nullptr) {
            throw std::bad_alloc();
        }
#if defined(MADV_HUGEPAGE)
        // Only advice: where large pages are off or used up the memory stays ordinary.
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T *>(p);
    }

    void deallocate(T *p, size_t n) noexcept
    {
        if (n * sizeof(T) < kLargePage) {
            ::operator delete(p);
        } else {
            std::free(p);
        }
    }

    template <typename U> bool operator==(const LargeBufferAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T> using LargeVector = std::vector<T, LargeBufferAllocator<T>>;
