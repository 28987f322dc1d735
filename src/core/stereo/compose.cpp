#include "core/stereo/compose.h"

#include "core/base/parallel.h"
#include "core/files/picture_file.h"
#include "core/stereo/colour_bytes.h"
#include "core/stereo/frame_rows.h"
#include "core/stereo/row_kernels.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace derovar {

namespace {

// What every row of one composition shares.
struct Plan {
    const PixelRows& left;
    const PixelRows& right;
    const Composition& c;
    int w, h;              // the frame
    PictureSize out;       // the composed picture
    const GlassesType& g;  // the glasses' table
    bool left_first;       // the left picture is behind the first filter
    const DuboisTables* dubois;
};

// A band of output rows: those made in places [begin, end) of the sink's order,
// with the frame rows and the sink that it alone uses. The sink gives the words of
// each output row (row_begin) and takes them when they are complete (row_end).
template <class Sink>
struct Band {
    int begin, end;
    FrameRows l, r;
    Sink sink;
    Band(const Plan& p, int begin_, int end_, const Sink& sink_)
        : begin(begin_), end(end_), l(p.left, p.w, 0, 0), r(p.right, p.w, p.c.dx, p.c.dy), sink(sink_) {}
};

template <class Sink>
void compose_band(const Plan& p, Band<Sink>& band) {
    const Composition& c = p.c;
    const int w = p.w, h = p.h, hw = (w + 1) / 2;
    const GlassesType& g = p.g;
    FrameRows& l = band.l;
    FrameRows& r = band.r;
    Sink& sink = band.sink;
    for (int i = band.begin; i < band.end; ++i) {
        const int y = Sink::bottom_up ? p.out.height - 1 - i : i;
        std::uint32_t* d = sink.row_begin(y);
        switch (c.layout) {
        case Layout::Anaglyph: {
            const std::uint32_t* lr = l.row(y);
            const std::uint32_t* rr = r.row(y);
            const std::uint32_t* a = p.left_first ? lr : rr;
            const std::uint32_t* b = p.left_first ? rr : lr;
            switch (c.method) {
            case Method::Colour: colour_row(a, b, d, w, g.first, g.second); break;
            case Method::Grey: grey_row(a, b, d, w, g.first, g.second, true, true); break;
            case Method::HalfColour:
                grey_row(a, b, d, w, g.first, g.second, single_channel(g.first), !single_channel(g.first));
                break;
            case Method::Dubois: dubois_row(a, b, d, w, *p.dubois); break;
            }
            break;
        }
        case Layout::SideBySide:
        case Layout::Cross: {
            const bool left_first_half = c.layout == Layout::SideBySide;
            copy_row(l.row(y), d + (left_first_half ? 0 : w), w);
            copy_row(r.row(y), d + (left_first_half ? w : 0), w);
            break;
        }
        case Layout::OverUnder: copy_row(y < h ? l.row(y) : r.row(y - h), d, w); break;
        case Layout::HalfSideBySide:
            squeeze_row(l.row(y), d, w);
            squeeze_row(r.row(y), d + hw, w);
            break;
        case Layout::Rows: copy_row(y % 2 == 0 ? l.row(y) : r.row(y), d, w); break;
        case Layout::Columns: {
            const std::uint32_t* lr = l.row(y);
            const std::uint32_t* rr = r.row(y);
            for (int x = 0; x < w; ++x) d[x] = Raster::kOpaque | (x % 2 == 0 ? lr[x] : rr[x]);
            break;
        }
        }
        sink.row_end(y);
    }
}

// How many bands of rows to compose at once: `threads`, or what the threading
// policy gives the pixels that the method computes (none for copying and colour).
int band_count(const Composition& c, PictureSize out, int threads) {
    if (threads <= 0) {
        const bool computes = c.layout == Layout::Anaglyph && c.method != Method::Colour;
        const std::size_t pixels = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
        threads = static_cast<int>(parts_for(kComputedPixels, computes ? pixels : 0));
    }
    return std::clamp(threads, 1, std::max(out.height, 1));
}

// Runs the composition into `sink`, in bands of rows on threads of their own
// where that pays; each band has its own frame rows and a copy of `sink`, and the
// bands write disjoint rows of the output.
template <class Sink>
void compose_rows(const PixelRows& left, const PixelRows& right, const Composition& c, Sink& sink, int threads) {
    const int w = std::max(right.width, 0);
    const int h = std::max(right.height, 0);
    const PictureSize out = composed_size(c.layout, {w, h});
    if (out.width == 0 || out.height == 0) return;
    std::optional<DuboisTables> dubois;
    const GlassesType& g = c.glasses.table();
    if (c.layout == Layout::Anaglyph && c.method == Method::Dubois) dubois.emplace(g);
    const Plan plan{left, right, c, w, h, out, g, c.glasses.first_eye() == Eye::Left, dubois ? &*dubois : nullptr};

    const int bands = band_count(c, out, threads);
    // Everything a band needs is made here, so that a band's thread cannot fail.
    std::vector<Band<Sink>> work;
    work.reserve(static_cast<std::size_t>(bands));
    for (int k = 0; k < bands; ++k) {
        const auto row_at = [&](int band) {
            return static_cast<int>(part_begin(static_cast<std::size_t>(out.height), static_cast<std::size_t>(bands),
                                               static_cast<std::size_t>(band)));
        };
        work.emplace_back(plan, row_at(k), row_at(k + 1), sink);
    }
    // The bands write disjoint rows of the output (see run_parts).
    run_parts(work.size(), [&](std::size_t k) { compose_band(plan, work[k]); });
}

struct RasterSink {
    static constexpr bool bottom_up = false;
    Raster& picture;
    std::uint32_t* row_begin(int y) { return picture.row(y); }
    void row_end(int) {}
};

// Rows into a bottom-up 24-bit BMP: each row is composed into a buffer of words,
// then packed into its place (blue, green, red, and zero padding). The rows are
// made bottom first, so that the file's bytes are written in order.
struct Bmp24Sink {
    static constexpr bool bottom_up = true;
    std::uint8_t* pixels;  // the bottom row's bytes
    std::size_t stride;
    int width, height;
    std::vector<std::uint32_t> words;
    std::uint32_t* row_begin(int) { return words.data(); }
    void row_end(int y) {
        std::uint8_t* d = pixels + static_cast<std::size_t>(height - 1 - y) * stride;
        // Only this row is written: another band may be writing the next one.
        bgr_of_words(words.data(), width, d);
        std::memset(d + 3 * static_cast<std::size_t>(width), 0, stride - 3 * static_cast<std::size_t>(width));
    }
};

}  // namespace

PictureSize composed_size(Layout layout, PictureSize frame) {
    const int w = std::max(frame.width, 0), h = std::max(frame.height, 0);
    if (w == 0 || h == 0) return {};
    switch (layout) {
    case Layout::SideBySide:
    case Layout::Cross: return {2 * w, h};
    case Layout::OverUnder: return {w, 2 * h};
    case Layout::HalfSideBySide: return {2 * ((w + 1) / 2), h};
    case Layout::Anaglyph:
    case Layout::Rows:
    case Layout::Columns: break;
    }
    return {w, h};
}

Raster compose(const PixelRows& left, const PixelRows& right, const Composition& c, int threads) {
    const PictureSize size = composed_size(c.layout, {right.width, right.height});
    Raster out(size.width, size.height);
    RasterSink sink{out};
    compose_rows(left, right, c, sink, threads);
    return out;
}

Raster compose(const Raster& left, const Raster& right, const Composition& c) {
    return compose(rows_of(left), rows_of(right), c);
}

RawBytes compose_bmp24(const PixelRows& left, const PixelRows& right, const Composition& c, int threads) {
    const PictureSize size = composed_size(c.layout, {right.width, right.height});
    RawBytes file(bmp24_file_size(size.width, size.height));
    put_bmp24_headers(file.data(), size.width, size.height);
    if (size.width > 0 && size.height > 0 &&
        colour_bmp24_bytes(left, right, c, file.data() + kBmp24Headers, bmp24_stride(size.width)))
        return file;
    Bmp24Sink sink{file.data() + kBmp24Headers, bmp24_stride(size.width), size.width, size.height,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(size.width))};
    compose_rows(left, right, c, sink, threads);
    return file;
}

}  // namespace derovar
