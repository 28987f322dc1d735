#include "core/stereo/row_kernels.h"

#include "core/base/cpu_features.h"
#include "core/raster/raster.h"
#include "core/stereo/srgb.h"

#include <algorithm>

namespace derovar {

namespace {

struct Luminance {
    // Thousandths of each channel's share, the rounding half folded into red's.
    std::uint32_t r[256], g[256], b[256];
    Luminance() {
        for (std::uint32_t v = 0; v < 256; ++v) {
            r[v] = 299 * v + 500;
            g[v] = 587 * v;
            b[v] = 114 * v;
        }
    }
    std::uint32_t grey_of(std::uint32_t p) const {
        return grey((r[p & 0xFF] + g[(p >> 8) & 0xFF] + b[(p >> 16) & 0xFF]) / 1000);
    }
};

}  // namespace

void grey_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, std::uint32_t ma,
              std::uint32_t mb, bool grey_a, bool grey_b) {
    static const Luminance lum;
    for (int x = 0; x < n; ++x) {
        const std::uint32_t va = grey_a ? lum.grey_of(a[x]) : a[x];
        const std::uint32_t vb = grey_b ? lum.grey_of(b[x]) : b[x];
        out[x] = Raster::kOpaque | (va & ma) | (vb & mb);
    }
}

DuboisTables::DuboisTables(const GlassesType& g) {
    const SrgbTables& s = srgb_tables();
    for (int i = 0; i < 3; ++i)
        for (int v = 0; v < 256; ++v)
            for (int c = 0; c < 3; ++c) {
                w[i][v][c] = g.dubois_first[c][i] * s.to_linear[v];
                w[3 + i][v][c] = g.dubois_second[c][i] * s.to_linear[v];
            }
}

namespace {

using LaneBins = std::int32_t __attribute__((vector_size(16)));

// to_srgb on the three lanes of a Dubois sum. Each lane is at most the sum of one
// row's absolute weights (below 2 for every glasses) from 0, so x * kSrgbBins is an
// integer's worth. The clamp to 0..1 moves into the bins: a sum below 0 lands in bin 0, whose code
// 0 stays 0 since every threshold is above 0; a sum above 1 in bin kSrgbBins, whose
// code 255 never steps further. So the code is to_srgb's for every such sum, and
// the only selects are two integer ones that compile to conditional moves (clamps
// of doubles compile to branches, and a busy photograph clamps at random).
inline std::uint32_t to_srgb_lanes(const SrgbTables& t, const Lanes& x) {
    const Lanes bins{kSrgbBins, kSrgbBins, kSrgbBins, kSrgbBins};
    const LaneBins bin = __builtin_convertvector(x * bins, LaneBins);
    std::uint32_t word = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t k = t.bin_code[std::clamp(bin[c], 0, kSrgbBins)];
        word |= (k + static_cast<std::uint32_t>(x[c] >= t.threshold[k + 1])) << (8 * c);
    }
    return word;
}

}  // namespace

void dubois_row_portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n,
                         const DuboisTables& d) {
    const SrgbTables& s = srgb_tables();
    for (int x = 0; x < n; ++x) {
        const std::uint32_t p = a[x], q = b[x];
        const Lanes first = d.w[0][p & 0xFF] + d.w[1][(p >> 8) & 0xFF] + d.w[2][(p >> 16) & 0xFF];
        const Lanes second = d.w[3][q & 0xFF] + d.w[4][(q >> 8) & 0xFF] + d.w[5][(q >> 16) & 0xFF];
        out[x] = Raster::kOpaque | to_srgb_lanes(s, first + second);
    }
}

void dubois_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, const DuboisTables& d) {
#ifdef DEROVAR_HAS_AVX2_KERNEL
    if (cpu_has(CpuFeature::Avx2)) return dubois_row_avx2(a, b, out, n, d);
#endif
    dubois_row_portable(a, b, out, n, d);
}

void copy_row(const std::uint32_t* s, std::uint32_t* d, int n) {
    for (int x = 0; x < n; ++x) d[x] = Raster::kOpaque | s[x];
}

// Pairs of columns into one, each channel the mean rounded half up:
// (a | b) - ((a ^ b) >> 1) per byte is ceil((a + b) / 2).
void squeeze_row(const std::uint32_t* s, std::uint32_t* d, int n) {
    const int pairs = n / 2;
    for (int j = 0; j < pairs; ++j) {
        const std::uint32_t a = s[2 * j] & kColourMask, b = s[2 * j + 1] & kColourMask;
        d[j] = Raster::kOpaque | ((a | b) - (((a ^ b) & 0xFEFEFEu) >> 1));
    }
    if (n % 2 != 0) d[pairs] = Raster::kOpaque | s[n - 1];
}

}  // namespace derovar
