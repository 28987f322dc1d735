#pragma once
// The sRGB curve as the Dubois anaglyph uses it: 8-bit values to linear light by a
// table, and linear light back to the nearest 8-bit value by a table of bins and
// one comparison, exactly as the formula rounds. The tables are shared by the
// portable row kernel and the vector one.

#include <algorithm>
#include <cstdint>

namespace derovar {

// srgb_to_linear(v): the linear light of the 8-bit value v, in 0..1.
[[nodiscard]] double srgb_to_linear(std::uint8_t v);
// The 8-bit value whose sRGB code is nearest to the linear light x (kept in 0..1,
// halves up): round(255 * encode(x)), encode(x) = 12.92 x up to 0.0031308, else
// 1.055 x^(1/2.4) - 0.055. Exactly what that formula gives in double precision,
// for every double, at the cost of a table look-up and one comparison.
[[nodiscard]] std::uint8_t linear_to_srgb(double x);

// Linear values are binned by their first 14 bits; the codes' thresholds lie at
// least 1 / (255 * 12.92) = 3.0e-4 apart (the curve is steepest at 0), farther
// than a bin is wide (6.1e-5), so a bin holds at most one threshold and one
// comparison after the look-up finds the code. Only 255 of the 16384 bins hold
// one: where the next bin's code is the same, the comparison can be skipped.
constexpr int kSrgbBins = 16384;

struct SrgbTables {
    double to_linear[256];
    // threshold[k]: the least double whose code is k or more (k = 1..255);
    // threshold[256] is infinite, so that code 255 never steps further.
    double threshold[257];
    // The code of each bin's lower end; bin kSrgbBins holds 1 alone, code 255. The
    // bytes after it (255, then unused) let a vector gather read four bytes, a
    // bin's code and the next one's, from every bin.
    std::uint8_t bin_code[kSrgbBins + 4];
};

// The tables, made once.
const SrgbTables& srgb_tables();

// Without branches: the anaglyph of a busy photograph clamps at random, and a
// mispredicted branch per channel would cost more than the rest of the pixel.
inline std::uint32_t to_srgb(const SrgbTables& t, double x) {
    x = std::min(std::max(0.0, x), 1.0);  // std::max(0.0, NaN) is 0, which no finite weights give anyway
    const std::uint32_t k = t.bin_code[static_cast<int>(x * kSrgbBins)];
    return k + static_cast<std::uint32_t>(x >= t.threshold[k + 1]);
}

}  // namespace derovar
