#pragma once
// Viewing geometry of one render and the projection of scene points into the
// left and right stereo pictures.
//
// Scene coordinates are integer pixels: x to the right, y downwards, z the depth
// behind the screen plane (z = 0 on the screen, negative in front of it). A point
// seen from an eye at distance D in front of the screen moves, on the way to the
// picture, by the factor z / (D + z) of its distance from that eye's viewpoint.
//
// Trunc rounds toward zero. Real arithmetic is done in long double. Whenever a
// real value has to become a 32-bit integer and does not fit (or is not a
// number), Error("Invalid floating point operation") is thrown; a real division
// by zero throws Error("Floating point division by zero").
//
// A point behind the eyes (D + z < 0) has no image: it is taken as lying in the
// eyes' plane (z = -D), whose projection divides by zero, so that the depth-coded
// drawing skips it and the plain drawing stops with the division error, as for
// a point at -D itself.

#include <cstdint>

namespace derovar {

struct r_figure;
struct r_user;

// Everything one render's geometry is computed from.
struct ViewerInputs {
    std::int32_t eye_distance = 0;      // cm between the eyes
    std::uint32_t screen_distance = 0;  // cm from the plane of the eyes to the screen
    std::int32_t vert_offset = 0;       // cm the eyes sit below the middle of the picture
    long double persp_factor = 0;       // perspective thinning of pens; 0 = not set
    std::uint32_t ppcm = 0;             // screen pixels per cm; 0 until calibrated
    std::int32_t width = 0;             // size of the anaglyph view in pixels
    std::int32_t height = 0;
    bool perspective = false;  // perspective pen widths switched on
};

// The inputs for a viewer's profile on a screen of `ppcm` pixels per cm, for an
// anaglyph view of width x height pixels.
ViewerInputs viewer_inputs(const r_user& user, std::uint32_t ppcm, std::int32_t width, std::int32_t height,
                           bool perspective);

// The derived values of one render.
struct StereoGeometry {
    std::int32_t view_distance = 0;      // D, the eye-to-screen distance in pixels
    std::int64_t eye_separation = 0;     // e, the eye distance in pixels
    std::int32_t left_view_column = 0;   // viewpoint column of the left picture
    std::int32_t right_view_column = 0;  // viewpoint column of the right picture
    long double eye_row = 0;             // viewpoint row of both pictures
    // 2 eye_row, when that is an integer small enough for project_y to work out rows
    // in integers (always, unless the eye sits billions of rows off); else 0 with
    // rows_in_integers false. make_geometry sets them with eye_row.
    std::int64_t twice_eye_row = 0;
    bool rows_in_integers = false;
    long double persp_factor = 0;
    bool perspective = false;
};

// screen_distance x ppcm as a 32-bit product that wraps: a distance typed as a
// negative number is stored as its 32-bit pattern and comes back negative here.
std::int32_t view_distance(const ViewerInputs& in);
// eye_distance x ppcm, exact in 64 bits.
std::int64_t eye_separation(const ViewerInputs& in);
// Trunc((e + W) / 2): right of the centre by half the eye separation.
std::int32_t left_view_column(const ViewerInputs& in);
// Trunc((W - e) / 2): left of the centre by half the eye separation.
std::int32_t right_view_column(const ViewerInputs& in);
// vert_offset x ppcm + H / 2, not truncated.
long double eye_row(const ViewerInputs& in);

StereoGeometry make_geometry(const ViewerInputs& in);

// Trunc(v) as a 32-bit integer; throws when it does not fit.
std::int32_t trunc32(long double v);

// x > 0: Trunc(x) + 1; x = 0: 0; x < 0: Trunc(x). So 2.0 -> 3, 0.2 -> 1, -0.5 -> 0.
std::int32_t trunc_up(long double x);

// Column of the image of (x, ., z) in the picture whose viewpoint column is c:
// x + Trunc((x - c) z / (D + z)). A point moves away from the viewpoint column
// as it goes deeper, so with c = left_view_column the left image of a point at
// positive z lies left of its right image.
std::int32_t project_x(const StereoGeometry& g, std::int32_t x, std::int32_t z, std::int32_t c);
// Row of points, line ends and labels: Trunc(y + (eye_row - y) z / (D + z)),
// the sum truncated once. The same in both pictures.
std::int32_t project_y(const StereoGeometry& g, std::int32_t y, std::int32_t z);
// Row of triangle vertices: y + Trunc((eye_row - y) z / (D + z)), the offset
// truncated before it is added (one row more than project_y for a negative
// offset with a fraction).
std::int32_t project_y_vertex(const StereoGeometry& g, std::int32_t y, std::int32_t z);

// Whether figure f is drawn at all, for the view distance d: it needs a size (or
// three vertices), and every depth that is a depth (z1; z2 and z3 unless it is a
// label, where they hold text) must lie strictly in front of d.
bool figure_in_range(const r_figure& f, std::int32_t d);

// Whether points at depth z have images in the eyes' pictures: false in the plane
// of the eyes and behind it (D + z <= 0, as the projections take it), where every
// projection fails with the division error. Tells so without projecting.
bool has_image(const StereoGeometry& g, std::int32_t z);
// False where pen_width_for(g, s, z) fails for every size s on its division by
// zero: perspective pens behind the eyes, with a factor for which their scale has
// no denominator.
bool pen_has_width(const StereoGeometry& g, std::int32_t z);

// Pen width in pixels for a point or line of size s whose first vertex lies at
// depth z. With perspective on and a factor set, the size is scaled by
// D / (z factor + D) and rounded up by trunc_up (z behind the eyes counting as
// -D); otherwise it is |s|.
std::int32_t pen_width_for(const StereoGeometry& g, std::int32_t s, std::int32_t z);

}  // namespace derovar
