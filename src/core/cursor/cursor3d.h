#pragma once
// The volumetric 3D cursor: a small picture drawn into the anaglyph once for each
// eye, the two copies apart by the parallax of the cursor's depth, hidden wherever
// the depth map says the scene lies as near or nearer.
//
// The light part (cursor_white, a white shape on black) adds light in each eye's
// channels for that eye's copy (red for the left eye and cyan for the right with
// red/cyan glasses); the dark part (cursor_black, a black shape on white) takes each
// eye's channels away in its copy. Together they show on a white and on a black
// background alike.

#include "core/cursor/view_state.h"
#include "core/raster/raster.h"
#include "core/stereo/geometry.h"
#include "core/stereo/glasses.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace derovar {

// Where the two copies of the cursor go, relative to the box's top-left corner at
// the mouse position. Values are 64-bit: near the viewer's eye plane the parallax
// grows without bound, and the box is clipped to the picture only when drawn.
struct CursorLayout {
    std::int64_t dx_l = 0;  // horizontal parallax of the left eye
    std::int64_t dx_r = 0;  // ... of the right eye
    std::int64_t dy = 0;    // vertical parallax, the same for both eyes
    std::int64_t sx = 0;    // second copy's offset from the first: |dx_l - dx_r|
    std::int64_t sy = 0;    // |dy|
    std::int64_t w = 0;     // size of one copy
    std::int64_t h = 0;
    bool left_first = false;  // left eye's copy at (0, 0) (cursor behind the screen)
    [[nodiscard]] std::int64_t box_width() const { return sx + w; }
    [[nodiscard]] std::int64_t box_height() const { return sy + h; }
};

// The layout of a cursor picture cw x ch at depth z under the mouse (x, y), for the
// viewer's geometry over a view of viewer.width x viewer.height (the view control's
// size, not its picture's). The parallax is that of a scene point at column x and
// depth z, measured from the untruncated eye columns (width +- e) / 2. With
// viewer.perspective and a non-zero factor the copies scale like a pen at that
// depth; otherwise they keep the picture's size. No layout (nullopt) when z + D or
// the perspective denominator z * factor + D is 0: the cursor would sit in the
// viewer's eye plane.
[[nodiscard]] std::optional<CursorLayout> cursor_layout(const ViewerInputs& viewer, int x, int y, int z, int cw,
                                                        int ch);

struct CursorInput {
    int x = 0;  // mouse position in the anaglyph view
    int y = 0;
    std::optional<ViewerInputs> viewer;  // none without a current profile
    bool enabled = true;                 // the cursor is switched on and the anaglyph tab is shown
    WornGlasses glasses{};               // which channels each eye's copy lights and darkens
};

// What the status bar reads after a mouse move.
struct CursorReadout {
    int x = 0;
    int y = 0;
    std::optional<int> z;  // present while the cursor is being drawn
    bool drawn = false;    // the anaglyph changed and needs a repaint
    // "x: 12 y: 30", or "x: 12 y: 30 z: -5" with a depth.
    [[nodiscard]] QString text() const;
};

// One mouse move over the anaglyph view. Draws only when enabled, cursor_white is
// loaded and no long operation is running (view.busy clear); then it erases the
// cursor drawn last, saves the patch under the new box, draws both copies where the
// depth map lies farther than the cursor (outside the map counts as -1; a tie hides)
// and leaves cursor_x/cursor_y at the saved patch. Only the part of the box inside
// the picture is touched, so the work is bounded by the cursor box and the picture.
// busy is set while drawing and clear on every exit. A missing cursor_black counts as
// all white (no dark part). Without a profile or with a zero denominator the old
// cursor is erased and nothing new is drawn.
CursorReadout draw_cursor(Raster& anaglyph, ViewState& view, const CursorInput& input);

// One wheel notch toward the viewer: the depth falls by 1 while 1 - z < D, so z + D
// stays at least 1. Without a profile (no D) it stays.
[[nodiscard]] std::int16_t cursor_step_nearer(std::int16_t z, std::optional<std::int64_t> view_distance);
// One wheel notch away from the viewer; stops at the largest 16-bit depth.
[[nodiscard]] std::int16_t cursor_step_farther(std::int16_t z);

// Reads cursorb.bmp into view.cursor_black, then cursorw.bmp into view.cursor_white;
// a missing file leaves its picture as it was. A file that is no valid BMP throws
// "Bitmap image is not valid" and the files after it are not read.
void load_cursor_pictures(ViewState& view, const QString& black_path, const QString& white_path);
// One of them: `into` takes the picture at `path` when that is a file.
void load_cursor_picture(const QString& path, Raster& into);

}  // namespace derovar
