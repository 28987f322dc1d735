#pragma once
// Alignment of a stereo pair of photographs. A pair taken with one camera moved
// between two shots, or with two cameras side by side, is never aligned: one
// picture sits a few rows higher, is turned a little or is a little larger. For
// stereo viewing only the rows matter (the horizontal differences are the depth),
// so the alignment brings every scene point onto the same row in both pictures.
//
// How: features of both pictures (ORB corners at a working resolution of at most
// kWorkingSide pixels a side) are matched by their descriptors (the best match
// clearly better than the second, and mutual); a robust fit (RANSAC) of the rows
// of the right picture to the rows of the left keeps the matches that agree; each
// kept match is then refined to a fraction of a pixel at full resolution by
// following its neighbourhood (pyramidal Lucas-Kanade, there and back), and the
// final fit is a least-squares fit of the refined matches, outliers dropped.
//
// The model: each picture is turned about its centre (the left by aL, the right by
// aR), the right grows by s against the left and moves t rows down against it:
//
//   left'  = s^-1/2 R(aL) (p - cL) + c - (0, t/2)
//   right' = s^+1/2 R(aR) (p - cR) + c + (0, t/2)
//
// (cL, cR the pictures' centres, c the left's). Half of the scale and of the
// vertical move go to each picture, so neither loses more than the other. Only the
// difference of the turns aR - aL shows in the rows of a flat scene; their mean
// shows in how the rows' difference grows with the horizontal disparity, so it is
// taken from the data where the scene has depth, and held near zero (each picture
// turned half of the difference) where it has not. Keystone is not corrected.
//
// Coordinates are those of pixel centres: pixel (x, y) covers x - 0.5 .. x + 0.5.

#include "core/files/pair_file.h"
#include "core/raster/raster.h"

#include <string>
#include <vector>

namespace derovar {

// Where one feature lies in the left and in the right picture.
struct PointMatch {
    double xl = 0, yl = 0;
    double xr = 0, yr = 0;
};

// x' = a x + b y + c, y' = d x + e y + f.
struct Affine {
    double a = 1, b = 0, c = 0;
    double d = 0, e = 1, f = 0;
    [[nodiscard]] double x(double px, double py) const { return a * px + b * py + c; }
    [[nodiscard]] double y(double px, double py) const { return d * px + e * py + f; }
};

struct PairAlignment {
    Affine left;    // from the left picture's pixels to the aligned left picture's
    Affine right;   // from the right picture's pixels to the aligned right picture's
    int width = 0;  // size of the aligned pictures: the largest rectangle both fill
    int height = 0;
    double vertical = 0;              // rows the right picture is moved down against the left one (t)
    double rotation = 0;              // degrees it is turned clockwise against the left one (aR - aL)
    double scale = 1;                 // the factor it grows by against the left one (s)
    double residual = 0;              // root mean square row difference of the kept matches, aligned
    int matches = 0;                  // matches kept
    int shift = 0;                    // suggested columns to move the right picture right (suggested_shift)
    std::vector<PointMatch> inliers;  // the kept matches, in the aligned pictures' pixels
};

// At most this many pixels a side are searched for features.
inline constexpr int kWorkingSide = 1600;
// Fewer kept matches than this and the pictures are taken for not matching.
inline constexpr int kMinMatches = 20;

// The alignment of the pair. Throws Error with one line naming why when the
// pictures do not match: too little detail, too few matches that agree, or a fit
// that would turn or scale one picture beyond what a stereo pair differs by.
[[nodiscard]] PairAlignment find_alignment(const Raster& left, const Raster& right);

// Both pictures moved as `a` says and cut to its rectangle (bilinear sampling).
[[nodiscard]] StereoPair apply_alignment(const Raster& left, const Raster& right, const PairAlignment& a);

// The shift that puts the nearest part of the scene at the screen: the 2nd
// percentile of the matches' parallax xr - xl (so that a stray match does not
// decide), negated and rounded, so that after moving the right picture right by
// it nothing stands in front of the window's edges.
[[nodiscard]] int suggested_shift(const std::vector<PointMatch>& matches);

// The matches of a rectified pair whose rows agree (within a pixel and a half of
// a working resolution of at most 1000 pixels a side), without any alignment: where
// its horizontal disparities xl - xr lie. Throws as find_alignment when too few agree.
[[nodiscard]] std::vector<PointMatch> rectified_matches(const Raster& left, const Raster& right);

}  // namespace derovar
