#include "core/files/jpeg_file.h"

#include "core/base/errors.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h uses FILE without including it
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h: the codes of the library's messages.
#include <jerror.h>

namespace derovar {

namespace {

// Where a decoding stands, which decides what a warning of the library means.
enum class Stage {
    Headers,  // the headers, and for a file of several scans all of its scans
    Rows,     // the rows of a file of one scan, decoded as they are asked for
    Finish,   // every row is out; what follows the last scan
};

// The library's error manager and how to leave it. The library is C: an error
// cannot throw through it, so its handler jumps back to the guarded() call that
// is running, and nothing between the two holds anything with a destructor.
struct Failure {
    jpeg_error_mgr mgr{};  // first, so the library's pointer to it points to this
    std::jmp_buf back{};
    Stage stage = Stage::Headers;
    bool reached_end = false;  // the data ran out and the library made up an end
    char reason[JMSG_LENGTH_MAX]{};
};

Failure& failure_of(j_common_ptr c) { return *reinterpret_cast<Failure*>(c->err); }

[[noreturn]] void fail(j_common_ptr c) {
    Failure& f = failure_of(c);
    // Data missing at the end shows as a scan that stops early; say why it stopped.
    if (f.reached_end && c->err->msg_code == JWRN_HIT_MARKER) c->err->msg_code = JWRN_JPEG_EOF;
    c->err->format_message(c, f.reason);
    std::longjmp(f.back, 1);
}

// The library's warnings. Those that mean picture data is missing or damaged
// refuse the file; those about headers pass. The end of the data is a fault
// while headers and scans are read; while rows are decoded the library reads
// ahead of what it needs, so it notes the end of a complete file that lacks its
// end-of-image marker too, and data that is really missing shows there as a scan
// that stops early (JWRN_HIT_MARKER). Once every row is out nothing can spoil it.
void on_message(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace output
    Failure& f = failure_of(c);
    if (f.stage == Stage::Finish) return;
    switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
        f.reached_end = true;
        if (f.stage == Stage::Headers) fail(c);
        return;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION: fail(c);
    default: return;
    }
}

void no_output(j_common_ptr) {}

void install(Failure& f) {
    jpeg_std_error(&f.mgr);
    f.mgr.error_exit = fail;
    f.mgr.emit_message = on_message;
    f.mgr.output_message = no_output;
}

// Runs `step`, which calls the library and holds nothing with a destructor;
// false when the library failed in it, with the reason in `f`.
template <class Step>
bool guarded(Failure& f, Step&& step) {
    if (setjmp(f.back) != 0) return false;
    step();
    return true;
}

// "Premature end of JPEG file" as the second half of a sentence; "JPEG ..." stays.
std::string reason_text(const char* reason) {
    std::string text = reason;
    if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
        std::islower(static_cast<unsigned char>(text[1])))
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

[[noreturn]] void not_valid(const std::string& reason) { throw Error(std::string(kJpegNotValid) + ": " + reason); }

struct Decompressor {
    Failure f;
    jpeg_decompress_struct info{};
    bool created = false;
    Decompressor() {
        install(f);
        info.err = &f.mgr;
        if (!guarded(f, [&] { jpeg_create_decompress(&info); })) not_valid(reason_text(f.reason));
        created = true;
    }
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&info);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    template <class Step>
    void run(Stage stage, Step&& step) {
        f.stage = stage;
        if (!guarded(f, step)) not_valid(reason_text(f.reason));
    }
};

struct Compressor {
    Failure f;
    jpeg_compress_struct info{};
    bool created = false;
    unsigned char* out = nullptr;  // the library's output buffer (malloc), ours to free
    unsigned long out_size = 0;
    Compressor() {
        install(f);
        info.err = &f.mgr;
        if (!guarded(f, [&] { jpeg_create_compress(&info); }))
            throw Error(std::string("JPEG writer failed: ") + reason_text(f.reason));
        created = true;
    }
    ~Compressor() {
        if (created) jpeg_destroy_compress(&info);
        std::free(out);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

J_COLOR_SPACE colour_space_of(PixelOrder order) {
    switch (order) {
    case PixelOrder::Words: return JCS_EXT_RGBX;  // bytes red, green, blue, unused
    case PixelOrder::Bgr24: return JCS_EXT_BGR;
    case PixelOrder::Bgrx32: return JCS_EXT_BGRX;
    }
    return JCS_EXT_RGBX;
}

}  // namespace

bool looks_like_jpeg(const std::uint8_t* data, std::size_t size) {
    return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

Raster decode_jpeg(const std::uint8_t* data, std::size_t size) {
    Decompressor d;
    jpeg_decompress_struct& info = d.info;
    d.run(Stage::Headers, [&] {
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
    });
    const long long width = info.image_width, height = info.image_height;
    if (picture_too_large(width, height)) throw Error(errors::picture_too_large(width, height));
    // Every block of 8 x 8 samples of a component that its scans cover takes at least
    // one Huffman code of at least one bit (its DC value), and every file codes at
    // least one component whole: a file shorter than that component's blocks in bits
    // is cut short. Refused before the picture (and a progressive file's coefficients,
    // up to twice the picture) are allocated: a few bytes can announce 8000 x 8000.
    // Arithmetic coding has no such least size.
    if (!info.arith_code) {
        std::uint64_t fewest = UINT64_MAX;
        for (int c = 0; c < info.num_components; ++c)
            fewest = std::min<std::uint64_t>(
                fewest, std::uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks);
        if (info.num_components > 0 && std::uint64_t{size} * 8 < fewest) not_valid("premature end of JPEG file");
    }
    // Grey and colour files come out as the words of a Raster (red, green, blue,
    // then 0xFF); CMYK files as four bytes a pixel, converted below.
    bool cmyk = false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: info.out_color_space = JCS_EXT_RGBX; break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default: not_valid("its " + std::to_string(info.num_components) + " components are no colour space it can show");
    }
    // A progressive file's scans are all read here: a file that fails in them costs
    // no picture.
    d.run(Stage::Headers, [&] { jpeg_start_decompress(&info); });
    Raster out(static_cast<int>(width), static_cast<int>(height));
    std::vector<std::uint8_t> cmyk_row(cmyk ? 4 * static_cast<std::size_t>(width) : 0);
    d.run(Stage::Rows, [&] {
        while (info.output_scanline < info.output_height) {
            const int y = static_cast<int>(info.output_scanline);
            JSAMPROW row = cmyk ? cmyk_row.data() : reinterpret_cast<JSAMPROW>(out.row(y));
            jpeg_read_scanlines(&info, &row, 1);
            if (!cmyk) continue;
            // Adobe's CMYK files store each ink inverted (255 is none), so a
            // channel is ink * K / 255, as Qt's reader makes it.
            std::uint32_t* pixel = out.row(y);
            const std::uint8_t* s = cmyk_row.data();
            for (long long x = 0; x < width; ++x, s += 4) {
                const std::uint32_t k = s[3];
                pixel[x] = Raster::kOpaque | (k * s[0] / 255) | (k * s[1] / 255) << 8 | (k * s[2] / 255) << 16;
            }
        }
    });
    d.run(Stage::Finish, [&] { jpeg_finish_decompress(&info); });
    return out;
}

Bytes encode_jpeg(const PixelRows& picture, int quality) {
    if (picture.empty()) throw Error(errors::picture_empty(picture.width, picture.height));
    Compressor c;
    jpeg_compress_struct& info = c.info;
    const bool ok = guarded(c.f, [&] {
        jpeg_mem_dest(&info, &c.out, &c.out_size);
        info.image_width = static_cast<JDIMENSION>(picture.width);
        info.image_height = static_cast<JDIMENSION>(picture.height);
        info.input_components = static_cast<int>(bytes_per_pixel(picture.order));
        info.in_color_space = colour_space_of(picture.order);
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        // The defaults halve the colour components both ways (4:2:0).
        for (int i = 0; i < info.num_components; ++i)
            info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
        info.density_unit = 1;  // dots per inch
        info.X_density = info.Y_density = 96;
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    });
    if (!ok) throw Error(std::string("JPEG writer failed: ") + reason_text(c.f.reason));
    return Bytes(c.out, c.out + c.out_size);
}

}  // namespace derovar
