#include "core/files/picture_file.h"

#include "core/base/errors.h"
#include "core/base/little_endian.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace derovar {

namespace {
// Pictures are refused beyond 2^26 pixels (256 MB as a Raster), as Qt refuses them.
constexpr long long kMaxPicturePixels = 1LL << 26;

// The bytes of a file being decoded, owned elsewhere (a Bytes or a mapping).
struct View {
    const std::uint8_t* p;
    std::size_t n;
    [[nodiscard]] std::size_t size() const { return n; }
    std::uint8_t operator[](std::size_t i) const { return p[i]; }
    // Little-endian header fields; the caller has checked that they lie inside.
    [[nodiscard]] std::uint32_t u32(std::size_t at) const { return le::get32(p + at); }
    [[nodiscard]] std::uint16_t u16(std::size_t at) const { return le::get16(p + at); }
};

// False for a BMP file whose uncompressed pixel rows reach past its end. Qt
// accepts such a file and leaves the missing rows undefined. Headers that cannot
// be sized here (compressed data, odd header sizes) are left to Qt's checks.
bool uncompressed_rows_complete(View b) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return true;
    const std::uint64_t offset = b.u32(10);
    const std::uint32_t header = b.u32(14);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (header == 12) {
        width = b.u16(18);
        height = b.u16(20);
        bits = b.u16(24);
    } else if (header >= 40 && b.size() >= 34) {
        width = static_cast<std::int32_t>(b.u32(18));
        height = static_cast<std::int32_t>(b.u32(22));
        bits = b.u16(28);
        compression = b.u32(30);
    } else {
        return true;
    }
    // 0 no compression, 3 and 6 bit fields: rows are stored plainly.
    if (compression != 0 && compression != 3 && compression != 6) return true;
    if (width <= 0 || bits == 0) return true;
    if (height < 0) height = -height;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    return offset + stride * static_cast<std::uint64_t>(height) <= b.size();
}
// Qt widens an n-bit channel of a 16-bit BMP by shifting it left (31 of 5 bits
// becomes 248), so the whitest colour of such a file would not be white. The
// channel is widened here by scaling instead, raw * 255 / (2^n - 1) rounded, as
// the format intends. Returns false when the file is no 16-bit BMP.
bool widen_16bit_channels(View b, Raster& picture) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t header = b.u32(14);
    if (header < 40 || b.u16(28) != 16) return false;
    const std::uint32_t compression = b.u32(30);
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // red, green, blue
    if (compression == 3 || compression == 6) {
        if (b.size() < 66) return false;
        for (int i = 0; i < 3; ++i) masks[i] = b.u32(54 + 4 * static_cast<std::size_t>(i));
    } else if (compression != 0) {
        return false;
    }
    std::uint8_t lut[3][256];
    for (int c = 0; c < 3; ++c) {
        const int n = __builtin_popcount(masks[c]);
        for (int v = 0; v < 256; ++v) {
            if (n < 1 || n >= 8) {
                lut[c][v] = static_cast<std::uint8_t>(v);
                continue;
            }
            const int raw = v >> (8 - n);
            const int max = (1 << n) - 1;
            lut[c][v] = static_cast<std::uint8_t>((raw * 255 + max / 2) / max);
        }
    }
    for (std::uint32_t& w : picture.words()) {
        const std::uint32_t r = lut[0][w & 0xFF], g = lut[1][(w >> 8) & 0xFF], bl = lut[2][(w >> 16) & 0xFF];
        w = Raster::kOpaque | r | g << 8 | bl << 16;
    }
    return true;
}
// The common plain file, 24 or 32 bits per pixel without compression, decoded
// straight from its bytes; the same pixels as Qt's reader gives, without its
// intermediate pictures. Returns false for every other file, which Qt then reads.
bool decode_plain_rgb(View b, Raster& out) {
    const std::optional<PixelRows> rows = plain_bmp_rows(b.p, b.n);
    if (!rows) return false;
    out.reset(rows->width, rows->height);
    for (int y = 0; y < out.height(); ++y) {
        const std::uint8_t* s = rows->row(y);
        const std::size_t step = bytes_per_pixel(rows->order);
        std::uint32_t* d = out.row(y);
        for (int x = 0; x < out.width(); ++x, s += step)
            d[x] =
                Raster::kOpaque | s[2] | static_cast<std::uint32_t>(s[1]) << 8 | static_cast<std::uint32_t>(s[0]) << 16;
    }
    return true;
}

Raster decode_view(View bytes) {
    Raster plain;
    if (decode_plain_rgb(bytes, plain)) return plain;
    if (bytes.size() == 0 || !uncompressed_rows_complete(bytes)) throw Error(errors::bitmap_not_valid);
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.p), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt decodes into a picture of the announced size and format when it is given
    // one, and an RLE stream that stops early or skips pixels leaves the rest of
    // the picture as it was: cleared here, so those pixels are palette entry 0.
    QImage image;
    // A top-down file announces a negative height; the picture is as high as its
    // absolute value, and without it Qt would make (and leave undefined) its own.
    QSize size = reader.size();
    if (size.height() < 0) size.setHeight(-size.height());
    // A few bytes of RLE can announce a quarter of a billion pixels, which Qt would
    // allocate and our 4-byte pixels would quadruple. Pictures are refused beyond
    // 2^26 pixels (256 MB as a Raster), the bound the plain path keeps too.
    if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels)
        throw Error(errors::bitmap_not_valid);
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && !size.isEmpty() && format != QImage::Format_Invalid &&
        static_cast<long long>(size.width()) * size.height() <= (1LL << 28)) {
        image = QImage(size, format);
        if (!image.isNull()) image.fill(0);
    }
    if (!reader.read(&image) || image.isNull()) throw Error(errors::bitmap_not_valid);
    if (static_cast<long long>(image.width()) * image.height() > kMaxPicturePixels)
        throw Error(errors::bitmap_not_valid);
    Raster picture = Raster::from_qimage(image);
    widen_16bit_channels(bytes, picture);
    return picture;
}

}  // namespace

std::optional<PixelRows> plain_bmp_rows(const std::uint8_t* data, std::size_t size) {
    const View b{data, size};
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::uint32_t header = b.u32(14);
    if (header != 40 && header != 52 && header != 56 && header != 108 && header != 124) return std::nullopt;
    const std::int64_t width = static_cast<std::int32_t>(b.u32(18));
    const std::int64_t signed_height = static_cast<std::int32_t>(b.u32(22));
    const std::uint32_t bits = b.u16(28);
    if (b.u16(26) != 1 || (bits != 24 && bits != 32) || b.u32(30) != 0) return std::nullopt;
    const std::int64_t height = signed_height < 0 ? -signed_height : signed_height;
    // Qt refuses pictures over 256 MB; those go to it and are refused there.
    if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) return std::nullopt;
    const std::uint64_t offset = b.u32(10);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (offset < 14 + header || offset + stride * static_cast<std::uint64_t>(height) > b.size()) return std::nullopt;
    PixelRows rows;
    rows.order = bits == 24 ? PixelOrder::Bgr24 : PixelOrder::Bgrx32;
    rows.width = static_cast<int>(width);
    rows.height = static_cast<int>(height);
    const auto signed_stride = static_cast<std::ptrdiff_t>(stride);
    // A positive height stores the bottom row first.
    rows.top = data + offset + (signed_height < 0 ? 0 : static_cast<std::uint64_t>(height - 1) * stride);
    rows.stride = signed_height < 0 ? signed_stride : -signed_stride;
    return rows;
}

Raster decode_picture(const Bytes& bytes) { return decode_view({bytes.data(), bytes.size()}); }

Raster decode_picture(const std::uint8_t* data, std::size_t size) { return decode_view({data, size}); }

PictureInput::PictureInput(Raster picture) : decoded_(std::move(picture)), rows_(rows_of(decoded_)) {}

PictureInput open_picture(const std::string& path) {
    PictureInput in;
    in.file_ = map_file(path);
    if (const auto rows = plain_bmp_rows(in.file_.data(), in.file_.size())) {
        in.rows_ = *rows;
        return in;
    }
    PictureInput decoded(decode_picture(in.file_.data(), in.file_.size()));
    return decoded;
}

Raster read_picture(const std::string& path) {
    Bytes bytes;
    try {
        bytes = read_file(path);
    } catch (const Error&) {
        throw Error(errors::cannot_open_file(path));
    }
    return decode_picture(bytes);
}

std::size_t bmp24_file_size(int width, int height) {
    return kBmp24Headers + bmp24_stride(width) * static_cast<std::size_t>(std::max(height, 0));
}

void put_bmp24_headers(std::uint8_t* out, int width, int height) {
    const std::size_t pixels = bmp24_stride(width) * static_cast<std::size_t>(std::max(height, 0));
    std::fill(out, out + kBmp24Headers, std::uint8_t{0});
    out[0] = 'B';
    out[1] = 'M';
    le::put32(&out[2], static_cast<std::uint32_t>(kBmp24Headers + pixels));
    le::put32(&out[10], kBmp24Headers);
    le::put32(&out[14], 40);
    le::put32(&out[18], static_cast<std::uint32_t>(width));
    le::put32(&out[22], static_cast<std::uint32_t>(height));  // positive height: bottom row first
    le::put16(&out[26], 1);                                   // planes
    le::put16(&out[28], 24);                                  // bits per pixel
    le::put32(&out[30], 0);                                   // no compression
    le::put32(&out[34], static_cast<std::uint32_t>(pixels));
    le::put32(&out[38], 3780);  // 96 pixels per inch, in pixels per metre
    le::put32(&out[42], 3780);
}

Bytes encode_bmp24(const Raster& picture) {
    const std::size_t w = static_cast<std::size_t>(picture.width());
    const std::size_t h = static_cast<std::size_t>(picture.height());
    const std::size_t stride = bmp24_stride(picture.width());
    Bytes out(bmp24_file_size(picture.width(), picture.height()), 0);
    put_bmp24_headers(out.data(), picture.width(), picture.height());
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint32_t* s = picture.row(static_cast<int>(y));
        std::uint8_t* d = out.data() + kBmp24Headers + (h - 1 - y) * stride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t v = s[x];  // 0x..BBGGRR: BMP stores blue, green, red
            d[3 * x] = static_cast<std::uint8_t>(v >> 16);
            d[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            d[3 * x + 2] = static_cast<std::uint8_t>(v);
        }
    }
    return out;
}

void write_bmp(const std::string& path, const Raster& picture) {
    const Bytes bytes = encode_bmp24(picture);
    try {
        write_file_atomically(path, bytes);
    } catch (const Error&) {
        throw Error(errors::cannot_create_file(path));
    }
}

PictureFormat picture_format_for(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const PictureFormatInfo& f : kPictureFormats)
        for (const std::string_view e : f.extensions)
            if (!e.empty() && ext == e) return f.format;
    return PictureFormat::Bmp;
}

bool can_write(PictureFormat format) {
    if (format == PictureFormat::Bmp) return true;
    const QByteArray name(picture_format_info(format).qt_name.data(),
                          static_cast<qsizetype>(picture_format_info(format).qt_name.size()));
    return QImageWriter::supportedImageFormats().contains(name);
}

Bytes encode_picture(const Raster& picture, PictureFormat format) {
    if (format == PictureFormat::Bmp) return encode_bmp24(picture);
    const PictureFormatInfo& info = picture_format_info(format);
    if (!can_write(format)) throw Error("no " + std::string(info.title) + " writer is installed");
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray(info.qt_name.data(), static_cast<qsizetype>(info.qt_name.size())));
    if (info.quality > 0) writer.setQuality(info.quality);
    // A picture without alpha: three 8-bit channels, as the BMP holds them.
    if (picture.empty()) throw Error(std::string(info.title) + " cannot hold an empty picture");
    if (!writer.write(picture.image_view().convertToFormat(QImage::Format_RGB888)))
        throw Error(std::string(info.title) + " writer failed: " + writer.errorString().toStdString());
    return Bytes(data.begin(), data.end());
}

void write_picture(const std::string& path, const Raster& picture) {
    try {
        write_file_atomically(path, encode_picture(picture, picture_format_for(path)));
    } catch (const Error&) {
        throw Error(errors::cannot_create_file(path));
    }
}

}  // namespace derovar
