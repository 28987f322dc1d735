#include "core/files/picture_file.h"

#include "core/base/errors.h"
#include "core/base/little_endian.h"
#include "core/files/jpeg_file.h"
#include "core/files/png_file.h"
#include "core/files/tiff_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <bit>
#include <cctype>
#include <filesystem>
#include <vector>

namespace derovar {

namespace {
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
void check_picture_size(long long width, long long height) {
    if (picture_too_large(width, height)) throw Error(errors::picture_too_large(width, height));
}

// One channel of a bit-field pixel: the bits under `mask` (right-aligned) scaled
// from 0..max to 0..255, rounded, whatever their number. Masks wider than 16 bits
// compute each value; narrower ones look it up.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)) {
        max_ = mask == 0 ? 0 : mask >> shift_;
        if (max_ != 0 && max_ < 65536) {
            table_.resize(max_ + 1);
            for (std::uint32_t v = 0; v <= max_; ++v) table_[v] = scale(v);
        }
    }
    [[nodiscard]] std::uint32_t operator()(std::uint32_t pixel) const {
        if (max_ == 0) return 0;
        // A mask with gaps can give raw values up to max_ only, as a contiguous one.
        const std::uint32_t raw = (pixel & mask_) >> shift_;
        return table_.empty() ? scale(raw) : table_[raw];
    }

private:
    [[nodiscard]] std::uint8_t scale(std::uint32_t raw) const {
        return static_cast<std::uint8_t>((std::uint64_t{raw} * 255 + max_ / 2) / max_);
    }
    std::uint32_t mask_;
    int shift_;
    std::uint32_t max_ = 0;
    std::vector<std::uint8_t> table_;
};

// 16- and 32-bit files whose channels are given by bit masks (compression 3 or 6,
// and 16-bit files without compression, whose masks are 5-5-5), decoded from their
// bytes. Qt widens a narrow channel by shifting it (31 of 5 bits becomes 248, so
// the whitest colour would not be white) and loses channels wider than 8 bits (an
// 11-bit channel comes out black); here each channel is scaled, raw * 255 / (2^n - 1)
// rounded, as the format intends. Pictures have no transparency: an alpha mask is
// passed over and the colour kept as it is, as Qt's pictures with transparency
// are taken in (Raster::from_qimage).
// Returns false for every other file, and for files whose rows are cut short,
// which the checks before Qt refuse.
bool decode_bitfields(View b, Raster& out) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t header = b.u32(14);
    if (header != 40 && header != 52 && header != 56 && header != 64 && header != 108 && header != 124) return false;
    const std::uint32_t bits = b.u16(28);
    const std::uint32_t compression = b.u32(30);
    if (b.u16(26) != 1 || (bits != 16 && bits != 32)) return false;
    if (!(compression == 3 || compression == 6 || (compression == 0 && bits == 16))) return false;
    // OS/2's 64-byte header begins as the 40-byte one but numbers its compressions
    // otherwise (3 is Huffman coding there): only its plain 16-bit pixels are 5-5-5.
    if (header == 64 && compression != 0) return false;
    // The masks follow the 40-byte header, or are its next fields in the longer ones:
    // red, green, blue, then alpha (unused here) with compression 6 and in the
    // headers of 56 bytes and more.
    std::uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};
    if (compression != 0) {
        const int count = compression == 6 || header >= 56 ? 4 : 3;
        const std::uint64_t mask_end = 14 + std::max<std::uint64_t>(header, 40 + 4 * static_cast<std::uint64_t>(count));
        if (b.size() < 54 + 4 * static_cast<std::size_t>(count) || b.u32(10) < mask_end) return false;
        for (int i = 0; i < count; ++i) masks[i] = b.u32(54 + 4 * static_cast<std::size_t>(i));
    }
    const std::int64_t width = static_cast<std::int32_t>(b.u32(18));
    const std::int64_t signed_height = static_cast<std::int32_t>(b.u32(22));
    const std::int64_t height = signed_height < 0 ? -signed_height : signed_height;
    if (width <= 0 || height <= 0) return false;
    check_picture_size(width, height);
    const std::uint64_t offset = b.u32(10);
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (offset < 14 + header || offset + stride * static_cast<std::uint64_t>(height) > b.size()) return false;

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    out.reset(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < out.height(); ++y) {
        const std::uint64_t stored =
            signed_height < 0 ? static_cast<std::uint64_t>(y) : static_cast<std::uint64_t>(height - 1 - y);
        const std::uint8_t* s = b.p + offset + stored * stride;
        std::uint32_t* d = out.row(y);
        for (int x = 0; x < out.width(); ++x, s += bits / 8) {
            const std::uint32_t v = bits == 16 ? le::get16(s) : le::get32(s);
            d[x] = Raster::kOpaque | red(v) | green(v) << 8 | blue(v) << 16;
        }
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
    for (int y = 0; y < out.height(); ++y) words_of_row(rows->row(y), rows->order, out.width(), out.row(y));
    return true;
}

Raster decode_view(View bytes, WorkProgress* progress) {
    // JPEG files go to a decoder of our own, which refuses the cut-short and
    // corrupt files that Qt's would fill with grey.
    if (looks_like_jpeg(bytes.p, bytes.n)) return decode_jpeg(bytes.p, bytes.n);
    // PNG files too, which Qt's reader decodes at a fraction of the disk's speed.
    if (looks_like_png(bytes.p, bytes.n)) return decode_png(bytes.p, bytes.n, progress);
    // Plain TIFF files are read straight from their strips; the rest go to Qt.
    if (looks_like_tiff(bytes.p, bytes.n))
        if (std::optional<Raster> plain = decode_plain_tiff(bytes.p, bytes.n)) return std::move(*plain);
    Raster plain;
    if (decode_plain_rgb(bytes, plain) || decode_bitfields(bytes, plain)) return plain;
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
    // allocate and our 4-byte pixels would quadruple: refused before reading.
    if (size.isValid()) check_picture_size(size.width(), size.height());
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && !size.isEmpty() && format != QImage::Format_Invalid &&
        static_cast<long long>(size.width()) * size.height() <= (1LL << 28)) {
        image = QImage(size, format);
        if (!image.isNull()) image.fill(0);
    }
    if (!reader.read(&image) || image.isNull()) throw Error(errors::bitmap_not_valid);
    check_picture_size(image.width(), image.height());
    return Raster::from_qimage(image);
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
    if (width <= 0 || height <= 0) return std::nullopt;
    check_picture_size(width, height);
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

Raster decode_picture(const Bytes& bytes, WorkProgress* progress) {
    return decode_view({bytes.data(), bytes.size()}, progress);
}

Raster decode_picture(const std::uint8_t* data, std::size_t size, WorkProgress* progress) {
    return decode_view({data, size}, progress);
}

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

Raster read_picture(const std::string& path, WorkProgress* progress) {
    Bytes bytes;
    try {
        bytes = read_file(path);
    } catch (const Error& e) {
        throw Error(errors::cannot_open_file(path), e.what());
    }
    return decode_picture(bytes, progress);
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
    // A BMP file of no pixels is one that no reader, ours included, accepts.
    if (picture.empty()) throw Error(errors::picture_empty(picture.width(), picture.height()));
    const std::size_t h = static_cast<std::size_t>(picture.height());
    const std::size_t stride = bmp24_stride(picture.width());
    Bytes out(bmp24_file_size(picture.width(), picture.height()), 0);
    put_bmp24_headers(out.data(), picture.width(), picture.height());
    for (std::size_t y = 0; y < h; ++y)  // BMP stores blue, green, red, the bottom row first
        bgr_of_words(picture.row(static_cast<int>(y)), picture.width(),
                     out.data() + kBmp24Headers + (h - 1 - y) * stride);
    return out;
}

void write_bmp(const std::string& path, const Raster& picture) {
    const Bytes bytes = encode_bmp24(picture);
    try {
        write_file_atomically(path, bytes);
    } catch (const Error& e) {
        throw Error(errors::cannot_create_file(path), e.what());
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
    if (format != PictureFormat::Webp) return true;
    const QByteArray name(picture_format_info(format).qt_name.data(),
                          static_cast<qsizetype>(picture_format_info(format).qt_name.size()));
    return QImageWriter::supportedImageFormats().contains(name);
}

Bytes encode_picture(const Raster& picture, PictureFormat format, WorkProgress* progress) {
    if (format == PictureFormat::Bmp) return encode_bmp24(picture);
    const PictureFormatInfo& info = picture_format_info(format);
    // Qt's JPEG writer halves the colour resolution (4:2:0) and cannot be told not to.
    if (format == PictureFormat::Jpeg) return encode_jpeg(rows_of(picture), info.quality);
    // Qt's PNG writer deflates on one core with zlib's lazy matching: seconds for
    // a camera's picture.
    if (format == PictureFormat::Png) return encode_png(rows_of(picture), progress);
    if (format == PictureFormat::Tiff) return encode_tiff(rows_of(picture));
    if (!can_write(format)) throw Error("no " + std::string(info.title) + " writer is installed");
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray(info.qt_name.data(), static_cast<qsizetype>(info.qt_name.size())));
    if (info.quality > 0) writer.setQuality(info.quality);
    if (picture.empty()) throw Error(errors::picture_empty(picture.width(), picture.height()));
    // A picture without alpha: three 8-bit channels, as the BMP holds them.
    if (!writer.write(picture.image_view().convertToFormat(QImage::Format_RGB888)))
        throw Error(std::string(info.title) + " writer failed: " + writer.errorString().toStdString());
    return Bytes(data.begin(), data.end());
}

void write_picture(const std::string& path, const Raster& picture, WorkProgress* progress) {
    // A picture of no pixels says so, in every format; any other failure, of an
    // encoder or of the write, is one to create that file.
    if (picture.empty()) throw Error(errors::picture_empty(picture.width(), picture.height()));
    try {
        write_file_atomically(path, encode_picture(picture, picture_format_for(path), progress));
    } catch (const Error& e) {
        throw Error(errors::cannot_create_file(path), e.what());
    }
}

}  // namespace derovar
