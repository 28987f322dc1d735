#pragma once
// One scene row and the scene file format (*.obj_i): a plain sequence of 32-byte
// little-endian records, no header, no count, no trailer.

#include "core/base/safe_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace derovar {

// What a row is, by its kind. Any kind other than the first three is a figure
// with three vertices; 3 is the filled triangle, and the others are drawn as nothing.
// The depth slices of the renderer use the same numbers (a named point's figure is
// its label).
inline constexpr std::int16_t kNamedPoint = 0;
inline constexpr std::int16_t kDot = 1;
inline constexpr std::int16_t kLine = 2;
inline constexpr std::int16_t kTriangle = 3;

struct r_object {
    double time = 0.0;  // OLE Automation date: days since 1899-12-30, fraction = time of day
    std::int16_t kind = 0;
    std::int16_t x1 = 0, x2 = 0, x3 = 0;
    std::int16_t y1 = 0, y2 = 0, y3 = 0;
    std::int16_t z1 = 0, z2 = 0, z3 = 0;
    // Never interpreted; kept so that a file read and written again is unchanged.
    std::array<std::uint8_t, 4> padding{};

    friend bool operator==(const r_object&, const r_object&) = default;
};

using a_pole_s = std::vector<r_object>;

inline constexpr std::size_t kObjectRecordSize = 32;

void encode_object(const r_object& o, std::uint8_t* out);  // writes 32 bytes
r_object decode_object(const std::uint8_t* in);            // reads 32 bytes

// Reads a scene file into `objects`. A file of n >= 1 complete records leaves
// exactly those records; an empty file leaves the list as it was. When the length
// is not a multiple of 32 the list takes the complete records, the incomplete
// tail is dropped, and Error("Read beyond end of file") is thrown.
void load_objects(a_pole_s& objects, const std::string& path);

// Writes `objects` to a scene file, replacing it only when the write succeeds.
void save_objects(const a_pole_s& objects, const std::string& path);
// The bytes save_objects writes.
Bytes scene_file_bytes(const a_pole_s& objects);

}  // namespace derovar
