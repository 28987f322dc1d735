#include "core/stereo/geometry.h"

#include "core/base/cpu_features.h"
#include "core/base/errors.h"
#include "core/files/profile_file.h"
#include "core/stereo/figures.h"

#include <cmath>

namespace derovar {

namespace {

// The real quotient n / q of the projection and pen formulas. The numerators are
// formed exactly in 64 bits, so no product overflows on the way.
long double divide(long double n, long double q) {
    if (q == 0) throw Error(errors::division_by_zero);
    return n / q;
}

// Whether depth z lies behind the viewer's eyes: D + z < 0.
bool behind_the_eyes(const StereoGeometry& g, std::int32_t z) {
    return static_cast<std::int64_t>(g.view_distance) + z < 0;
}

// D + z as a 32-bit sum, wrapping like every 32-bit quantity here. A depth behind
// the eyes would divide by a negative distance and come out mirrored through the
// viewpoint; it is taken as lying in the eyes' plane instead, where the
// denominator is 0 and the projection fails with the division error.
std::int32_t depth_denominator(const StereoGeometry& g, std::int32_t z) {
    if (behind_the_eyes(g, z)) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(g.view_distance) + static_cast<std::uint32_t>(z));
}

std::int32_t checked_int32(std::int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) throw Error(errors::invalid_float_op);
    return static_cast<std::int32_t>(v);
}

}  // namespace

ViewerInputs viewer_inputs(const r_user& user, std::uint32_t ppcm, std::int32_t width, std::int32_t height,
                           bool perspective) {
    ViewerInputs in;
    in.eye_distance = user.eye_distance;
    in.screen_distance = user.screen_distance;
    in.vert_offset = user.vert_offset;
    in.persp_factor = persp_factor_value(user);
    in.ppcm = ppcm;
    in.width = width;
    in.height = height;
    in.perspective = perspective;
    return in;
}

std::int32_t view_distance(const ViewerInputs& in) {
    // Unsigned multiplication wraps by definition; the conversion back to a
    // signed value is modular since C++20.
    return static_cast<std::int32_t>(in.screen_distance * in.ppcm);
}

std::int64_t eye_separation(const ViewerInputs& in) {
    // |eye_distance| <= 2^31 and ppcm < 2^32, so the product fits.
    return static_cast<std::int64_t>(in.eye_distance) * static_cast<std::int64_t>(in.ppcm);
}

std::int32_t left_view_column(const ViewerInputs& in) {
    return trunc32((static_cast<long double>(eye_separation(in)) + in.width) / 2);
}

std::int32_t right_view_column(const ViewerInputs& in) {
    return trunc32((static_cast<long double>(in.width) - static_cast<long double>(eye_separation(in))) / 2);
}

long double eye_row(const ViewerInputs& in) {
    const std::int64_t offset = static_cast<std::int64_t>(in.vert_offset) * static_cast<std::int64_t>(in.ppcm);
    return static_cast<long double>(offset) + static_cast<long double>(in.height) / 2;
}

StereoGeometry make_geometry(const ViewerInputs& in) {
    StereoGeometry g;
    g.view_distance = view_distance(in);
    g.eye_separation = eye_separation(in);
    g.left_view_column = left_view_column(in);
    g.right_view_column = right_view_column(in);
    g.eye_row = eye_row(in);
    constexpr long double kLimit = 1099511627776.0L;  // 2^40, see project_y_exactly
    const long double twice = 2 * g.eye_row;
    if (twice > -kLimit && twice < kLimit && twice == std::trunc(twice)) {
        g.twice_eye_row = static_cast<std::int64_t>(twice);
        g.rows_in_integers = true;
    }
    g.persp_factor = in.persp_factor;
    g.perspective = in.perspective;
    return g;
}

namespace {

// Converting an 80-bit value to an integer truncates. Plain x87 code does it by
// switching the FPU's rounding mode there and back for every value, which stalls
// the pipeline and dominates drawing lines cut into millions of depth slices; SSE3's
// FISTTP truncates without the switch. Same result either way, so the faster one is
// taken where the processor has it (cpu_features.h).
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("sse3"))) std::int32_t truncate_sse3(long double v) { return static_cast<std::int32_t>(v); }
#endif

}  // namespace

std::int32_t trunc32(long double v) {
    // Trunc(v) fits exactly when -2^31 - 1 < v < 2^31; NaN fails both tests.
    if (!(v > -2147483649.0L && v < 2147483648.0L)) throw Error(errors::invalid_float_op);
#if defined(__x86_64__) || defined(__i386__)
    if (cpu_has(CpuFeature::Sse3)) return truncate_sse3(v);
#endif
    return static_cast<std::int32_t>(v);
}

std::int32_t trunc_up(long double x) {
    if (x > 0) return checked_int32(static_cast<std::int64_t>(trunc32(x)) + 1);
    if (x == 0) return 0;
    return trunc32(x);
}

// Why the projections below can work in integers.
//
// The quotients n / q of the projections have integer numerators and a 32-bit
// integer denominator, and the 80-bit quotient is truncated. Where the quotient v
// is not an integer it lies at least 1 / |q| >= 2^-31 from every integer, while the
// rounding to 64 bits of mantissa moves a |v| < 2^32 by at most 2^-32: the rounded
// quotient lies strictly between the same two integers as v, so it truncates to
// the integer quotient (C++ integer division truncates too), and it reaches the
// bounds of trunc32 (2^31, -2^31 - 1) exactly when v does. An integer v is exact.
// The integer division is several times cheaper than the x87 one with its
// conversions, and it runs for every end of millions of depth slices.

std::int32_t project_x(const StereoGeometry& g, std::int32_t x, std::int32_t z, std::int32_t c) {
    const std::int64_t n = (static_cast<std::int64_t>(x) - c) * z;  // |x - c| < 2^32, |z| <= 2^31
    const std::int32_t q = depth_denominator(g, z);
    if (q == 0) throw Error(errors::division_by_zero);
    return checked_int32(static_cast<std::int64_t>(x) + checked_int32(n / q));
}

namespace {

// The row's quotient in integers, when the eye row is a whole or half row below
// 2^39 and the numbers are small enough for the argument above: v = y + (eye_row
// - y) z / q is (2 q y + (2 eye_row - 2 y) z) / (2 q), at least 1 / (2 |q|) > 2^-31
// from an integer when |q| < 2^30, and the 80-bit code rounds twice (the quotient,
// then the sum with y), by at most 2^-32 + 2^-33 together while |y| < 2^16; its
// product (eye_row - y) z is exact when the integer one fits 64 bits. Gives false
// where that does not hold; the 80-bit code decides then.
bool project_y_exactly(const StereoGeometry& g, std::int32_t y, std::int32_t z, std::int32_t q, std::int32_t& row) {
    if (!g.rows_in_integers || y <= -65536 || y >= 65536 || q <= -(1 << 30) || q >= (1 << 30)) return false;
    const std::int64_t e = g.twice_eye_row;
    std::int64_t num = 0, den = 2 * static_cast<std::int64_t>(q);
    // |e - 2y| < 2^41 and |z| <= 2^31: the product can overflow 64 bits.
    if (__builtin_mul_overflow(e - 2 * static_cast<std::int64_t>(y), static_cast<std::int64_t>(z), &num) ||
        __builtin_add_overflow(num, den * y, &num))
        return false;
    row = checked_int32(num / den);
    return true;
}

}  // namespace

std::int32_t project_y(const StereoGeometry& g, std::int32_t y, std::int32_t z) {
    const std::int32_t q = depth_denominator(g, z);
    if (q == 0) throw Error(errors::division_by_zero);
    if (std::int32_t row = 0; project_y_exactly(g, y, z, q, row)) return row;
    const long double offset = divide((g.eye_row - y) * z, q);
    return trunc32(y + offset);
}

std::int32_t project_y_vertex(const StereoGeometry& g, std::int32_t y, std::int32_t z) {
    const long double offset = divide((g.eye_row - y) * z, depth_denominator(g, z));
    return checked_int32(static_cast<std::int64_t>(y) + trunc32(offset));
}

bool has_image(const StereoGeometry& g, std::int32_t z) { return depth_denominator(g, z) != 0; }

namespace {
// The denominator of the perspective pen's scale: z factor + D, a depth behind the
// eyes counting as -D.
long double pen_denominator(const StereoGeometry& g, std::int32_t z) {
    const long double depth = behind_the_eyes(g, z) ? -static_cast<long double>(g.view_distance) : z;
    return depth * g.persp_factor + g.view_distance;
}
}  // namespace

bool pen_has_width(const StereoGeometry& g, std::int32_t z) {
    return !(g.perspective && g.persp_factor != 0 && pen_denominator(g, z) == 0);
}

bool figure_in_range(const r_figure& f, std::int32_t d) {
    const bool sized_kind = f.kind == kNamedPoint || f.kind == kDot || f.kind == kLine;
    if (sized_kind && f.z3 == 0) return false;
    if (!(f.z1 < d)) return false;
    return f.kind == kNamedPoint || (f.z2 < d && f.z3 < d);
}

std::int32_t pen_width_for(const StereoGeometry& g, std::int32_t s, std::int32_t z) {
    std::int64_t w = s;
    if (g.perspective && g.persp_factor != 0) {
        // A vertex behind the eyes counts as in their plane here too.
        const std::int64_t n = static_cast<std::int64_t>(s) * g.view_distance;
        const long double q = pen_denominator(g, z);
        // A whole factor below 2^20 gives a whole q, exact in 80 bits; within 32 bits
        // the integer quotient is the 80-bit one truncated (see project_x), and a
        // non-zero quotient keeps its sign when rounded, which is all trunc_up asks.
        const bool whole = g.persp_factor == std::trunc(g.persp_factor) && std::fabs(g.persp_factor) < 1048576.0L;
        if (whole && q != 0 && q > -2147483648.0L && q < 2147483648.0L) {
            const auto whole_q = static_cast<std::int64_t>(q);
            const std::int64_t t = n / whole_q;
            const bool positive = n != 0 && (n > 0) == (whole_q > 0);
            w = checked_int32(positive ? t + 1 : t);
        } else {
            w = trunc_up(divide(static_cast<long double>(n), q));
        }
    }
    return checked_int32(w < 0 ? -w : w);
}

}  // namespace derovar
