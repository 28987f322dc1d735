#pragma once
// Fresh memory for a large buffer costs a page fault per 4 KiB on first touch,
// which can dominate filling it (a 4000 x 3000 picture: 12 000 faults; the
// millions of depth slices of a long scene, many more). Asking for transparent
// huge pages on the buffer before it is touched cuts that 512-fold where the
// system allows it; elsewhere the advice is ignored.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace derovar {

// Gives `v` room for n elements (keeping none of its contents when it has to
// move), advising huge pages for buffers of a few megabytes and more.
template <class T>
void reserve_large(std::vector<T>& v, std::size_t n) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (v.capacity() >= n) return;
    if (n * sizeof(T) < 2 * kHuge) {
        v.reserve(n);
        return;
    }
    std::vector<T> fresh;
    fresh.reserve(n);
    const auto begin = reinterpret_cast<std::uintptr_t>(fresh.data());
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + n * sizeof(T)) & ~(kHuge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    v.swap(fresh);
}

}  // namespace derovar

namespace derovar {

// A block of bytes of a size fixed when it is made, which nobody clears: its
// maker writes every byte (a picture file built row by row), so the only
// zero-filling is the kernel's own on first touch. Large blocks get their own
// mapping with huge pages advised, so that first touch costs a few faults in
// place of one per 4 KiB page.
class RawBytes {
public:
    RawBytes() = default;
    explicit RawBytes(std::size_t n) : size_(n) {
        if (n == 0) return;
        void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        ::madvise(p, n, MADV_HUGEPAGE);
        data_ = static_cast<std::uint8_t*>(p);
    }
    ~RawBytes() {
        if (data_ != nullptr) ::munmap(data_, size_);
    }
    RawBytes(RawBytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    RawBytes& operator=(RawBytes&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    RawBytes(const RawBytes&) = delete;
    RawBytes& operator=(const RawBytes&) = delete;

    [[nodiscard]] std::uint8_t* data() { return data_; }
    [[nodiscard]] const std::uint8_t* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace derovar
