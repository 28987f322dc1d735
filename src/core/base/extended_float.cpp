#include "core/base/extended_float.h"

#include "core/base/little_endian.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace derovar {

namespace {
constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << 52) - 1;

// A non-negative integer of any size in 32-bit limbs, least significant first and
// without high zero limbs: just what the exact decimal conversion needs.
class BigUint {
public:
    explicit BigUint(std::uint32_t v) {
        if (v != 0) limbs_.push_back(v);
    }

    // *this = *this * m + a
    void mul_add(std::uint32_t m, std::uint32_t a) {
        std::uint64_t carry = a;
        for (std::uint32_t& l : limbs_) {
            const std::uint64_t t = std::uint64_t{l} * m + carry;
            l = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void mul_pow5(std::int64_t k) {
        constexpr std::uint32_t kPow5_13 = 1220703125;  // the largest power of 5 in 32 bits
        for (; k >= 13; k -= 13) mul_add(kPow5_13, 0);
        std::uint32_t rest = 1;
        for (; k > 0; --k) rest *= 5;
        mul_add(rest, 0);
    }
    void shift_left(std::int64_t bits) {
        if (limbs_.empty() || bits == 0) return;
        const auto words = static_cast<std::size_t>(bits / 32);
        const int rest = static_cast<int>(bits % 32);
        if (rest != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& l : limbs_) {
                const std::uint32_t next = l >> (32 - rest);
                l = (l << rest) | carry;
                carry = next;
            }
            if (carry != 0) limbs_.push_back(carry);
        }
        limbs_.insert(limbs_.begin(), words, 0);
    }
    void shift_right_one() {
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            limbs_[i] >>= 1;
            if (i + 1 < limbs_.size()) limbs_[i] |= limbs_[i + 1] << 31;
        }
        if (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    [[nodiscard]] std::int64_t bit_length() const {
        if (limbs_.empty()) return 0;
        return static_cast<std::int64_t>(limbs_.size()) * 32 - std::countl_zero(limbs_.back());
    }
    [[nodiscard]] bool is_zero() const { return limbs_.empty(); }
    [[nodiscard]] bool less_than(const BigUint& o) const {
        if (limbs_.size() != o.limbs_.size()) return limbs_.size() < o.limbs_.size();
        for (std::size_t i = limbs_.size(); i-- > 0;)
            if (limbs_[i] != o.limbs_[i]) return limbs_[i] < o.limbs_[i];
        return false;
    }
    // *this -= o, for o <= *this.
    void subtract(const BigUint& o) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t t = static_cast<std::int64_t>(limbs_[i]) - borrow - (i < o.limbs_.size() ? o.limbs_[i] : 0);
            borrow = t < 0 ? 1 : 0;
            if (t < 0) t += std::int64_t{1} << 32;
            limbs_[i] = static_cast<std::uint32_t>(t);
        }
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

private:
    std::vector<std::uint32_t> limbs_;
};

Extended encode(bool negative, int biased_exponent, std::uint64_t significand) {
    Extended out{};
    le::put64(out.data(), significand);
    le::put16(out.data() + 8, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biased_exponent));
    return out;
}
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
    return encode(negative, exponent, significand);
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

long double extended_to_long_double(const Extended& in) {
    const std::uint64_t significand = le::get64(in.data());
    const int se = le::get16(in.data() + 8);
    const bool negative = (se & 0x8000) != 0;
    const int exponent = se & 0x7FFF;
    long double magnitude = 0;
    if (exponent == 0x7FFF) {
        magnitude = (significand << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                            : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // significand * 2^(e - 63): the 64-bit integer converts exactly, and so does the
        // scaling wherever the value is one of the format's own (denormals included).
        magnitude =
            std::ldexp(static_cast<long double>(significand), (exponent == 0 ? 1 : exponent) - kExtendedBias - 63);
    }
    return negative ? -magnitude : magnitude;
}

std::optional<Extended> decimal_to_extended(bool negative, std::string_view digits, std::int64_t exponent10) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent10;
    }
    if (digits.empty()) return encode(negative, 0, 0);

    // The value lies in [10^lead, 10^(lead + 1)). The largest finite extended value is
    // about 1.19e4932 and half the smallest denormal about 1.82e-4951, so beyond
    // these bounds the answer needs no arithmetic.
    const std::int64_t lead = exponent10 + static_cast<std::int64_t>(digits.size()) - 1;
    if (lead > 4932) return std::nullopt;
    if (lead < -4952) return encode(negative, 0, 0);

    // value = n / d * 2^binary, all exact: 10^k = 5^k * 2^k.
    BigUint n(0), d(1);
    for (std::size_t i = 0; i < digits.size();) {
        std::uint32_t chunk = 0, scale = 1;
        for (int k = 0; k < 9 && i < digits.size(); ++k, ++i) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
            scale *= 10;
        }
        n.mul_add(scale, chunk);
    }
    if (exponent10 >= 0)
        n.mul_pow5(exponent10);
    else
        d.mul_pow5(-exponent10);
    std::int64_t binary = exponent10;

    // Scale so that the quotient q = floor(n / d) has 66 or 67 bits: two or three
    // bits below the 64 kept, and whatever remains tells whether more follows.
    const std::int64_t shift = 66 - (n.bit_length() - d.bit_length());
    if (shift >= 0)
        n.shift_left(shift);
    else
        d.shift_left(-shift);
    binary -= shift;
    unsigned __int128 q = 0;
    d.shift_left(66);
    for (int bit = 66; bit >= 0; --bit) {
        if (!n.less_than(d)) {
            n.subtract(d);
            q |= static_cast<unsigned __int128>(1) << bit;
        }
        d.shift_right_one();
    }
    const bool sticky = !n.is_zero();  // the exact value is q + something in (0, 1)

    // The value is (q + rest) * 2^binary. Keep 64 bits from its leading one down,
    // or, for a denormal, the bits down to weight 2^-16445.
    const auto high = static_cast<std::uint64_t>(q >> 64);
    const int q_bits = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(static_cast<std::uint64_t>(q));
    const std::int64_t leading = q_bits - 1 + binary;
    constexpr std::int64_t kDenormalUnit = 1 - kExtendedBias - 63;  // -16445
    std::int64_t unit = std::max<std::int64_t>(leading - 63, kDenormalUnit);
    const std::int64_t drop = unit - binary;  // at least 2
    unsigned __int128 kept = 0;               // below half the smallest denormal: zero
    if (drop <= q_bits) {
        kept = q >> drop;
        const unsigned __int128 rest = q & ((static_cast<unsigned __int128>(1) << drop) - 1);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (drop - 1);
        if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
    }
    if (kept == 0) return encode(negative, 0, 0);
    if ((kept >> 64) != 0) {  // 2^64 - 1 rounded up
        kept >>= 1;
        ++unit;
    }
    // Exponent field: the leading bit's weight 2^(unit + 63), biased, or 0 for a
    // denormal (no integer bit); a denormal rounded up into bit 63 is the smallest normal.
    const std::int64_t biased = (kept >> 63) != 0 ? unit + 63 + kExtendedBias : 0;
    if (biased >= 0x7FFF) return std::nullopt;
    return encode(negative, static_cast<int>(biased), static_cast<std::uint64_t>(kept));
}

}  // namespace derovar
