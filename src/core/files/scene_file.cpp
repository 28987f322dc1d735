#include "core/files/scene_file.h"

#include "core/base/errors.h"
#include "core/base/little_endian.h"
#include "core/base/safe_file.h"

#include <bit>
#include <cstring>

namespace derovar {

void encode_object(const r_object& o, std::uint8_t* out) {
    le::put64(out, std::bit_cast<std::uint64_t>(o.time));
    const std::int16_t fields[10] = {o.kind, o.x1, o.x2, o.x3, o.y1, o.y2, o.y3, o.z1, o.z2, o.z3};
    // Field i lands at byte 8 + 2 * i: kind at 8, x1 at 10, z3 at 26, so the padding follows at
    // 28.
    for (int i = 0; i < 10; ++i) le::put16(out + 8 + 2 * i, static_cast<std::uint16_t>(fields[i]));
    std::memcpy(out + 28, o.padding.data(), 4);
}

r_object decode_object(const std::uint8_t* in) {
    r_object o;
    o.time = std::bit_cast<double>(le::get64(in));
    std::int16_t* fields[10] = {&o.kind, &o.x1, &o.x2, &o.x3, &o.y1, &o.y2, &o.y3, &o.z1, &o.z2, &o.z3};
    for (int i = 0; i < 10; ++i) *fields[i] = static_cast<std::int16_t>(le::get16(in + 8 + 2 * i));
    std::memcpy(o.padding.data(), in + 28, 4);
    return o;
}

void load_objects(a_pole_s& objects, const std::string& path) {
    const Bytes bytes = read_file(path);
    if (bytes.empty()) return;
    const std::size_t complete = bytes.size() / kObjectRecordSize;
    objects.resize(complete);
    for (std::size_t i = 0; i < complete; ++i) objects[i] = decode_object(bytes.data() + i * kObjectRecordSize);
    // Thrown after the list is filled: 70 bytes give two records before the error, and a file of 1
    // to 31 bytes empties the list.
    if (bytes.size() % kObjectRecordSize != 0) throw Error(errors::read_beyond_eof);
}

Bytes scene_file_bytes(const a_pole_s& objects) {
    Bytes bytes(objects.size() * kObjectRecordSize);
    for (std::size_t i = 0; i < objects.size(); ++i) encode_object(objects[i], bytes.data() + i * kObjectRecordSize);
    return bytes;
}

void save_objects(const a_pole_s& objects, const std::string& path) {
    write_file_atomically(path, scene_file_bytes(objects));
}

}  // namespace derovar
