// The views show their pictures pixel for pixel: on a scaled screen each picture pixel
// becomes a block of screen pixels of its own colour, never a blend of neighbours, so
// red and cyan edges stay apart.
#include "app/picture_view.h"
#include "core/raster/raster.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace derovar;

TEST(PictureView, ScaledScreensRepeatPixelsWithoutSmoothing) {
    // Columns alternate red and aqua, rows shift the pattern: every edge is a colour edge.
    Raster picture(6, 4);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.set_pixel(x, y, (x + y) % 2 == 0 ? kRed : kAqua);
    PictureView view(QStringLiteral("i_iv"));
    view.resize(picture.width(), picture.height());
    view.set_picture(picture);

    for (const double scale : {2.0, 1.5, 3.0}) {
        QImage screen(static_cast<int>(std::ceil(picture.width() * scale)),
                      static_cast<int>(std::ceil(picture.height() * scale)), QImage::Format_RGB32);
        screen.setDevicePixelRatio(scale);
        view.render(&screen);
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb shown = screen.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(shown == 0xFF0000 || shown == 0x00FFFF)
                    << scale << ": " << x << "," << y << " " << std::hex << shown;
                if (scale == std::floor(scale)) {  // whole factors: exact blocks
                    const auto source = static_cast<std::uint32_t>(
                        picture.pixel(static_cast<int>(x / scale), static_cast<int>(y / scale)));
                    EXPECT_EQ(shown == 0xFF0000, source == kRed) << scale << ": " << x << "," << y;
                }
            }
    }
}
