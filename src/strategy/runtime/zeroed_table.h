#pragma once
// A table of numbers that starts as zeros, in pages of its own that the system fills with zeros
// when they are first touched: a runtime's tables are sized for the longest bar table, and a run
// pays only for the part it uses. Engines made side by side (a sweep's workers) would otherwise
// each write megabytes of zeros they never read, while the first one loads the bars.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kavo {

template <class T>
class ZeroedTable {
    static_assert(std::is_arithmetic_v<T>, "zero bytes read as the number zero");

public:
    explicit ZeroedTable(std::size_t size = 0) : size_(size) {
        if (size_ == 0) return;
        void* p = ::mmap(nullptr, bytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
    }
    ZeroedTable(const ZeroedTable& other) : ZeroedTable(other.size_) { std::copy(other.begin(), other.end(), begin()); }
    ZeroedTable(ZeroedTable&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedTable& operator=(ZeroedTable other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ZeroedTable() {
        if (data_) ::munmap(data_, bytes());
    }

    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    std::size_t bytes() const { return size_ * sizeof(T); }
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kavo
