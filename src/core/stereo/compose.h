#pragma once
// One picture from a stereo pair: for anaglyph glasses by one of four methods,
// or laid out for other screens. The right picture may be moved against the left
// one, as the window's shift track bars move it.
//
// The geometry is that of the recomposition: the pair is seen in a frame of the
// right picture's size W x H. Frame pixel (x, y) shows the left picture's pixel
// (x, y) and the right picture's pixel (x - dx, y - dy); where a picture does not
// reach (the band the moved right picture leaves, or a left picture smaller than
// the frame) it counts as white. Each layout then places the two frames:
//
//   anaglyph  W x H          one picture for the glasses, by the method
//   sbs       2W x H         left frame | right frame
//   cross     2W x H         right frame | left frame (for cross-eyed viewing)
//   over-under W x 2H        left frame above right frame
//   half-sbs  2 ceil(W/2) x H  each frame squeezed to half width, left | right:
//             column j of a half is the mean of the frame's columns 2j and 2j + 1,
//             each channel rounded half up; with an odd W the last column of a
//             half is the frame's last column alone
//   rows      W x H          even rows (0, 2, ...) from the left frame, odd from the right
//   columns   W x H          even columns from the left frame, odd from the right
//
// Methods, on 8-bit channels, results rounded to nearest (halves up) and kept in
// 0..255. "The first picture" is the one seen through the glasses' first filter
// (the left one, or the right one when the glasses are worn swapped):
//
//   colour       each channel from the picture whose eye's filter passes it
//   grey         each eye's channels get that picture's luminance
//                Y = 0.299 R + 0.587 G + 0.114 B (computed exactly, in thousandths)
//   half-colour  the picture behind the filter that passes a single channel
//                (red, green, or the blue of amber/blue) gets its luminance there;
//                the other picture keeps its colours
//   dubois       both pictures to linear light (the sRGB curve), then
//                first matrix * first picture + second matrix * second picture,
//                kept in 0..1, back through the sRGB curve
//
// With the defaults (red/cyan, colour, anaglyph) this is the program's one
// anaglyph: red from the left picture, green and blue from the right one.

#include "core/base/large_buffer.h"
#include "core/raster/pixel_rows.h"
#include "core/raster/raster.h"
#include "core/stereo/glasses.h"

#include <array>
#include <optional>
#include <string_view>

namespace derovar {

enum class Method { Colour, Grey, HalfColour, Dubois };
enum class Layout { Anaglyph, SideBySide, Cross, OverUnder, HalfSideBySide, Rows, Columns };

template <class E>
struct NamedValue {
    E value;
    std::string_view name;  // as the command line and stored settings spell it
};

inline constexpr std::array<NamedValue<Method>, 4> kMethods{{
    {Method::Colour, "colour"},
    {Method::Grey, "grey"},
    {Method::HalfColour, "half-colour"},
    {Method::Dubois, "dubois"},
}};

inline constexpr std::array<NamedValue<Layout>, 7> kLayouts{{
    {Layout::Anaglyph, "anaglyph"},
    {Layout::SideBySide, "sbs"},
    {Layout::Cross, "cross"},
    {Layout::OverUnder, "over-under"},
    {Layout::HalfSideBySide, "half-sbs"},
    {Layout::Rows, "rows"},
    {Layout::Columns, "columns"},
}};

template <class E, std::size_t N>
constexpr std::optional<E> named(const std::array<NamedValue<E>, N>& table, std::string_view name) {
    for (const NamedValue<E>& v : table)
        if (v.name == name) return v.value;
    return std::nullopt;
}

struct Composition {
    WornGlasses glasses{};
    Method method = Method::Colour;
    Layout layout = Layout::Anaglyph;
    int dx = 0;  // the right picture moved dx columns to the right
    int dy = 0;  // and dy rows down
};

struct PictureSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size of the composed picture for a right picture of `frame` size.
[[nodiscard]] PictureSize composed_size(Layout layout, PictureSize frame);

// The composition as a picture. Its rows are made in `threads` bands at once, or,
// with 0, in as many as the machine has cores where the method computes every
// pixel of a large picture, and in one otherwise; the result is the same.
[[nodiscard]] Raster compose(const PixelRows& left, const PixelRows& right, const Composition& c, int threads = 0);
// The same from two pictures in memory: the window's anaglyph, made again from the
// unmoved pictures at every move of the shift track bars. With the defaults, for
// 0 <= x < W, 0 <= y < H:
//   A(x, y) = (L(x, y) & 0x0000FF, or 0x0000FF where the left picture does not reach)
//           | (R(x - dx, y - dy) & 0xFFFF00, or 0xFFFF00 where the right one does not).
[[nodiscard]] Raster compose(const Raster& left, const Raster& right, const Composition& c = {});

// The composition as the bytes of a 24-bit BMP file, the same file that
// encode_bmp24(compose(left, right, c)) gives, built row by row from the input
// rows without any picture in between; `threads` as for compose.
[[nodiscard]] RawBytes compose_bmp24(const PixelRows& left, const PixelRows& right, const Composition& c,
                                     int threads = 0);

// Luminance 0.299 R + 0.587 G + 0.114 B of a pixel, rounded half up.
constexpr std::uint32_t luminance(std::uint32_t pixel) {
    return ((pixel & 0xFF) * 299 + ((pixel >> 8) & 0xFF) * 587 + ((pixel >> 16) & 0xFF) * 114 + 500) / 1000;
}

}  // namespace derovar
