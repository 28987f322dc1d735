#include "core/files/scene_file.h"

#include "core/base/errors.h"
#include "core/base/safe_file.h"

#include <bit>
#include <cstring>

namespace derovar {

namespace {
void put16(std::uint8_t* p, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}
std::int16_t get16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
}  // namespace

void encode_object(const r_object& o, std::uint8_t* out) {
    const auto bits = std::bit_cast<std::uint64_t>(o.time);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    const std::int16_t fields[10] = {o.kind, o.x1, o.x2, o.x3, o.y1, o.y2, o.y3, o.z1, o.z2, o.z3};
    for (int i = 0; i < 10; ++i) put16(out + 8 + 2 * i, fields[i]);
    std::memcpy(out + 28, o.padding.data(), 4);
}

r_object decode_object(const std::uint8_t* in) {
    r_object o;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    o.time = std::bit_cast<double>(bits);
    std::int16_t* fields[10] = {&o.kind, &o.x1, &o.x2, &o.x3, &o.y1, &o.y2, &o.y3, &o.z1, &o.z2, &o.z3};
    for (int i = 0; i < 10; ++i) *fields[i] = get16(in + 8 + 2 * i);
    std::memcpy(o.padding.data(), in + 28, 4);
    return o;
}

void load_objects(a_pole_s& objects, const std::string& path) {
    const Bytes bytes = read_file(path);
    if (bytes.empty()) return;
    const std::size_t complete = bytes.size() / kObjectRecordSize;
    objects.resize(complete);
    for (std::size_t i = 0; i < complete; ++i) objects[i] = decode_object(bytes.data() + i * kObjectRecordSize);
    if (bytes.size() % kObjectRecordSize != 0) throw Error(errors::read_beyond_eof);
}

void save_objects(const a_pole_s& objects, const std::string& path) {
    Bytes bytes(objects.size() * kObjectRecordSize);
    for (std::size_t i = 0; i < objects.size(); ++i) encode_object(objects[i], bytes.data() + i * kObjectRecordSize);
    write_file_atomically(path, bytes);
}

}  // namespace derovar
