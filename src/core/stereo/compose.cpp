#include "core/stereo/compose.h"

#include "core/base/parallel.h"
#include "core/files/picture_file.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace derovar {

namespace {

constexpr std::uint32_t kWhiteWord = Raster::kOpaque | kWhite;

// ---------------------------------------------------------------------------
// The sRGB curve.

double decode_srgb(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The rounding that linear_to_srgb reproduces, written as plainly as it reads.
int encode_srgb_plainly(double x) {
    x = std::clamp(x, 0.0, 1.0);
    const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::floor(255 * s + 0.5)), 0, 255);
}

// Linear values are binned by their first 14 bits; the codes' thresholds lie at
// least 1 / (255 * 12.92) = 3.0e-4 apart (the curve is steepest at 0), farther
// than a bin is wide (6.1e-5), so a bin holds at most one threshold and one
// comparison after the look-up finds the code. Only 255 of the 16384 bins hold
// one: where the next bin's code is the same, the comparison can be skipped.
constexpr int kBins = 16384;

struct SrgbTables {
    double to_linear[256];
    // threshold[k]: the least double whose code is k or more (k = 1..255);
    // threshold[256] is infinite, so that code 255 never steps further.
    double threshold[257];
    // The code of each bin's lower end; bin kBins holds 1 alone, code 255. The
    // bytes after it (255, then unused) let a vector gather read four bytes, a
    // bin's code and the next one's, from every bin.
    std::uint8_t bin_code[kBins + 4];
};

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
    for (int b = 0; b <= kBins; ++b) {
        const double lower = static_cast<double>(b) / kBins;
        while (code < 255 && t.threshold[code + 1] <= lower) ++code;
        t.bin_code[b] = static_cast<std::uint8_t>(code);
    }
    t.bin_code[kBins + 1] = 255;
    return t;
}

const SrgbTables& srgb_tables() {
    static const SrgbTables tables = make_srgb_tables();
    return tables;
}

// Without branches: the anaglyph of a busy photograph clamps at random, and a
// mispredicted branch per channel would cost more than the rest of the pixel.
inline std::uint32_t to_srgb(const SrgbTables& t, double x) {
    x = std::min(std::max(0.0, x), 1.0);  // std::max(0.0, NaN) is 0, which no finite weights give anyway
    const std::uint32_t k = t.bin_code[static_cast<int>(x * kBins)];
    return k + static_cast<std::uint32_t>(x >= t.threshold[k + 1]);
}

// ---------------------------------------------------------------------------
// Rows of the frame: one eye's picture, moved, white where it does not reach.

class FrameRows {
public:
    FrameRows(const PixelRows& picture, int frame_width, int dx, int dy) : src_(picture), dx_(dx), dy_(dy) {
        // Frame columns x whose picture column x - dx exists: [begin_, end_).
        // 64-bit so that shifts far beyond the picture cannot overflow.
        const long long begin = std::clamp<long long>(dx, 0, frame_width);
        const long long end = std::clamp<long long>(static_cast<long long>(dx) + picture.width, 0, frame_width);
        begin_ = static_cast<int>(begin);
        end_ = static_cast<int>(std::max(begin, end));
        if (picture.empty()) begin_ = end_ = 0;
        const auto n = static_cast<std::size_t>(frame_width);
        white_.assign(n, kWhiteWord);
        buffer_.assign(n, kWhiteWord);
        // A picture of words that covers the whole frame row is read where it is.
        in_place_ = picture.order == PixelOrder::Words && begin_ == 0 && end_ == frame_width;
    }

    // The W words of frame row y (0x..BBGGRR; the top byte is not defined),
    // valid until the next call.
    const std::uint32_t* row(int y) {
        const long long sy = static_cast<long long>(y) - dy_;
        if (sy < 0 || sy >= src_.height || begin_ == end_) return white_.data();
        const std::uint8_t* s = src_.row(static_cast<int>(sy));
        if (in_place_) return reinterpret_cast<const std::uint32_t*>(s) - dx_;
        std::uint32_t* d = buffer_.data();
        const std::size_t first = static_cast<std::size_t>(begin_ - dx_);  // the picture's column at begin_
        words_of_row(s + bytes_per_pixel(src_.order) * first, src_.order, end_ - begin_, d + begin_);
        return d;
    }

private:
    PixelRows src_;
    int dx_, dy_;
    int begin_ = 0, end_ = 0;
    bool in_place_ = false;
    std::vector<std::uint32_t> white_, buffer_;
};

// ---------------------------------------------------------------------------
// Method kernels: one output row from the rows of the picture seen through the
// first filter (a) and through the second (b).

struct Luminance {
    // Thousandths of each channel's share, the rounding half folded into red's.
    std::uint32_t r[256], g[256], b[256];
    Luminance() {
        for (std::uint32_t v = 0; v < 256; ++v) {
            r[v] = 299 * v + 500;
            g[v] = 587 * v;
            b[v] = 114 * v;
        }
    }
    std::uint32_t grey_of(std::uint32_t p) const {
        return grey((r[p & 0xFF] + g[(p >> 8) & 0xFF] + b[(p >> 16) & 0xFF]) / 1000);
    }
};

void colour_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, std::uint32_t ma,
                std::uint32_t mb) {
    for (int x = 0; x < n; ++x) out[x] = Raster::kOpaque | (a[x] & ma) | (b[x] & mb);
}

void grey_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, std::uint32_t ma,
              std::uint32_t mb, bool grey_a, bool grey_b) {
    static const Luminance lum;
    for (int x = 0; x < n; ++x) {
        const std::uint32_t va = grey_a ? lum.grey_of(a[x]) : a[x];
        const std::uint32_t vb = grey_b ? lum.grey_of(b[x]) : b[x];
        out[x] = Raster::kOpaque | (va & ma) | (vb & mb);
    }
}

// Dubois: each output channel is the sum of six products weight * linear(value);
// the products are tabled per input channel and value, the three output channels
// side by side (and a fourth lane unused), so that a pixel costs six look-ups of
// four lanes and five lane-wise additions, added in the order the matrix product
// reads: (first picture's r + g + b) + (second picture's r + g + b).
using Lanes = double __attribute__((vector_size(32)));

struct DuboisTables {
    Lanes w[6][256];  // input (first picture's r g b, second's r g b), value -> output r g b, 0
    explicit DuboisTables(const GlassesType& g) {
        const SrgbTables& s = srgb_tables();
        for (int i = 0; i < 3; ++i)
            for (int v = 0; v < 256; ++v)
                for (int c = 0; c < 3; ++c) {
                    w[i][v][c] = g.dubois_first[c][i] * s.to_linear[v];
                    w[3 + i][v][c] = g.dubois_second[c][i] * s.to_linear[v];
                }
    }
};

using LaneBins = std::int32_t __attribute__((vector_size(16)));

// to_srgb on the three lanes of a Dubois sum. Each lane is at most the sum of one
// row's absolute weights (below 2 for every glasses) from 0, so x * kBins is an
// integer's worth. The clamp to 0..1 moves into the bins: a sum below 0 lands in bin 0, whose code
// 0 stays 0 since every threshold is above 0; a sum above 1 in bin kBins, whose
// code 255 never steps further. So the code is to_srgb's for every such sum, and
// the only selects are two integer ones that compile to conditional moves (clamps
// of doubles compile to branches, and a busy photograph clamps at random).
inline std::uint32_t to_srgb_lanes(const SrgbTables& t, const Lanes& x) {
    const Lanes bins{kBins, kBins, kBins, kBins};
    const LaneBins bin = __builtin_convertvector(x * bins, LaneBins);
    std::uint32_t word = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint32_t k = t.bin_code[std::clamp(bin[c], 0, kBins)];
        word |= (k + static_cast<std::uint32_t>(x[c] >= t.threshold[k + 1])) << (8 * c);
    }
    return word;
}

void dubois_row_portable(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n,
                         const DuboisTables& d) {
    const SrgbTables& s = srgb_tables();
    for (int x = 0; x < n; ++x) {
        const std::uint32_t p = a[x], q = b[x];
        const Lanes first = d.w[0][p & 0xFF] + d.w[1][(p >> 8) & 0xFF] + d.w[2][(p >> 16) & 0xFF];
        const Lanes second = d.w[3][q & 0xFF] + d.w[4][(q >> 8) & 0xFF] + d.w[5][(q >> 16) & 0xFF];
        out[x] = Raster::kOpaque | to_srgb_lanes(s, first + second);
    }
}

std::atomic<bool> vector_kernels_allowed{true};

#if defined(__x86_64__) && defined(__GNUC__)
#define DEROVAR_HAS_AVX2_KERNEL 1

// to_srgb_lanes on four values of one output channel at once, by gathers.
__attribute__((target("avx2"))) inline __m128i to_srgb_avx2(const SrgbTables& t, __m256d x) {
    const __m128i bin =
        _mm_min_epi32(_mm_max_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(x, _mm256_set1_pd(kBins))), _mm_setzero_si128()),
                      _mm_set1_epi32(kBins));
    // Each lane's code and the next bin's, from one gather of four bytes (the
    // masked form, with every lane on, starts from zeros rather than from an
    // undefined register, which the compiler would warn of).
    const __m128i codes = _mm_mask_i32gather_epi32(_mm_setzero_si128(), reinterpret_cast<const int*>(t.bin_code), bin,
                                                   _mm_set1_epi32(-1), 1);
    const __m128i k = _mm_and_si128(codes, _mm_set1_epi32(0xFF));
    // Most bins hold no threshold: their code is the value's.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(k, _mm_and_si128(_mm_srli_epi32(codes, 8), _mm_set1_epi32(0xFF)))) == 0xFFFF)
        return k;
    const __m256d threshold = _mm256_mask_i32gather_pd(_mm256_setzero_pd(), t.threshold + 1, k,
                                                       _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    const __m256d above = _mm256_cmp_pd(x, threshold, _CMP_GE_OQ);
    // Each 64-bit lane of the comparison is all ones or zeros: its low halves, as
    // 32-bit -1 or 0, step the codes.
    const __m256i halves =
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(above), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    return _mm_sub_epi32(k, _mm256_castsi256_si128(halves));
}

// The portable kernel four pixels at a time: the same sums (loads of four lanes,
// added in the same order), turned from four pixels' r g b lanes into one vector
// per output channel, each encoded with gathers from the same tables.
__attribute__((target("avx2"))) void dubois_row_avx2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                                                     int n, const DuboisTables& d) {
    const SrgbTables& s = srgb_tables();
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        __m256d sum[4];
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t p = a[x + i], q = b[x + i];
            const __m256d first =
                _mm256_add_pd(_mm256_add_pd(d.w[0][p & 0xFF], d.w[1][(p >> 8) & 0xFF]), d.w[2][(p >> 16) & 0xFF]);
            const __m256d second =
                _mm256_add_pd(_mm256_add_pd(d.w[3][q & 0xFF], d.w[4][(q >> 8) & 0xFF]), d.w[5][(q >> 16) & 0xFF]);
            sum[i] = _mm256_add_pd(first, second);
        }
        const __m256d rb01 = _mm256_unpacklo_pd(sum[0], sum[1]);  // r0 r1 b0 b1
        const __m256d g01 = _mm256_unpackhi_pd(sum[0], sum[1]);   // g0 g1 .. ..
        const __m256d rb23 = _mm256_unpacklo_pd(sum[2], sum[3]);
        const __m256d g23 = _mm256_unpackhi_pd(sum[2], sum[3]);
        const __m128i r = to_srgb_avx2(s, _mm256_permute2f128_pd(rb01, rb23, 0x20));
        const __m128i g = to_srgb_avx2(s, _mm256_permute2f128_pd(g01, g23, 0x20));
        const __m128i bl = to_srgb_avx2(s, _mm256_permute2f128_pd(rb01, rb23, 0x31));
        const __m128i words =
            _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                         _mm_or_si128(_mm_slli_epi32(bl, 16), _mm_set1_epi32(static_cast<int>(Raster::kOpaque))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
    }
    dubois_row_portable(a + x, b + x, out + x, n - x, d);
}
#endif

void dubois_row(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, int n, const DuboisTables& d) {
#ifdef DEROVAR_HAS_AVX2_KERNEL
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (avx2 && vector_kernels_allowed.load(std::memory_order_relaxed)) return dubois_row_avx2(a, b, out, n, d);
#endif
    dubois_row_portable(a, b, out, n, d);
}

bool single_channel(std::uint32_t mask) { return __builtin_popcount(mask) == 8; }

// ---------------------------------------------------------------------------
// Layouts.

void copy_row(const std::uint32_t* s, std::uint32_t* d, int n) {
    for (int x = 0; x < n; ++x) d[x] = Raster::kOpaque | s[x];
}

// Pairs of columns into one, each channel the mean rounded half up:
// (a | b) - ((a ^ b) >> 1) per byte is ceil((a + b) / 2).
void squeeze_row(const std::uint32_t* s, std::uint32_t* d, int n) {
    const int pairs = n / 2;
    for (int j = 0; j < pairs; ++j) {
        const std::uint32_t a = s[2 * j] & kColourMask, b = s[2 * j + 1] & kColourMask;
        d[j] = Raster::kOpaque | ((a | b) - (((a ^ b) & 0xFEFEFEu) >> 1));
    }
    if (n % 2 != 0) d[pairs] = Raster::kOpaque | s[n - 1];
}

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

// The colour anaglyph of two 24-bit pictures into a 24-bit BMP, byte for byte: each
// byte of the output is the byte of the same channel of the picture whose filter
// passes that channel, or white where the moved picture does not reach. One
// picture gives two channels and the other one, so a row is the two-channel
// picture's bytes copied whole, then every third byte set from the other; no
// words in between.
bool colour_bmp24_bytes(const PixelRows& left, const PixelRows& right, const Composition& c, std::uint8_t* pixels,
                        std::size_t stride) {
    if (c.layout != Layout::Anaglyph || c.method != Method::Colour || left.order != PixelOrder::Bgr24 ||
        right.order != PixelOrder::Bgr24)
        return false;
    const GlassesType& g = c.glasses.table();
    const bool left_first = c.glasses.first_eye() == Eye::Left;
    const std::uint32_t left_mask = left_first ? g.first : g.second;
    // The channel of a one-channel mask as a byte of B G R; 0x0000FF is red.
    auto byte_of = [](std::uint32_t mask) { return mask == 0x0000FF ? 2 : mask == 0x00FF00 ? 1 : 0; };
    const bool left_single = __builtin_popcount(left_mask) == 8;
    if (!left_single && __builtin_popcount(left_mask) != 16) return false;
    const int w = std::max(right.width, 0), h = std::max(right.height, 0);
    // Frame column ranges each picture reaches, and its row for a frame row: the
    // left picture sits at (0, 0), the right one moved by (dx, dy).
    struct Source {
        const PixelRows* rows;
        long long dx, dy;
        int begin, end;
    };
    auto source = [&](const PixelRows& p, long long dx, long long dy) {
        const long long b = std::clamp<long long>(dx, 0, w);
        const long long e = std::clamp<long long>(dx + std::max(p.width, 0), 0, w);
        return Source{&p, dx, dy, static_cast<int>(b), static_cast<int>(std::max(b, e))};
    };
    const Source l = source(left, 0, 0), r = source(right, c.dx, c.dy);
    const Source& two = left_single ? r : l;
    const Source& one = left_single ? l : r;
    const int k = byte_of(left_single ? left_mask : (kColourMask & ~left_mask));
    auto row_of = [](const Source& s, int y) -> const std::uint8_t* {
        const long long sy = y - s.dy;
        if (sy < 0 || sy >= s.rows->height || s.begin == s.end) return nullptr;
        return s.rows->row(static_cast<int>(sy)) + 3 * (s.begin - s.dx);
    };
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = pixels + static_cast<std::size_t>(h - 1 - y) * stride;
        const std::uint8_t* t = row_of(two, y);
        if (t != nullptr) {
            std::memset(d, 0xFF, 3 * static_cast<std::size_t>(two.begin));
            std::memcpy(d + 3 * two.begin, t, 3 * static_cast<std::size_t>(two.end - two.begin));
            std::memset(d + 3 * two.end, 0xFF, 3 * static_cast<std::size_t>(w - two.end));
        } else {
            std::memset(d, 0xFF, 3 * static_cast<std::size_t>(w));
        }
        const std::uint8_t* o = row_of(one, y);
        const int ob = o != nullptr ? one.begin : w, oe = o != nullptr ? one.end : w;
        for (int x = 0; x < ob; ++x) d[3 * x + k] = 0xFF;
        for (int x = ob; x < oe; ++x) d[3 * x + k] = o[3 * (x - ob) + k];
        for (int x = oe; x < w; ++x) d[3 * x + k] = 0xFF;
        std::memset(d + 3 * static_cast<std::size_t>(w), 0, stride - 3 * static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace

void allow_vector_kernels(bool allowed) { vector_kernels_allowed.store(allowed); }

double srgb_to_linear(std::uint8_t v) { return srgb_tables().to_linear[v]; }

std::uint8_t linear_to_srgb(double x) { return static_cast<std::uint8_t>(to_srgb(srgb_tables(), x)); }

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
