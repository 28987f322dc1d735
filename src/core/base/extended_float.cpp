#include "core/base/extended_float.h"

#include "core/base/little_endian.h"

#include <bit>
#include <limits>

namespace derovar {

namespace {
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;
}  // namespace

Extended double_to_extended(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int dexp = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & kDoubleFractionMask;

    int exponent = 0;
    std::uint64_t significand = 0;
    if (dexp == 0x7FF) {
        exponent = 0x7FFF;
        // Infinity keeps only the integer bit; a NaN keeps its payload (and its quiet bit).
        significand = (std::uint64_t{1} << 63) | (fraction << 11);
    } else if (dexp != 0) {
        exponent = dexp - kDoubleBias + kExtendedBias;
        significand = (std::uint64_t{1} << 63) | (fraction << 11);
    } else if (fraction != 0) {
        // A denormal double, fraction * 2^-1074, is normal in the wider exponent range:
        // shift its top bit up to bit 63.
        const int shift = std::countl_zero(fraction);
        significand = fraction << shift;
        exponent = -1074 + 63 - shift + kExtendedBias;
    }
    const auto se = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent);
    Extended out{};
    le::put64(out.data(), significand);
    le::put16(out.data() + 8, se);
    return out;
}

double extended_to_double(const Extended& in) {
    std::uint64_t significand = le::get64(in.data());
    const int se = le::get16(in.data() + 8);
    const bool negative = (se & 0x8000) != 0;
    const int exponent = se & 0x7FFF;
    const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;

    if (exponent == 0x7FFF) {
        const std::uint64_t fraction = significand & ~(std::uint64_t{1} << 63);
        if (fraction == 0) return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
        // Keep the top of the payload and make sure the result stays a NaN.
        std::uint64_t payload = fraction >> 11;
        if (payload == 0) payload = std::uint64_t{1} << 51;
        return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52) | payload);
    }
    if (significand == 0) return std::bit_cast<double>(sign);

    // value = significand * 2^(e - 63) with e the unbiased exponent; normalise so that
    // bit 63 is set, then value = 1.f * 2^e2.
    const int e = (exponent == 0 ? 1 : exponent) - kExtendedBias;
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    const int e2 = e - lead;

    if (e2 > 1023) return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));

    // Bits of the significand that a double keeps: 53 for a normal result, fewer for a
    // denormal (whose last kept bit has weight 2^-1074).
    int keep = 53;
    if (e2 < -1022) keep = 53 - (-1022 - e2);
    if (keep < 0) return std::bit_cast<double>(sign);  // below half the smallest denormal

    // Round the 64-bit significand to `keep` bits, to nearest, ties to even.
    std::uint64_t kept = 0;
    if (keep == 0) {
        // Only the rounding decides: the value lies in [2^-1075, 2^-1074).
        const bool above_half = (significand << 1) != 0;
        kept = above_half ? 1 : 0;  // exactly half rounds to even, that is to zero
    } else {
        const int drop = 64 - keep;
        kept = significand >> drop;
        const std::uint64_t rest = significand & ((std::uint64_t{1} << drop) - 1);
        const std::uint64_t half = std::uint64_t{1} << (drop - 1);
        if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    }

    if (e2 >= -1022) {
        int biased = e2 + kDoubleBias;
        if (kept == (std::uint64_t{1} << 53)) {  // rounding carried into a new top bit
            kept >>= 1;
            ++biased;
            if (biased >= 0x7FF) return std::bit_cast<double>(sign | (std::uint64_t{0x7FF} << 52));
        }
        return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) | (kept & kDoubleFractionMask));
    }
    // Denormal result: `kept` counts units of 2^-1074; a carry to 2^52 is exactly the
    // smallest normal, whose bit pattern is the same integer.
    return std::bit_cast<double>(sign | kept);
}

}  // namespace derovar
