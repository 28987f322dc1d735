/*
 * Puts the saved patch back over the drawn cursor, so it must run before the patch or its position
 * changes.
 */
#include "core/cursor/cursor_patch.h"

namespace derovar {

void restore_under_cursor(Raster& anaglyph, const ViewState& state) {
    const Raster& patch = state.under_cursor;
    if (patch.empty()) return;
    const Rect target{state.cursor_x, state.cursor_y, state.cursor_x + patch.width(), state.cursor_y + patch.height()};
    copy_rect(anaglyph, target, patch, patch.rect(), Rop::Copy);
}

}  // namespace derovar
