#pragma once
// A white picture with one line of black text, for notices shown in a view.
// Needs a running QGuiApplication (fonts).

#include "core/raster/raster.h"

#include <QFont>
#include <QString>

namespace derovar {

// A white w x h picture with `text` written in `font`, its top-left corner at (x, y).
[[nodiscard]] Raster white_with_text(int w, int h, const QString& text, const QFont& font, int x, int y);

}  // namespace derovar
