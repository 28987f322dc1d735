// sett.set: any text read as the screen scale, and a scale read back from the text
// the program writes for it.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/files/calibration.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile in;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::uint32_t from_text = 0;
    bool ok = true;
    try {
        from_text = derovar::read_ppcm_text(text);
    } catch (const derovar::Error&) {
        ok = false;
    }
    try {
        if (derovar::read_ppcm_file(in.write(data, size)) != from_text || !ok) std::abort();
    } catch (const derovar::Error&) {
        if (ok) std::abort();
    }
    if (ok) {
        if (from_text > 2147483647u) std::abort();
        if (derovar::read_ppcm_text(derovar::ppcm_text(from_text)) != from_text) std::abort();
    }
    return 0;
}
