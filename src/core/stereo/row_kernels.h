#pragma once
// The row kernels of the composition: one output row of words from one row of each
// frame (words 0x..BBGGRR), by the anaglyph methods and the layouts. These are the
// portable kernels. Dubois's also has a vector kernel (dubois_avx2.cpp) that must
// give the same words; dubois_row is the one place that chooses between them.

#include "core/raster/raster.h"
#include "core/stereo/glasses.h"

#include <cstdint>

namespace derovar {

// Methods: `a` is the row seen through the first filter, `b` the one seen through
// the second, `ma` and `mb` the channels those filters pass.
inline void colour_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, std::uint32_t ma,
                       std::uint32_t mb) {
    for (int x = 0; x < n; ++x) out[x] = Raster::kOpaque | (a[x] & ma) | (b[x] & mb);
}
// Each row whose flag is set gives its luminance instead of its colours.
void grey_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, std::uint32_t ma,
              std::uint32_t mb, bool grey_a, bool grey_b);
// Whether a filter passes a single channel (red, green, or blue).
inline bool single_channel(std::uint32_t mask) { return __builtin_popcount(mask) == 8; }

// Dubois: each output channel is the sum of six products weight * linear(value);
// the products are tabled per input channel and value, the three output channels
// side by side (and a fourth lane unused), so that a pixel costs six look-ups of
// four lanes and five lane-wise additions, added in the order the matrix product
// reads: (first picture's r + g + b) + (second picture's r + g + b).
using Lanes = double __attribute__((vector_size(32)));

struct DuboisTables {
    Lanes w[6][256];  // input (first picture's r g b, second's r g b), value -> output r g b, 0
    explicit DuboisTables(const GlassesType& g);
};

// The Dubois row by the vector kernel where the processor has AVX2 and vector
// kernels are allowed (cpu_features.h), by the portable one otherwise.
void dubois_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, const DuboisTables& d);
void dubois_row_portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n,
                         const DuboisTables& d);
#if defined(__x86_64__) && defined(__GNUC__)
#define DEROVAR_HAS_AVX2_KERNEL 1
// The portable kernel four pixels at a time, with the same sums and the same
// tables; needs AVX2.
void dubois_row_avx2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, const DuboisTables& d);
#endif

// Layouts: a frame's row as it is, and squeezed to half its width.
void copy_row(const std::uint32_t* s, std::uint32_t* d, int n);
void squeeze_row(const std::uint32_t* s, std::uint32_t* d, int n);

}  // namespace derovar
