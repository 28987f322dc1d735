#pragma once
// Raster pictures whose pixels are exact 24-bit integers 0x00BBGGRR (red in the
// low byte). Pixel values carry depth codes as well as colours, so every value
// written is kept exactly: no palette, no colour reduction, no alpha games.

#include <QImage>

#include <cstdint>
#include <vector>

namespace derovar {

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kRed = 0x0000FF;
inline constexpr std::uint32_t kAqua = 0xFFFF00;
inline constexpr std::uint32_t kColourMask = 0xFFFFFF;

// The largest picture the program reads or makes: 2^26 pixels, 256 MB as a Raster.
// Pictures beyond it are refused with "picture too large (W×H)" before anything is
// allocated for them.
inline constexpr long long kMaxPicturePixels = 1LL << 26;
// Whether a width × height picture (both at most 2^31) lies beyond kMaxPicturePixels.
[[nodiscard]] constexpr bool picture_too_large(long long width, long long height) {
    return width > 0 && height > 0 && width * height > kMaxPicturePixels;
}

// A rectangle in pixel coordinates; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    [[nodiscard]] bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How a rectangle operation combines source s with target d (results masked to 24 bits).
enum class Rop {
    Copy,         // d = s
    And,          // d = s AND d
    Or,           // d = s OR d
    NotSrc,       // d = NOT s
    NotSrcOrDst,  // d = NOT (s OR d)
};

class Raster {
public:
    // In memory every word is 0xFF000000 | value, so that the buffer is at the same
    // time a valid QImage::Format_RGBX8888 picture on little-endian machines and can
    // be shown or saved without conversion. Code that walks words() directly must
    // keep that top byte; pixel()/set_pixel() hide it.
    static constexpr std::uint32_t kOpaque = 0xFF000000u;

    Raster() = default;
    Raster(int width, int height, std::uint32_t fill = kWhite);

    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }
    [[nodiscard]] bool empty() const { return w_ == 0 || h_ == 0; }
    [[nodiscard]] Rect rect() const { return {0, 0, w_, h_}; }
    [[nodiscard]] bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }

    // Changes the size. Pixels inside both the old and the new size keep their
    // values; new pixels are white. Negative sizes count as 0.
    void resize(int width, int height);
    // Changes the size and makes every pixel `fill`.
    void reset(int width, int height, std::uint32_t fill = kWhite);
    void clear() { reset(0, 0); }

    // The value at (x, y), or -1 outside the picture.
    [[nodiscard]] std::int32_t pixel(int x, int y) const {
        return contains(x, y) ? static_cast<std::int32_t>(data_[index(x, y)] & kColourMask) : -1;
    }
    // Writes the low 24 bits of v; does nothing outside the picture.
    void set_pixel(int x, int y, std::uint32_t v) {
        if (contains(x, y)) data_[index(x, y)] = kOpaque | (v & kColourMask);
    }

    void fill(std::uint32_t colour);
    void fill_rect(Rect r, std::uint32_t colour);  // clipped to the picture
    void invert_rect(Rect r);                      // d = NOT d, clipped
    void invert() { invert_rect(rect()); }

    [[nodiscard]] std::uint32_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * w_; }
    [[nodiscard]] const std::uint32_t* row(int y) const { return data_.data() + static_cast<std::size_t>(y) * w_; }
    [[nodiscard]] std::vector<std::uint32_t>& words() { return data_; }
    [[nodiscard]] const std::vector<std::uint32_t>& words() const { return data_; }

    // A QImage that shares this picture's memory; valid until the picture changes size.
    [[nodiscard]] QImage image_view() const;
    // A deep copy as a QImage (Format_RGBX8888) holding exactly the same values.
    [[nodiscard]] QImage to_qimage() const;
    // Any QImage in; each pixel's red, green and blue become the value's bytes.
    static Raster from_qimage(const QImage& image);

    friend bool operator==(const Raster& a, const Raster& b) {
        return a.w_ == b.w_ && a.h_ == b.h_ && a.data_ == b.data_;
    }

private:
    [[nodiscard]] std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
    }
    int w_ = 0;
    int h_ = 0;
    std::vector<std::uint32_t> data_;
};

// Combines the source rectangle `sr` of `src` into the target rectangle `dr` of
// `dst` under `rop`. Rectangles of different sizes scale by nearest neighbour,
// width and height independently. Target pixels outside `dst` are never written;
// a target pixel whose source pixel lies outside `src` is left as it was.
// `src` and `dst` may be the same picture only when the rectangles do not overlap.
void copy_rect(Raster& dst, Rect dr, const Raster& src, Rect sr, Rop rop = Rop::Copy);

}  // namespace derovar
