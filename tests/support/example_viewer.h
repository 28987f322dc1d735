#pragma once
// The standard example viewer of the tests and benchmarks: eyes 6 cm apart,
// 60 cm from a screen of 38 pixels per cm, looking at an anaglyph view of
// 345 x 283 pixels. It is the viewer of the demo data, and its numbers are easy
// to work through by hand, so expectations can be derived on paper.
// fuzz/make_render_seeds.py gives its seeds the same viewer.

#include "core/files/profile_file.h"
#include "core/stereo/geometry.h"

#include <cstdint>

namespace support::example {

inline constexpr std::int32_t kEyeDistance = 6;       // cm
inline constexpr std::uint32_t kScreenDistance = 60;  // cm
inline constexpr std::uint32_t kPpcm = 38;            // pixels per cm
inline constexpr std::int32_t kWidth = 345;           // anaglyph view, pixels
inline constexpr std::int32_t kHeight = 283;

// What follows from them (geometry_test checks these against make_geometry):
inline constexpr std::int32_t kViewDistance = 2280;   // D = 60 cm x 38
inline constexpr std::int32_t kEyeSeparation = 228;   // e = 6 cm x 38
inline constexpr std::int32_t kLeftViewColumn = 286;  // Trunc((e + W) / 2)
inline constexpr std::int32_t kRightViewColumn = 58;  // Trunc((W - e) / 2)
inline constexpr long double kEyeRow = 141.5L;        // H / 2

// What a test may change: pens under perspective, and the size of the view.
struct Overrides {
    long double persp_factor = 0;  // 0: not set
    bool perspective = false;
    std::int32_t width = kWidth;
    std::int32_t height = kHeight;
};

}  // namespace support::example

namespace support {

// The example viewer as the inputs of one render, e.g.
// example_viewer({.persp_factor = 1, .perspective = true}) or
// example_viewer({.width = w, .height = h}).
inline derovar::ViewerInputs example_viewer(const example::Overrides& o = {}) {
    derovar::ViewerInputs in;
    in.eye_distance = example::kEyeDistance;
    in.screen_distance = example::kScreenDistance;
    in.ppcm = example::kPpcm;
    in.persp_factor = o.persp_factor;
    in.perspective = o.perspective;
    in.width = o.width;
    in.height = o.height;
    return in;
}

// The example viewer's profile: eyes and screen distance set, no name, no
// vertical offset, no perspective factor. The screen's scale (kPpcm) is not part
// of a profile.
inline derovar::r_user example_profile() {
    derovar::r_user u;
    u.eye_distance = example::kEyeDistance;
    u.screen_distance = example::kScreenDistance;
    return u;
}

}  // namespace support
