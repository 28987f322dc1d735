// MPO files: any bytes through the MP index reader and the two pictures' decoder.
// The ranges it gives lie inside the file and start JPEG pictures; a pair that
// decodes holds two pictures of 24-bit values.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/files/pair_file.h"

namespace {

void check(const std::uint8_t* data, std::size_t size) {
    std::array<derovar::ByteRange, 2> ranges;
    try {
        ranges = derovar::mpo_pair_ranges(data, size);
    } catch (const derovar::Error&) {
        return;
    }
    for (const derovar::ByteRange& r : ranges)
        if (r.offset > size || r.size > size - r.offset || r.size < 2 || data[r.offset] != 0xFF ||
            data[r.offset + 1] != 0xD8)
            std::abort();
    derovar::StereoPair pair;
    try {
        pair = derovar::decode_mpo(data, size);
    } catch (const derovar::Error&) {
        return;
    }
    for (const derovar::Raster* p : {&pair.left, &pair.right}) {
        if (p->empty()) std::abort();
        for (const std::uint32_t w : p->words())
            if ((w & 0xFF000000u) != derovar::Raster::kOpaque) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensure_gui_application();
    check(data, size);
    // Cut short where the input's last byte says, as a share of its length.
    if (size > 1) check(data, (size - 1) * data[size - 1] / 256);
    return 0;
}
