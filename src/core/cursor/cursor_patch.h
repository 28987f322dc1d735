#pragma once
// Taking the 3D cursor off the anaglyph: the patch saved from under it goes back.

#include "core/cursor/view_state.h"
#include "core/raster/raster.h"

namespace derovar {

// Copies the whole of `state.under_cursor` onto `anaglyph` with its top-left corner
// at (cursor_x, cursor_y), replacing the pixels there (clipped to the picture).
// Does nothing while under_cursor is empty; keeps under_cursor and the position.
void restore_under_cursor(Raster& anaglyph, const ViewState& state);

}  // namespace derovar
