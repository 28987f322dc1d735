#pragma once
// State the main window's commands share: the busy flag, the depth map of the
// anaglyph, the two cursor pictures, the patch saved under the 3D cursor and the
// cursor's position and depth.

#include "core/raster/raster.h"

#include <cstdint>

namespace derovar {

struct ViewState {
    // True while a long operation changes the pictures; the 3D cursor does nothing then.
    bool busy = false;
    std::int32_t cursor_x = 0;  // where under_cursor was taken on the anaglyph view
    std::int32_t cursor_y = 0;
    std::int16_t cursor_z = 0;  // depth of the 3D cursor in scene units
    Raster depth_map;           // depth code per anaglyph pixel, white where nothing lies
    Raster cursor_black;        // dark part of the 3D cursor: black shape on white
    Raster cursor_white;        // light part: white shape on black
    Raster under_cursor;        // anaglyph patch saved from under the drawn cursor
};

}  // namespace derovar
