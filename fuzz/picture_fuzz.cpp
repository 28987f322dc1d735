// Picture files: any bytes through Qt's readers into our picture, whole and cut
// short. A picture that loads comes out the same every time, holds only 24-bit
// values in every word's low bytes, and survives a save and a load unchanged.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/files/picture_file.h"

namespace {

void check(const derovar::Bytes& bytes) {
    derovar::Raster first;
    try {
        first = derovar::decode_picture(bytes);
    } catch (const derovar::Error&) {
        return;
    }
    if (first.empty()) std::abort();
    for (const std::uint32_t w : first.words())
        if ((w & 0xFF000000u) != derovar::Raster::kOpaque) std::abort();
    // The same bytes give the same pixels: nothing is left undefined. Pictures of
    // tens of millions of pixels (a few hundred bytes of RLE can announce them) take
    // the same paths as small ones, so the repeated work is spent on small ones only:
    // a 52-million-pixel file decoded four times under the sanitizers took 28 s.
    const long long pixels = first.width() * static_cast<long long>(first.height());
    if (pixels <= 1 << 22 && !(derovar::decode_picture(bytes) == first)) std::abort();
    if (pixels <= 1 << 20) {
        if (!(derovar::decode_picture(derovar::encode_bmp24(first)) == first)) std::abort();
        // The PNG and TIFF writers keep every pixel too, and their files read back.
        for (const auto format : {derovar::PictureFormat::Png, derovar::PictureFormat::Tiff})
            if (!(derovar::decode_picture(derovar::encode_picture(first, format)) == first)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensure_gui_application();
    const derovar::Bytes whole(data, data + size);
    check(whole);
    // Cut short where the input's last byte says, as a share of its length.
    if (size > 1) {
        const std::size_t cut = (size - 1) * data[size - 1] / 256;
        check(derovar::Bytes(data, data + cut));
    }
    return 0;
}
