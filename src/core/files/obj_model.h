#pragma once
// Wavefront OBJ models: reading their geometry, and turning a model into scene rows.
//
// Only what a scene can show is read: vertex positions (v) and the elements that
// join them (p points, l polylines, f faces). A weight or a colour after a
// vertex's coordinates, and texture and normal indices in an element, are passed
// over (the indices checked for their form); the statements of materials, groups,
// smoothing, curves and surfaces are skipped. A line ending in '\' goes on in the
// next one. Anything else is an error naming its line, so that a file that is no
// OBJ model says so at once.
//
// The model's axes are those of 3D tools: X to the right, Y up, Z towards the
// viewer. A scene's y grows downwards and its z away from the viewer, so a vertex
// (X, Y, Z) becomes the scene point (X, -Y, -Z) before any scaling.

#include "core/files/scene_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace derovar {

struct ObjModel {
    enum class Type : std::uint8_t { Points, Line, Face };
    struct Element {
        Type type;
        std::uint32_t first;  // into `indices`
        std::uint32_t count;
    };
    // X, Y, Z: the long double nearest to each number as written (so that rounding
    // goes by the value written, not by the nearest double); always finite and
    // within the range of double.
    std::vector<std::array<long double, 3>> vertices;
    std::vector<Element> elements;
    std::vector<std::uint32_t> indices;  // 0-based, each below vertices.size()
};

// What a reader keeps at most: beyond these the file is refused with a message
// naming the line, so that memory stays bounded whatever the file says. The
// defaults hold models of several million vertices: a model is 48 bytes a vertex,
// 4 a vertex reference and 12 an element, and a read at both limits peaks at
// about 540 MB. An import refused for its size adds 4 bytes a vertex to that.
struct ObjLimits {
    std::size_t max_vertices = 8'000'000;
    std::size_t max_indices = 16'000'000;
    std::size_t max_line_length = 1 << 20;
    // How much of a file is read at a time; lines cut between two pieces are joined.
    std::size_t read_piece = 1 << 20;
};

// Reads an OBJ text. Throws Error("line N: ...") for a malformed statement, an
// index of no vertex so far (negative indices count back from the last vertex
// read), a coordinate that is not a finite number within the range of double, or
// a limit passed.
ObjModel parse_obj(std::string_view text, const ObjLimits& limits = {});
// The same for a file, read piece by piece (the file is never held whole). File
// errors have the standard texts ("File not found", ...).
ObjModel read_obj_file(const std::string& path, const ObjLimits& limits = {});

// The design's view and the demo viewer's depth: a model fitted by default fills
// 345 x 283 pixels less a margin, and spans at most 228 depth units, a tenth of
// the view distance of the demo viewer (60 cm x 38 pixels per cm), half of them in
// front of the screen and half behind it. That depth gives well under a centimetre
// of parallax on that viewer, which every pair of eyes fuses.
inline constexpr int kImportWidth = 345;
inline constexpr int kImportHeight = 283;
inline constexpr int kImportDepth = 228;
// The share of each side of the view a fitted model leaves free on either side:
// room for the parallax and the perspective of the points in front of the screen.
inline constexpr double kImportMargin = 0.1;

struct ImportOptions {
    bool faces = false;  // filled triangles instead of a wireframe of the faces' edges
    // Fitting: scale uniformly so that the model fills width x height less the
    // margin, and centre it there. Depth takes the same factor, so that shapes keep
    // their proportions, but is compressed where the model would span more than
    // `depth`; with depth_given it spans exactly `depth` (with `scale` too).
    bool fit = true;
    int width = kImportWidth, height = kImportHeight;
    int depth = kImportDepth;
    bool depth_given = false;
    // One factor for all three axes instead of the fitted ones (the model is still
    // centred unless fit is off); without fitting the default is 1.
    std::optional<double> scale;
    // Where the model's centre goes (default: the middle of the view at depth 0);
    // without fitting, what is added to every point (default 0, 0, 0).
    std::optional<std::array<double, 3>> offset;
    int pen = 1;  // line width and dot size
    bool dashed = false;
    double time = 0;  // the time stamp of every row
};

// How many points an import can name: every pair of two printable, visible
// characters of the code page.
std::size_t import_name_capacity();
// The pair code of the k-th imported point's name (k below the capacity): its two
// characters, the rest of the name being spaces.
std::int16_t import_name_code(std::size_t k);

// The scene rows of a model: a named point for each vertex that some figure uses
// (in the order of the file, size 0), then the figures in the order of the
// elements: a dot for each vertex of a `p`, a line between consecutive vertices
// of an `l`, and for each face either its edges as lines or, with `faces`, the
// triangles of a fan from its first vertex. Points and polylines are taken as
// written, a line from a vertex to itself too; a face's edge is drawn once, and
// not at all where an earlier face or polyline drew it, and the edges and
// triangles of a face that join a vertex to itself are left out. Coordinates are
// rounded to the nearest integer, halves away from zero, and held to
// -32768..32767. Throws Error when the model has nothing to draw, uses more
// vertices than there are names (found before any figure is built), or lands
// vertices at different places all on one point.
a_pole_s obj_to_scene(const ObjModel& model, const ImportOptions& options);

}  // namespace derovar
