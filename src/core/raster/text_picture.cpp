/*
 * Draws one line of black text on a white Raster by way of a QImage, which QPainter can paint on.
 */
#include "core/raster/text_picture.h"

#include <QImage>
#include <QPainter>

namespace derovar {

Raster white_with_text(int w, int h, const QString& text, const QFont& font, int x, int y) {
    Raster out(w, h, kWhite);
    if (out.empty()) return out;
    QImage image = out.to_qimage();
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetrics m(font);
        // drawText takes the baseline, so the ascent is added to y, the text's top.
        painter.drawText(QPoint(x, y + m.ascent()), text);
    }
    return Raster::from_qimage(image);
}

}  // namespace derovar
