#include "core/stereo/compose.h"
#include "core/base/cpu_features.h"
#include "core/files/picture_file.h"
#include "core/stereo/split.h"
#include "core/stereo/srgb.h"
#include "support/cases.h"
#include "support/pictures.h"
#include "support/worn_glasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace derovar;

namespace {

using support::PrintTo;

using support::kAmberBlue;
using support::kBlueAmber;
using support::kCyanRed;
using support::kGreenMagenta;
using support::kMagentaGreen;
using support::kRedCyan;

// Pixels are 0x00BBGGRR. The two pixels most cases use:
// kL: r 200, g 100, b 50, luminance 59.8 + 58.7 + 5.7 = 124.2 -> 124 (0x7C);
// kR: r 10, g 20, b 30, luminance 2.99 + 11.74 + 3.42 = 18.15 -> 18 (0x12).
constexpr std::uint32_t kL = 0x3264C8;
constexpr std::uint32_t kR = 0x1E140A;

struct MethodCase {
    const char* desc;
    WornGlasses glasses;
    Method method;
    std::uint32_t left, right, expected;
};

class Methods : public testing::TestWithParam<MethodCase> {};

TEST_P(Methods, GiveTheHandComputedPixel) {
    const MethodCase& c = GetParam();
    const Raster left(1, 1, c.left), right(1, 1, c.right);
    const Raster out = compose(rows_of(left), rows_of(right), {.glasses = c.glasses, .method = c.method});
    ASSERT_EQ(out.width(), 1);
    ASSERT_EQ(out.height(), 1);
    EXPECT_EQ(out.pixel(0, 0), static_cast<std::int32_t>(c.expected))
        << std::hex << out.pixel(0, 0) << " != " << c.expected;
}

// Expected values read as blue, green, red. In half_colour_red_cyan the left eye has the single
// channel red and gives its luminance 0x7C, while the right eye keeps its blue 0x1E and green
// 0x14: 0x1E147C. With amber and blue glasses the single-channel eye is the one behind the blue
// filter, so there the luminance goes into blue: 0x1264C8.
INSTANTIATE_TEST_SUITE_P(
    Table, Methods,
    testing::Values(
        // colour: each channel from the eye whose filter passes it
        MethodCase{"colour_red_cyan", kRedCyan, Method::Colour, 0x123456, 0xABCDEF, 0xABCD56},
        MethodCase{"colour_red_cyan_swapped", kCyanRed, Method::Colour, 0x123456, 0xABCDEF, 0x1234EF},
        MethodCase{"colour_green_magenta", kGreenMagenta, Method::Colour, 0x123456, 0xABCDEF, 0xAB34EF},
        MethodCase{"colour_green_magenta_swapped", kMagentaGreen, Method::Colour, 0x123456, 0xABCDEF, 0x12CD56},
        MethodCase{"colour_amber_blue", kAmberBlue, Method::Colour, 0x123456, 0xABCDEF, 0xAB3456},
        MethodCase{"colour_amber_blue_swapped", kBlueAmber, Method::Colour, 0x123456, 0xABCDEF, 0x12CDEF},
        // grey: each eye's channels all carry that eye's luminance
        MethodCase{"grey_red_cyan", kRedCyan, Method::Grey, kL, kR, 0x12127C},
        MethodCase{"grey_red_cyan_swapped", kCyanRed, Method::Grey, kL, kR, 0x7C7C12},
        MethodCase{"grey_green_magenta", kGreenMagenta, Method::Grey, kL, kR, 0x127C12},
        MethodCase{"grey_amber_blue", kAmberBlue, Method::Grey, kL, kR, 0x127C7C},
        // 0.114 * 250 = 28.5 rounds up to 29; 0.299 * 5 = 1.495 down to 1
        MethodCase{"grey_rounds_half_up", kRedCyan, Method::Grey, 0xFA0000, 0x000005, 0x01011D},
        MethodCase{"grey_of_white_stays_white", kAmberBlue, Method::Grey, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        // half-colour: the single-channel eye gets its luminance, the other keeps its colours
        MethodCase{"half_colour_red_cyan", kRedCyan, Method::HalfColour, kL, kR, 0x1E147C},
        MethodCase{"half_colour_red_cyan_swapped", kCyanRed, Method::HalfColour, kL, kR, 0x326412},
        MethodCase{"half_colour_green_magenta", kGreenMagenta, Method::HalfColour, kL, kR, 0x1E7C0A},
        MethodCase{"half_colour_amber_blue_blue_eye_grey", kAmberBlue, Method::HalfColour, kL, kR, 0x1264C8},
        MethodCase{"half_colour_amber_blue_swapped", kBlueAmber, Method::HalfColour, kL, kR, 0x7C140A},
        // Dubois: linear light, matrices, clamped to 0..1, back to sRGB
        MethodCase{"dubois_white_stays_white", kRedCyan, Method::Dubois, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        MethodCase{"dubois_black_stays_black", kAmberBlue, Method::Dubois, 0, 0, 0},
        // red 1.05 clamps to 1, green -0.148 and blue -0.115 to 0
        MethodCase{"dubois_clamps_left_white", kRedCyan, Method::Dubois, 0xFFFFFF, 0, 0x0000FF},
        MethodCase{"dubois_clamps_right_white", kRedCyan, Method::Dubois, 0, 0xFFFFFF, 0xFFFF00},
        // grey 128 is 0.2159 in linear light; 1.05 of it is 0.2267, sRGB 130.9 -> 131
        // (without the curve it would be 1.05 * 128 = 134)
        MethodCase{"dubois_in_linear_light", kRedCyan, Method::Dubois, 0x808080, 0, 0x000083},
        MethodCase{"dubois_red_cyan", kRedCyan, Method::Dubois, kL, kR, 0x000098},
        MethodCase{"dubois_red_cyan_swapped", kCyanRed, Method::Dubois, kR, kL, 0x000098},
        MethodCase{"dubois_red_cyan_other_way", kRedCyan, Method::Dubois, kR, kL, 0x1C9800},
        // blue 0.00128 lies on the curve's straight part: 12.92 * 0.00128 * 255 = 4.2 -> 4
        MethodCase{"dubois_green_magenta", kGreenMagenta, Method::Dubois, kL, kR, 0x048A00},
        MethodCase{"dubois_amber_blue", kAmberBlue, Method::Dubois, kL, kR, 0x005ACB},
        MethodCase{"dubois_amber_blue_swapped", kBlueAmber, Method::Dubois, kL, kR, 0x5C2400}),
    support::case_name);

// The sRGB encoding, written as plainly as it reads.
int plain_srgb(double x) {
    // Without the clamp a value well below 0 would give a negative code and one well above 1 a
    // code over 255, and either would spill into other channels when plain_dubois shifts it into
    // place.
    x = std::clamp(x, 0.0, 1.0);
    const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return static_cast<int>(std::floor(255 * s + 0.5));
}

TEST(SrgbCurve, TheTableGivesWhatTheFormulaGivesAtEveryStep) {
    // Around every code's lower bound, a few units in the last place either side,
    // and at random points in between and outside 0..1.
    std::vector<double> xs{-1.0, -0.0, 0.0, 1e-300, 1.0, 1.5, 1e300};
    for (int k = 1; k < 256; ++k) {
        // Code k begins where the encoded value reaches (k - 0.5) / 255, the point at which
        // rounding switches from k - 1 to k. The next line takes that bound back to linear light;
        // 0.04045 is the bend of the curve on the encoded side, as 0.0031308 is on the linear
        // side.
        const double c = (k - 0.5) / 255;
        double x = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        // Starts 8 representable values below the bound and stores 16 in a row, so both sides of
        // the switch are tried even if the computed bound is itself off by a few units.
        for (int i = 0; i < 8; ++i) x = std::nextafter(x, -1.0);
        for (int i = 0; i < 16; ++i, x = std::nextafter(x, 2.0)) xs.push_back(x);
    }
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> any(-0.1, 1.1);
    for (int i = 0; i < 100000; ++i) xs.push_back(any(gen));
    for (const double x : xs) ASSERT_EQ(linear_to_srgb(x), plain_srgb(x)) << x;
    for (int v = 0; v < 256; ++v) EXPECT_EQ(linear_to_srgb(srgb_to_linear(static_cast<std::uint8_t>(v))), v);
    EXPECT_NEAR(srgb_to_linear(128), 0.2158605, 1e-7);
    EXPECT_NEAR(srgb_to_linear(10), 10 / 255.0 / 12.92, 1e-12);
}

// Dubois pixel by pixel as the formula reads, in double precision: each picture
// to linear light, first matrix * first picture + second matrix * second picture,
// each product rounded and added in the order the product reads, then encoded.
std::uint32_t plain_dubois(const GlassesType& g, std::uint32_t first, std::uint32_t second) {
    const auto linear = [](std::uint32_t pixel, int channel) {
        const double c = ((pixel >> (8 * channel)) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    std::uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const Matrix3& f = g.dubois_first;
        const Matrix3& s = g.dubois_second;
        // Row c of each matrix yields output channel c. The two sums are added before any
        // clamping, so a negative share from one picture can take away from the other's; clamping
        // happens once, in plain_srgb.
        const double a = f[c][0] * linear(first, 0) + f[c][1] * linear(first, 1) + f[c][2] * linear(first, 2);
        const double b = s[c][0] * linear(second, 0) + s[c][1] * linear(second, 1) + s[c][2] * linear(second, 2);
        out |= static_cast<std::uint32_t>(plain_srgb(a + b)) << (8 * c);
    }
    return out;
}

TEST(Dubois, GivesWhatTheFormulaGivesForRandomAndClampedPixels) {
    // Every pair of pixels whose channels are 0 or 255 (which clamp, below 0 and
    // above 1, in every glasses' matrices), then random ones; a width that is not
    // a multiple of the pixels a kernel may take at once. Both the kernel that
    // uses the processor's vector instructions and the portable one.
    const int w = 509, h = 41;
    Raster left(w, h), right(w, h);
    std::mt19937 gen(17);
    for (int i = 0; i < w * h; ++i) {
        // For the first 64 pixels, bits 0 to 2 of i switch the left picture's red, green and blue
        // to 255, and bits 3 to 5 the right picture's. i = 5 gives left 0xFF00FF and right 0; i =
        // 8 gives left 0 and right 0x0000FF. The factors work out as 2 * 0x7F80 = 0xFF00 and 4 *
        // 0x3FC000 = 0xFF0000.
        const std::uint32_t l = i < 64 ? (i & 1) * 0xFF | (i & 2) * 0x7F80 | (i & 4) * 0x3FC000 : gen() & 0xFFFFFF;
        const std::uint32_t r =
            i < 64 ? (i & 8) / 8 * 0xFF | (i & 16) / 16 * 0xFF00 | (i & 32) / 32 * 0xFF0000 : gen() & 0xFFFFFF;
        left.set_pixel(i % w, i / w, l);
        right.set_pixel(i % w, i / w, r);
    }
    for (const bool vector : {true, false})
        for (const WornGlasses glasses : {kRedCyan, kCyanRed, kGreenMagenta, kMagentaGreen, kAmberBlue, kBlueAmber}) {
            SCOPED_TRACE(std::string(glasses.table().name) + (glasses.swapped ? " swapped" : "") +
                         (vector ? "" : ", portable kernel"));
            allow_vector_kernels(vector);
            const Raster out = compose(rows_of(left), rows_of(right), {.glasses = glasses, .method = Method::Dubois});
            // Switched back right after the call and before the checks: a failing ASSERT_EQ
            // returns from the test, and later tests would otherwise run with the portable kernel.
            allow_vector_kernels(true);
            // The matrices belong to the two filters, not to the eyes. Swapped glasses change
            // which eye looks through the first filter, so the pictures are exchanged here and the
            // matrices stay.
            const bool left_first = glasses.first_eye() == Eye::Left;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t l = static_cast<std::uint32_t>(left.pixel(x, y));
                    const std::uint32_t r = static_cast<std::uint32_t>(right.pixel(x, y));
                    const std::uint32_t want = plain_dubois(glasses.table(), left_first ? l : r, left_first ? r : l);
                    ASSERT_EQ(out.pixel(x, y), static_cast<std::int32_t>(want))
                        << std::hex << "left " << l << " right " << r << " at " << std::dec << x << "," << y;
                }
        }
}

// ---------------------------------------------------------------------------
// Layouts: every pixel from the definition. Frame pixel (x, y) of an eye is the
// left picture's (x, y), the right picture's (x - dx, y - dy), white outside.

std::uint32_t frame(const Raster& p, int x, int y) {
    // pixel() returns -1 outside the picture, so the sign alone tells outside from a real colour;
    // real values have 24 bits and are never negative.
    const std::int32_t v = p.pixel(x, y);
    return v < 0 ? kWhite : static_cast<std::uint32_t>(v);
}

std::uint32_t mean_half_up(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    // Channels are averaged apart, so a carry cannot reach the next one. Adding 1 before halving
    // rounds up: 1 and 2 give (1 + 2 + 1) / 2 = 2, and 255 with 255 stays 255.
    for (int s = 0; s < 24; s += 8) out |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF) + 1) / 2) << s;
    return out;
}

struct LayoutCase {
    std::string desc;
    Layout layout;
    int lw, lh, rw, rh, dx, dy;
    int out_w, out_h;
};

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PlaceEveryPixelOfBothFrames) {
    const LayoutCase& c = GetParam();
    const Raster left = scattered(c.lw, c.lh, 11), right = scattered(c.rw, c.rh, 12);
    // The right picture sets the frame size. A smaller left picture is filled up with white and a
    // larger one is cut: a left picture of 20 by 12 with a right one of 13 by 9 still gives 13 by
    // 18 in the over-under layout.
    const int w = c.rw, h = c.rh;
    const auto L = [&](int x, int y) { return frame(left, x, y); };
    const auto R = [&](int x, int y) { return frame(right, x - c.dx, y - c.dy); };
    // Glasses and method are for the anaglyph only; elsewhere they must not matter.
    Composition how{.layout = c.layout, .dx = c.dx, .dy = c.dy};
    if (c.layout != Layout::Anaglyph) {
        how.glasses = kBlueAmber;
        how.method = Method::Dubois;
    }
    const Raster out = compose(rows_of(left), rows_of(right), how);
    ASSERT_EQ(out.width(), c.out_w);
    ASSERT_EQ(out.height(), c.out_h);
    EXPECT_EQ(composed_size(c.layout, {w, h}), (PictureSize{c.out_w, c.out_h}));
    // Rounded up, so an odd frame has room for its last, unpaired column: width 13 gives two
    // halves of 7 and a result 14 wide.
    const int hw = (w + 1) / 2;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            std::uint32_t want = 0;
            switch (c.layout) {
            case Layout::Anaglyph: want = (L(x, y) & kRed) | (R(x, y) & kAqua); break;
            case Layout::SideBySide: want = x < w ? L(x, y) : R(x - w, y); break;
            case Layout::Cross: want = x < w ? R(x, y) : L(x - w, y); break;
            case Layout::OverUnder: want = y < h ? L(x, y) : R(x, y - h); break;
            case Layout::HalfSideBySide: {
                const bool is_left = x < hw;
                const int j = is_left ? x : x - hw;
                const auto F = [&](int fx) { return is_left ? L(fx, y) : R(fx, y); };
                // Halving averages columns 2j and 2j + 1. At an odd width the last column has no
                // partner and is taken as it is: for w = 13 and j = 6, column 12. Averaging it
                // with the white outside the frame would lighten the edge.
                want = 2 * j + 1 < w ? mean_half_up(F(2 * j), F(2 * j + 1)) : F(2 * j);
                break;
            }
            case Layout::Rows: want = y % 2 == 0 ? L(x, y) : R(x, y); break;
            case Layout::Columns: want = x % 2 == 0 ? L(x, y) : R(x, y); break;
            }
            ASSERT_EQ(out.pixel(x, y), static_cast<std::int32_t>(want)) << "at " << x << "," << y;
        }
    // pixel() leaves out the top byte, so the stored words are looked at directly; each must hold
    // 0xFF there, also where the frame is white because a picture does not reach.
    for (const std::uint32_t word : out.words()) ASSERT_EQ(word >> 24, 0xFFu);
}

// The odd sizes reach the unpaired columns and rows. A shift of (100, -100) moves a 6 by 4 right
// picture wholly out of its frame, which is then plain white but keeps its place. An empty right
// picture gives a 0 by 0 result, an empty left one a white half.
INSTANTIATE_TEST_SUITE_P(
    Table, Layouts,
    testing::Values(LayoutCase{"anaglyph_shifted", Layout::Anaglyph, 13, 9, 13, 9, 2, -1, 13, 9},
                    LayoutCase{"sbs", Layout::SideBySide, 13, 9, 13, 9, 0, 0, 26, 9},
                    LayoutCase{"sbs_shifted", Layout::SideBySide, 13, 9, 13, 9, 3, 2, 26, 9},
                    LayoutCase{"cross_shifted", Layout::Cross, 13, 9, 13, 9, -3, 1, 26, 9},
                    LayoutCase{"over_under_shifted", Layout::OverUnder, 13, 9, 13, 9, 1, -2, 13, 18},
                    LayoutCase{"half_sbs_even", Layout::HalfSideBySide, 14, 5, 14, 5, 0, 0, 14, 5},
                    LayoutCase{"half_sbs_odd_shifted", Layout::HalfSideBySide, 13, 5, 13, 5, -2, 1, 14, 5},
                    LayoutCase{"half_sbs_one_column", Layout::HalfSideBySide, 1, 3, 1, 3, 0, 0, 2, 3},
                    LayoutCase{"rows_shifted", Layout::Rows, 13, 9, 13, 9, 1, 1, 13, 9},
                    LayoutCase{"columns_shifted", Layout::Columns, 13, 9, 13, 9, -1, -1, 13, 9},
                    LayoutCase{"sbs_left_smaller", Layout::SideBySide, 7, 4, 13, 9, 0, 0, 26, 9},
                    LayoutCase{"over_under_left_larger", Layout::OverUnder, 20, 12, 13, 9, 0, 0, 13, 18},
                    LayoutCase{"cross_shift_beyond_picture", Layout::Cross, 6, 4, 6, 4, 100, -100, 12, 4},
                    LayoutCase{"rows_empty_right", Layout::Rows, 6, 4, 0, 0, 0, 0, 0, 0},
                    LayoutCase{"sbs_empty_left", Layout::SideBySide, 0, 0, 5, 3, 0, 0, 10, 3}),
    support::case_name);

// ---------------------------------------------------------------------------
// The BMP file built row by row is the file of the composed picture, whatever
// the inputs' storage (a picture's words, a 24-bit or 32-bit BMP, bottom-up or
// top-down), for every method and layout.

// A 32-bit top-down BMP (BITMAPINFOHEADER, no compression) of `p`.
Bytes bmp32_top_down(const Raster& p) {
    // Borrows the 54 header bytes, a 14-byte file header and a 40-byte information header, from
    // the 24-bit encoder and then changes the fields that differ. Width and compression can stay
    // as they are.
    Bytes b = encode_bmp24(p);
    const std::size_t stride = 4 * static_cast<std::size_t>(p.width());
    Bytes out(54 + stride * static_cast<std::size_t>(p.height()), 0x77);  // the unused byte is not read
    std::copy(b.begin(), b.begin() + 54, out.begin());
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // BMP numbers are stored low byte first. At offset 2 is the file size, at 22 the height, whose
    // negative sign marks rows stored from the top down, at 28 the bits per pixel and at 34 the
    // size of the pixel data.
    put32(2, static_cast<std::uint32_t>(out.size()));
    put32(22, static_cast<std::uint32_t>(-p.height()));
    out[28] = 32;
    put32(34, static_cast<std::uint32_t>(out.size() - 54));
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const std::uint32_t v = static_cast<std::uint32_t>(p.pixel(x, y));
            std::uint8_t* d = out.data() + 54 + static_cast<std::size_t>(y) * stride + 4 * static_cast<std::size_t>(x);
            d[0] = static_cast<std::uint8_t>(v >> 16);
            d[1] = static_cast<std::uint8_t>(v >> 8);
            d[2] = static_cast<std::uint8_t>(v);
        }
    return out;
}

TEST(ComposeBmp24, IsTheFileOfTheComposedPictureForEveryInputStorage) {
    const Raster left = scattered(11, 7, 21), right = scattered(11, 7, 22);
    const Bytes left24 = encode_bmp24(left), right32 = bmp32_top_down(right);
    const std::optional<PixelRows> l24 = plain_bmp_rows(left24.data(), left24.size());
    const std::optional<PixelRows> r32 = plain_bmp_rows(right32.data(), right32.size());
    ASSERT_TRUE(l24 && r32);
    // Makes sure the two inputs really reach compose in the two storage orders meant here;
    // otherwise the comparisons below would not cover both ways of reading a file.
    ASSERT_EQ(l24->order, PixelOrder::Bgr24);
    ASSERT_EQ(r32->order, PixelOrder::Bgrx32);
    for (const NamedValue<Layout>& layout : kLayouts)
        for (const NamedValue<Method>& method : kMethods)
            for (const WornGlasses glasses : {kRedCyan, kMagentaGreen, kAmberBlue})
                for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{3, -2}}) {
                    const Composition c{glasses, method.value, layout.value, dx, dy};
                    // The result from plain words is the reference. The same composition from the
                    // file rows must equal it, and so must the file built directly, byte for byte
                    // including header and padding.
                    const Raster want = compose(rows_of(left), rows_of(right), c);
                    SCOPED_TRACE(std::string(layout.name) + " " + std::string(method.name) + " " +
                                 std::string(glasses.table().name) + " dx " + std::to_string(dx));
                    const RawBytes file = compose_bmp24(*l24, *r32, c);
                    ASSERT_EQ(compose(*l24, *r32, c), want);
                    const Bytes expected = encode_bmp24(want);
                    ASSERT_EQ(Bytes(file.data(), file.data() + file.size()), expected);
                }
}

// Colour anaglyphs of two 24-bit files go byte for byte: the same file as through
// words, for every glasses worn either way, pictures of different sizes and shifts
// near and far beyond the frame.
TEST(ComposeBmp24, ColourOfTwo24BitFilesIsTheFileOfTheComposedPicture) {
    // The frame is the right picture's 11 by 7, so the left one leaves columns 9 and 10 and rows 5
    // and 6 white. The shift (-4, 6) keeps just part of the right picture's top row, in columns 0
    // to 6 of row 6, and (-40, 90) keeps nothing of it.
    const Raster left = scattered(9, 5, 51), right = scattered(11, 7, 52);
    const Bytes left24 = encode_bmp24(left), right24 = encode_bmp24(right);
    const std::optional<PixelRows> l24 = plain_bmp_rows(left24.data(), left24.size());
    const std::optional<PixelRows> r24 = plain_bmp_rows(right24.data(), right24.size());
    ASSERT_TRUE(l24 && r24);
    ASSERT_EQ(r24->order, PixelOrder::Bgr24);
    for (const WornGlasses glasses : {kRedCyan, kCyanRed, kGreenMagenta, kMagentaGreen, kAmberBlue, kBlueAmber})
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{3, -2}, std::pair{-4, 6}, std::pair{-40, 90}}) {
            const Composition c{glasses, Method::Colour, Layout::Anaglyph, dx, dy};
            SCOPED_TRACE(std::string(glasses.table().name) + " dx " + std::to_string(dx) + " dy " + std::to_string(dy));
            const RawBytes file = compose_bmp24(*l24, *r24, c);
            const Bytes expected = encode_bmp24(compose(rows_of(left), rows_of(right), c));
            ASSERT_EQ(Bytes(file.data(), file.data() + file.size()), expected);
        }
}

TEST(ComposeInBands, GivesWhatOneBandGives) {
    // 9 rows in 2, 4 and (as many as there are rows) 9 bands, and 20 asked for.
    const Raster left = scattered(13, 9, 41), right = scattered(13, 9, 42);
    const Bytes left24 = encode_bmp24(left);
    const std::optional<PixelRows> l24 = plain_bmp_rows(left24.data(), left24.size());
    ASSERT_TRUE(l24);
    for (const NamedValue<Layout>& layout : kLayouts)
        for (const NamedValue<Method>& method : kMethods)
            for (const WornGlasses glasses : {kCyanRed, kGreenMagenta, kBlueAmber})
                for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{-3, 2}}) {
                    // Glasses and method do not change layouts other than the anaglyph, as the
                    // Layouts tests show, so those layouts run with one combination each.
                    if (layout.value != Layout::Anaglyph && (method.value != Method::Colour || glasses != kCyanRed))
                        continue;
                    const Composition c{glasses, method.value, layout.value, dx, dy};
                    // One band is the reference. A band has to count rows from the top of the
                    // whole picture: with 9 bands each holds a single row, and the Rows layout
                    // would otherwise take each of them from the left eye.
                    const Raster want = compose(*l24, rows_of(right), c, 1);
                    const Bytes want_file = encode_bmp24(want);
                    for (const int bands : {2, 4, 9, 20}) {
                        SCOPED_TRACE(std::string(layout.name) + " " + std::string(method.name) + " " +
                                     std::string(glasses.table().name) + " dx " + std::to_string(dx) + " in " +
                                     std::to_string(bands));
                        ASSERT_EQ(compose(*l24, rows_of(right), c, bands), want);
                        const RawBytes file = compose_bmp24(*l24, rows_of(right), c, bands);
                        ASSERT_EQ(Bytes(file.data(), file.data() + file.size()), want_file);
                    }
                }
}

TEST(ComposeDefaults, AreTheWindowsRedCyanAnaglyph) {
    const Raster left = scattered(9, 6, 31), right = scattered(9, 6, 32);
    const Raster out = compose(rows_of(left), rows_of(right), {});
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(out.pixel(x, y), (left.pixel(x, y) & 0x0000FF) | (right.pixel(x, y) & 0xFFFF00));
    EXPECT_EQ(compose(left, right), out);
}

TEST(Names, ReadBackEveryValue) {
    for (const auto& m : kMethods) EXPECT_EQ(named(kMethods, m.name), m.value);
    for (const auto& l : kLayouts) EXPECT_EQ(named(kLayouts, l.name), l.value);
    EXPECT_EQ(named(kMethods, "color"), std::nullopt);
    EXPECT_EQ(named(kLayouts, ""), std::nullopt);
}

// ---------------------------------------------------------------------------
// The window's anaglyph, the right picture moved against the left one.

// The closed form, pixel by pixel, written from its definition.
std::int32_t expected_pixel(const Raster& l, const Raster& r, int dx, int dy, int x, int y) {
    const std::int32_t lv = l.pixel(x, y);
    const std::int32_t rv = r.pixel(x - dx, y - dy);
    const std::int32_t red = lv < 0 ? 0xFF : (lv & 0xFF);
    const std::int32_t cyan = rv < 0 ? 0xFFFF00 : (rv & 0xFFFF00);
    return red | cyan;
}

struct ShiftCase {
    std::string desc;
    int lw, lh, rw, rh;
    int dx, dy;
};

class ShiftedAnaglyph : public testing::TestWithParam<ShiftCase> {};

TEST_P(ShiftedAnaglyph, EveryPixelFollowsTheClosedForm) {
    const ShiftCase& c = GetParam();
    const Raster left = scattered(c.lw, c.lh, 1);
    const Raster right = scattered(c.rw, c.rh, 2);
    const Raster a = compose(left, right, {.dx = c.dx, .dy = c.dy});
    ASSERT_EQ(a.width(), right.width());
    ASSERT_EQ(a.height(), right.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), expected_pixel(left, right, c.dx, c.dy, x, y)) << "at " << x << "," << y;
    for (std::uint32_t w : a.words()) ASSERT_EQ(w >> 24, 0xFFu);  // stays a valid opaque picture
}

std::vector<ShiftCase> shift_cases() {
    // A minus sign reads as 'm': "dxm25_dy20".
    const auto signed_text = [](int v) { return std::string(v < 0 ? "m" : "").append(std::to_string(v < 0 ? -v : v)); };
    std::vector<ShiftCase> out;
    for (int dx : {-25, -1, 0, 1, 25})
        for (int dy : {-20, 0, 20})
            out.push_back({"dx" + signed_text(dx) + "_dy" + signed_text(dy), 37, 29, 37, 29, dx, dy});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Shifts, ShiftedAnaglyph, testing::ValuesIn(shift_cases()), support::case_name);

INSTANTIATE_TEST_SUITE_P(Sizes, ShiftedAnaglyph,
                         testing::Values(ShiftCase{"narrower_than_dx", 10, 6, 10, 6, 25, 0},
                                         ShiftCase{"narrower_than_minus_dx", 10, 6, 10, 6, -25, 0},
                                         ShiftCase{"lower_than_dy", 30, 8, 30, 8, 3, -20},
                                         ShiftCase{"left_smaller", 12, 7, 20, 15, 2, -3},
                                         ShiftCase{"left_larger", 31, 22, 17, 9, -4, 5},
                                         ShiftCase{"left_wider_right_taller", 25, 5, 11, 14, 1, 1},
                                         ShiftCase{"left_empty", 0, 0, 9, 4, 0, 0},
                                         ShiftCase{"both_empty", 0, 0, 0, 0, 5, 5},
                                         ShiftCase{"huge_shift", 8, 8, 8, 8, 2000000000, -2000000000}),
                         support::case_name);

TEST(ShiftedAnaglyphBand, WhitePairGivesWhiteAndBlackPairGivesAqua) {
    for (const auto& [bg, band] : {std::pair{kWhite, kWhite}, std::pair{kBlack, kAqua}}) {
        Raster l(40, 30, bg);
        Raster r(40, 30, bg);
        l.set_pixel(20, 15, 0x123456);
        r.set_pixel(20, 15, 0x654321);
        const Raster a = compose(l, r, {.dx = 5, .dy = -3});
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool uncovered = x < 5 || y >= 27;
                if (uncovered) {
                    ASSERT_EQ(a.pixel(x, y), static_cast<std::int32_t>(band)) << x << "," << y;
                }
            }
        EXPECT_EQ(a.pixel(25, 12), static_cast<std::int32_t>((0x654321 & 0xFFFF00) | (bg & 0xFF)));
        EXPECT_EQ(a.pixel(20, 15) & 0xFF, 0x56);
    }
}

}  // namespace
