#pragma once
// A scene as a Wavefront OBJ model, for 3D tools. It lives beside figure assembly
// because it writes every figure where the render would draw it: a figure's vertex
// is the very point the render takes for its name.

#include "core/files/scene_file.h"

#include <string>

namespace derovar {

// The OBJ text of a scene. Every named point is a vertex `v x -y -z` (the scene's
// y grows downwards and its z away from the viewer, a model's Y up and Z towards
// the viewer), in the order of the rows; a label is a comment before its vertex.
// Dots become `p`, lines `l` and filled triangles `f`, in the order of the rows.
// What the render does not draw (dots and lines of size 0, kinds other than 1, 2
// and 3) and figures naming a point that does not exist are left out with a
// comment. Importing the text without fitting gives the same figures at the same
// places; their widths and dashes are not carried, since OBJ has no such thing.
std::string scene_to_obj(const a_pole_s& objects);

}  // namespace derovar
