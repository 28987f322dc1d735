#include "core/files/pfm_file.h"

#include "core/base/errors.h"

#include <bit>

namespace derovar {

Bytes encode_pfm(const FloatPicture& picture) {
    const std::string header =
        "Pf\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n-1.0\n";
    Bytes out(header.begin(), header.end());
    out.reserve(out.size() + picture.values.size() * 4);
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x) {
            float v = picture.at(x, y);
            if (std::isnan(v)) v = kUnknownDisparity;
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    return out;
}

void write_pfm(const std::string& path, const FloatPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0) throw Error(errors::picture_empty(picture.width, picture.height));
    try {
        write_file_atomically(path, encode_pfm(picture));
    } catch (const Error& e) {
        throw Error(errors::cannot_create_file(path), e.what());
    }
}

}  // namespace derovar
