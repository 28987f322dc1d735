#pragma once
// The x87 80-bit extended format, as stored in files, converted by hand so that the
// result does not depend on what `long double` is on the build machine.
//
// Ten little-endian bytes: bits 0-62 fraction, bit 63 the explicit integer bit,
// bits 64-78 the exponent biased by 16383, bit 79 the sign. A finite value is
//   (-1)^sign * significand * 2^(exponent - 16383 - 63)
// where the significand is the 64-bit integer of bits 0-63; exponent 0 is read with
// the exponent of 1 (denormals), exponent 0x7FFF holds infinities and NaNs.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace derovar {

using Extended = std::array<std::uint8_t, 10>;

// Exact: every double has an extended encoding (normalised, integer bit set).
Extended double_to_extended(double value);

// Rounded to the nearest double, ties to even; values beyond the range of double
// become infinite, values below it become denormal doubles or zero. Significands
// without the integer bit (unnormals) are read by the formula above.
double extended_to_double(const Extended& bytes);

// The value as a long double: exact where long double is the x87 format itself (as
// on x86 Linux), rounded to nearest elsewhere.
long double extended_to_long_double(const Extended& bytes);

// The extended value nearest to (-1)^negative * digits * 10^exponent10, ties to even:
// `digits` is a string of decimal digits, any number of them, leading zeros allowed.
// The whole decimal value takes part in the rounding, so a text is stored as the
// extended number closest to it, not as a double widened afterwards. A value below
// half the smallest denormal becomes a zero of its sign; one that rounds beyond
// the largest finite value gives nothing.
std::optional<Extended> decimal_to_extended(bool negative, std::string_view digits, std::int64_t exponent10);

}  // namespace derovar
