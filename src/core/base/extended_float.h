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

namespace derovar {

using Extended = std::array<std::uint8_t, 10>;

// Exact: every double has an extended encoding (normalised, integer bit set).
Extended double_to_extended(double value);

// Rounded to the nearest double, ties to even; values beyond the range of double
// become infinite, values below it become denormal doubles or zero. Significands
// without the integer bit (unnormals) are read by the formula above.
double extended_to_double(const Extended& bytes);

}  // namespace derovar
