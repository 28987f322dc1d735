#pragma once
// Fresh memory for a large buffer costs a page fault per 4 KiB on first touch,
// which can dominate filling it (a 4000 x 3000 picture: 12 000 faults; the
// millions of depth slices of a long scene, many more). Asking for transparent
// huge pages on the buffer before it is touched cuts that 512-fold where the
// system allows it; elsewhere the advice is ignored.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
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
