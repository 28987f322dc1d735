#pragma once
// Strokes and filled polygons on raster pictures, with the pen model the scene
// drawing relies on:
//  - a pen of width 0 or 1 draws a 1-pixel line and leaves out the end pixel, so a
//    stroke whose two ends coincide draws nothing;
//  - a wider pen draws a band with round ends that covers both end pixels, and a
//    stroke whose two ends coincide draws a filled disc of the pen's width;
//  - the dashed style applies to pens of width 0 or 1 only; its gaps are painted in
//    the picture's fill colour, so a dashed line erases what lay under its gaps;
//  - every pixel is written with the exact value of the pen or fill (depth codes
//    travel as colours), and nothing outside the picture is written.
// Work is bounded by what lands inside the picture: the coordinates and widths may
// be anything a 32-bit integer holds.

#include "core/raster/raster.h"

#include <cstdint>
#include <span>

namespace derovar {

class FirstWrite;

enum class PenStyle { Solid, Dashed };

struct Pen {
    std::uint32_t colour = kBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Length of a dash and of a gap of the dashed style, in pixels along the major axis.
inline constexpr int kDashOn = 6;
inline constexpr int kDashOff = 4;

// Draws a stroke from `a` to `b` with `pen`; dashed gaps take `gap_colour`.
void stroke(Raster& picture, Point a, Point b, const Pen& pen, std::uint32_t gap_colour);
// The same stroke, writing only pixels nothing has written before.
void stroke(FirstWrite& picture, Point a, Point b, const Pen& pen, std::uint32_t gap_colour);

// Fills the closed polygon through `points` with `fill_colour` (pixels whose centre
// lies inside) and then draws its outline with `pen`, edge by edge.
void fill_polygon(Raster& picture, std::span<const Point> points, const Pen& pen, std::uint32_t fill_colour);
// The same polygon, writing only pixels nothing has written before.
void fill_polygon(FirstWrite& picture, std::span<const Point> points, const Pen& pen, std::uint32_t fill_colour);

}  // namespace derovar
