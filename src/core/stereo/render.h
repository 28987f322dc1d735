#pragma once
// One whole render of a scene: figures assembled from the rows, drawn into the
// left, right and flat pictures (depth-coded or plain), merged into the anaglyph
// and the depth map, and inverted for the black background. The window's
// "create picture" and `derovar-cli render` both call render_scene; the caller
// only supplies values and a RenderProgress.

#include "core/files/scene_file.h"
#include "core/raster/raster.h"
#include "core/stereo/figures.h"
#include "core/stereo/geometry.h"
#include "core/stereo/glasses.h"

#include <cstdint>

namespace derovar {

struct RenderOptions {
    // The current profile, ppcm, the anaglyph view's size (W x H) and the
    // perspective pen switch.
    ViewerInputs viewer;
    // Sizes of the left, right and flat views' pictures; negative means W x H.
    int left_width = -1, left_height = -1;
    int right_width = -1, right_height = -1;
    int flat_width = -1, flat_height = -1;
    bool depth_coded = true;        // "с накладками"
    bool black_background = false;  // "чёрный": the four pictures come back inverted
    // The glasses the anaglyph is for: they give the colour of ink seen by one eye only.
    WornGlasses glasses;
    double ppi = 96;  // screen pixels per inch, for label heights
};

// The fixed points at which a render lets pending window events run.
enum class RenderPoint {
    Assembled,  // figures built; the caller also blanks the stereo views here
    Prepared,   // work pictures and depth map made white
    Sorted,     // depth-coded: segments built and sorted
    Drawn,      // depth-coded: segments painted
    Merged,     // depth-coded: anaglyph and depth map complete
};

// What the caller sees of a running render. The window lets events run at each
// point and moves its progress bar; the command-line tool does nothing. Anything
// may run inside pending_events, including another whole render: render_scene
// keeps all of its state in its own locals.
class RenderProgress {
public:
    virtual ~RenderProgress() = default;
    virtual void pending_events(RenderPoint /*point*/) {}
    // Depth-coded mode walks the anaglyph column by column: the maximum is
    // Trunc((W - 1) / 10), the position Trunc(x / 10) after column x.
    virtual void progress_maximum(int /*maximum*/) {}
    virtual void progress(int /*position*/) {}
};

struct RenderResult {
    Raster anaglyph;   // view "анаглиф"
    Raster left;       // view "левая стереопара"
    Raster right;      // view "правая стереопара"
    Raster flat;       // view "плоское"
    Raster depth_map;  // depth code z + D per anaglyph pixel, white where nothing; never inverted
};

// Renders `objects`. In depth-coded mode a failure inside one segment (a depth at
// -D, a projection too large for an integer, a label without fonts) skips only
// that segment; in plain mode any failure ends the render with derovar::Error.
// Labels need a QGuiApplication for their fonts.
RenderResult render_scene(const a_pole_s& objects, const RenderOptions& options, RenderProgress& progress);

// The depth-coded painting step on its own: `segments` sorted nearest first are
// painted into the flat, left and right pictures so that each pixel ends with the
// last write of the farthest-first painting, in which every write overwrites.
// NearestFirst gets there by keeping first writes and skipping what cannot write,
// at a cost bounded by the pictures rather than by the pens' areas times the
// number of slices; FarthestFirst is the plain painting, kept to check it by.
enum class PaintOrder { NearestFirst, FarthestFirst };
void paint_segments(const figure_list& segments, const StereoGeometry& g, double ppi, Raster& flat, Raster& left,
                    Raster& right, PaintOrder order = PaintOrder::NearestFirst);

// The plain drawing step on its own: `figures` in black into the flat, left and
// right pictures, in list order; the first figure that fails ends it with its
// error, its index in `figures` going to *failed_at where that is given. Every
// write is black, so keeping first writes (KeepFirst, which passes over strokes
// that fall where everything is black already, and draws a long list a picture to
// a thread) gives the pictures of overwriting every pixel reached (Overwrite, the
// plain drawing, kept to check it by).
enum class PlainWrites { KeepFirst, Overwrite };
void draw_plain(const figure_list& figures, const StereoGeometry& g, double ppi, Raster& flat, Raster& left,
                Raster& right, PlainWrites writes = PlainWrites::KeepFirst, std::size_t* failed_at = nullptr);

}  // namespace derovar
