// The whole render driven by fuzzed geometry and a fuzzed scene: viewer
// distances, ppcm, perspective factor and switch, view sizes up to 2000 x 2000,
// both drawing modes and both backgrounds, then up to 100 scene rows.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/files/scene_file.h"
#include "core/stereo/render.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kMaxRows = 100;
constexpr int kMaxSide = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ensure_gui_application();
    fuzz::Reader in(data, size);
    const auto flags = in.take<std::uint8_t>();
    derovar::RenderOptions options;
    options.depth_coded = (flags & 1) != 0;
    options.black_background = (flags & 2) != 0;
    options.viewer.perspective = (flags & 4) != 0;
    options.viewer.eye_distance = in.take<std::int32_t>();
    options.viewer.screen_distance = in.take<std::uint32_t>();
    options.viewer.vert_offset = in.take<std::int32_t>();
    options.viewer.persp_factor = in.take<double>();
    options.viewer.ppcm = in.take<std::uint32_t>();
    options.viewer.width = in.take<std::uint16_t>() % (kMaxSide + 1);
    options.viewer.height = in.take<std::uint16_t>() % (kMaxSide + 1);
    if ((flags & 8) != 0) {
        // The flat view's tab may differ in size from the anaglyph's.
        options.flat_width = in.take<std::uint16_t>() % (kMaxSide + 1);
        options.flat_height = in.take<std::uint16_t>() % (kMaxSide + 1);
    }

    derovar::a_pole_s objects;
    const std::size_t rows = std::min(in.rest_size() / derovar::kObjectRecordSize, kMaxRows);
    for (std::size_t i = 0; i < rows; ++i)
        objects.push_back(derovar::decode_object(in.rest() + i * derovar::kObjectRecordSize));

    derovar::RenderProgress progress;
    try {
        const derovar::RenderResult r = derovar::render_scene(objects, options, progress);
        const int w = options.viewer.width, h = options.viewer.height;
        for (const derovar::Raster* p : {&r.anaglyph, &r.depth_map, &r.left, &r.right})
            // A view without area gives an empty picture, whichever side is 0.
            if ((w == 0 || h == 0) ? !p->empty() : (p->width() != w || p->height() != h)) {
                std::fprintf(stderr, "picture %dx%d, view %dx%d\n", p->width(), p->height(), w, h);
                std::abort();
            }
    } catch (const derovar::Error&) {
        // A geometry that cannot be computed (an eye row or view distance beyond
        // the integers), or in plain drawing a figure that cannot be projected,
        // ends the render with the standard message: the caller shows it.
    }
    return 0;
}
