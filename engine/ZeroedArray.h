#pragma once
// An array whose memory starts as zero bytes and is touched only where it is used.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

// n elements of T, all bytes zero. The memory comes from calloc, which for large arrays maps
// pages that the system fills with zeros only when they are first touched: a cache that a job
// uses in a few places costs no time for the rest. T must take all-zero bytes as its empty
// state.
template <typename T> class ZeroedArray {
    static_assert(std::is_trivial_v<T>, "all-zero bytes must be a valid T");

public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t n) : data_(static_cast<T *>(std::calloc(n, sizeof(T))))
    {
        if (!data_) {
            throw std::bad_alloc();
        }
    }
    bool empty() const { return !data_; }
    T &operator[](size_t i) { return data_.get()[i]; }
    const T &operator[](size_t i) const { return data_.get()[i]; }

private:
    struct Free {
        void operator()(T *p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> data_;
};
