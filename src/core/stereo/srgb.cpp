#include "core/stereo/srgb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace derovar {

namespace {

double decode_srgb(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The rounding that linear_to_srgb reproduces, written as plainly as it reads.
int encode_srgb_plainly(double x) {
    x = std::clamp(x, 0.0, 1.0);
    const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::floor(255 * s + 0.5)), 0, 255);
}

SrgbTables make_srgb_tables() {
    SrgbTables t{};
    for (int v = 0; v < 256; ++v) t.to_linear[v] = decode_srgb(v / 255.0);
    t.threshold[0] = -std::numeric_limits<double>::infinity();
    t.threshold[256] = std::numeric_limits<double>::infinity();
    for (int k = 1; k < 256; ++k) {
        // The curve's own inverse lands within a few units in the last place of
        // the threshold; stepping from there finds it exactly as the rounding sees it.
        double x = decode_srgb((k - 0.5) / 255);
        const double inf = std::numeric_limits<double>::infinity();
        while (encode_srgb_plainly(x) < k) x = std::nextafter(x, inf);
        while (encode_srgb_plainly(std::nextafter(x, -inf)) >= k) x = std::nextafter(x, -inf);
        t.threshold[k] = x;
    }
    int code = 0;
    for (int b = 0; b <= kSrgbBins; ++b) {
        const double lower = static_cast<double>(b) / kSrgbBins;
        while (code < 255 && t.threshold[code + 1] <= lower) ++code;
        t.bin_code[b] = static_cast<std::uint8_t>(code);
    }
    t.bin_code[kSrgbBins + 1] = 255;
    return t;
}

}  // namespace

const SrgbTables& srgb_tables() {
    static const SrgbTables tables = make_srgb_tables();
    return tables;
}

double srgb_to_linear(std::uint8_t v) { return srgb_tables().to_linear[v]; }

std::uint8_t linear_to_srgb(double x) { return static_cast<std::uint8_t>(to_srgb(srgb_tables(), x)); }

}  // namespace derovar
