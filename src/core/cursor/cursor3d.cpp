#include "core/cursor/cursor3d.h"

#include "core/base/busy_scope.h"
#include "core/base/file_path.h"
#include "core/cursor/cursor_patch.h"
#include "core/files/picture_file.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace derovar {

namespace {

// Parallax and sizes far beyond any picture are all the same to the clipped draw;
// capping them keeps every later sum and product within 64 bits.
constexpr long double kFar = 1e15L;

std::int64_t trunc_capped(long double v) {
    return static_cast<std::int64_t>(std::clamp(v, -kFar, kFar));  // the cast truncates toward zero
}

// trunc_up of a quotient capped to what a 32-bit size can hold: near the eye plane
// the perspective size runs far past any picture, and the draw clips it anyway.
std::int64_t trunc_up_capped(long double v) {
    constexpr long double kLargest = 2147483000.0L;
    return trunc_up(std::clamp(v, -kLargest, kLargest));
}

// Nearest-neighbour source index of each target index t in [from, to) for a copy of
// `size` pixels starting at `origin`, scaled from a source `src_size` long; -1
// where the copy does not cover t.
void source_indices(std::vector<int>& out, std::int64_t from, std::int64_t to, std::int64_t origin, std::int64_t size,
                    std::int64_t src_size) {
    out.assign(static_cast<std::size_t>(to - from), -1);
    if (src_size <= 0) return;
    for (std::int64_t t = from; t < to; ++t) {
        const std::int64_t u = t - origin;
        if (u >= 0 && u < size) out[static_cast<std::size_t>(t - from)] = static_cast<int>(u * src_size / size);
    }
}

}  // namespace

std::optional<CursorLayout> cursor_layout(const ViewerInputs& viewer, int x, int y, int z, int cw, int ch) {
    const std::int64_t d = view_distance(viewer);
    const std::int64_t e = eye_separation(viewer);
    const std::int64_t q = z + d;
    if (q == 0) return std::nullopt;
    const long double row = eye_row(viewer);
    const int view_w = viewer.width;

    CursorLayout l;
    // Each product is formed before the division, as the projection of a scene point does.
    l.dx_l = trunc_capped((x - (view_w + e) / 2.0L) * z / q);
    l.dx_r = trunc_capped((x - (view_w - e) / 2.0L) * z / q);
    l.dy = trunc_capped((row - y) * z / q);
    l.sx = l.dx_l > l.dx_r ? l.dx_l - l.dx_r : l.dx_r - l.dx_l;
    l.sy = l.dy < 0 ? -l.dy : l.dy;
    l.left_first = z > 0;

    if (viewer.perspective && viewer.persp_factor != 0) {
        const long double den = z * viewer.persp_factor + static_cast<long double>(d);
        if (den == 0) return std::nullopt;
        const std::int64_t w = trunc_up_capped(static_cast<long double>(cw) * d / den);
        const std::int64_t h = trunc_up_capped(static_cast<long double>(ch) * d / den);
        l.w = w < 0 ? -w : w;
        l.h = h < 0 ? -h : h;
    } else {
        l.w = cw;
        l.h = ch;
    }
    return l;
}

QString CursorReadout::text() const {
    QString s = QStringLiteral("x: %1 y: %2").arg(x).arg(y);
    if (z) s += QStringLiteral(" z: %1").arg(*z);
    return s;
}

CursorReadout draw_cursor(Raster& anaglyph, ViewState& view, const CursorInput& in) {
    CursorReadout out{in.x, in.y, std::nullopt, false};
    if (!in.enabled || view.cursor_white.height() <= 0 || view.busy) return out;

    BusyScope busy(view.busy, BusyScope::ClearOnExit);
    restore_under_cursor(anaglyph, view);
    out.z = view.cursor_z;
    out.drawn = true;

    const Raster& white = view.cursor_white;
    const Raster& black = view.cursor_black;
    const std::optional<CursorLayout> layout =
        in.viewer ? cursor_layout(*in.viewer, in.x, in.y, view.cursor_z, white.width(), white.height()) : std::nullopt;
    if (!layout) {
        // The old cursor is gone and no new one is drawn: nothing is left to put back.
        view.under_cursor.clear();
        view.cursor_x = 0;
        view.cursor_y = 0;
        return out;
    }
    const CursorLayout& l = *layout;

    // The part of the box inside the picture, in picture coordinates.
    const std::int64_t left = std::max<std::int64_t>(in.x, 0);
    const std::int64_t top = std::max<std::int64_t>(in.y, 0);
    const std::int64_t right = std::min<std::int64_t>(in.x + l.box_width(), anaglyph.width());
    const std::int64_t bottom = std::min<std::int64_t>(in.y + l.box_height(), anaglyph.height());
    view.cursor_x = static_cast<std::int32_t>(left);
    view.cursor_y = static_cast<std::int32_t>(top);
    if (right <= left || bottom <= top) {
        view.under_cursor.clear();
        return out;
    }
    const Rect box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    view.under_cursor.reset(box.width(), box.height());
    copy_rect(view.under_cursor, view.under_cursor.rect(), anaglyph, box);

    // Source rows and columns of the two copies; copy 0 sits at (0, 0) of the box,
    // copy 1 at (sx, sy). The left eye's copy is the first one behind the screen.
    std::vector<int> wcol[2], wrow[2], bcol[2], brow[2];
    for (int k = 0; k < 2; ++k) {
        const std::int64_t ox = in.x + (k == 0 ? 0 : l.sx);
        const std::int64_t oy = in.y + (k == 0 ? 0 : l.sy);
        source_indices(wcol[k], left, right, ox, l.w, white.width());
        source_indices(wrow[k], top, bottom, oy, l.h, white.height());
        source_indices(bcol[k], left, right, ox, l.w, black.width());
        source_indices(brow[k], top, bottom, oy, l.h, black.height());
    }
    // Per eye: its light part lights the channels that eye sees, its dark part keeps
    // those of the other eye (red and aqua, aqua and red with red/cyan glasses).
    const std::uint32_t light_left = in.glasses.mask(Eye::Left), light_right = in.glasses.mask(Eye::Right);
    const std::uint32_t dark_left = light_right, dark_right = light_left;
    const bool left0 = l.left_first;
    const std::uint32_t light_mask[2] = {left0 ? light_left : light_right, left0 ? light_right : light_left};
    const std::uint32_t dark_fill[2] = {left0 ? dark_left : dark_right, left0 ? dark_right : dark_left};

    const std::int64_t near_code = view.cursor_z + std::int64_t{view_distance(*in.viewer)};
    const Raster& depth = view.depth_map;
    for (int py = box.top; py < box.bottom; ++py) {
        const std::size_t j = static_cast<std::size_t>(py - box.top);
        std::uint32_t* a = anaglyph.row(py);
        for (int px = box.left; px < box.right; ++px) {
            if (depth.pixel(px, py) <= near_code) continue;  // the scene is as near or nearer
            const std::size_t i = static_cast<std::size_t>(px - box.left);
            std::uint32_t light = kBlack, dark = kWhite;
            for (int k = 0; k < 2; ++k) {
                const int wc = wcol[k][i], wr = wrow[k][j];
                if (wc < 0 || wr < 0) continue;  // outside this copy
                light |= static_cast<std::uint32_t>(white.pixel(wc, wr)) & light_mask[k];
                const int bc = bcol[k][i], br = brow[k][j];
                if (bc >= 0 && br >= 0) dark &= static_cast<std::uint32_t>(black.pixel(bc, br)) | dark_fill[k];
            }
            std::uint32_t v = a[px] & kColourMask;
            // Lit in one copy only: that eye's channels lit fully.
            if (light == light_left || light == light_right) v = (v & (kWhite - light)) | light;
            if (dark != kWhite) v &= dark;
            if (light == kWhite) v = kWhite;  // lit for both eyes
            a[px] = Raster::kOpaque | v;
        }
    }
    return out;
}

std::int16_t cursor_step_nearer(std::int16_t z, std::optional<std::int64_t> view_distance) {
    if (!view_distance || z == std::numeric_limits<std::int16_t>::min()) return z;
    return 1 - static_cast<std::int64_t>(z) < *view_distance ? static_cast<std::int16_t>(z - 1) : z;
}

std::int16_t cursor_step_farther(std::int16_t z) {
    return z < std::numeric_limits<std::int16_t>::max() ? static_cast<std::int16_t>(z + 1) : z;
}

void load_cursor_picture(const QString& path, Raster& into) {
    if (QFileInfo(path).isFile()) into = read_picture(native_path(path));
}

void load_cursor_pictures(ViewState& view, const QString& black_path, const QString& white_path) {
    load_cursor_picture(black_path, view.cursor_black);
    load_cursor_picture(white_path, view.cursor_white);
}

}  // namespace derovar
