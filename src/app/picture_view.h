#pragma once
// A picture view: shows its raster picture unscaled from the top-left corner and
// reports mouse moves (tracked without a pressed button) in picture coordinates.

#include "core/raster/raster.h"

#include <QWidget>

namespace derovar {

class PictureView : public QWidget {
    Q_OBJECT
public:
    // `preferred` is the size the view asks of its layout (none: no preference).
    explicit PictureView(const QString& name, QWidget* parent = nullptr, QSize preferred = {});
    [[nodiscard]] QSize sizeHint() const override { return preferred_; }

    [[nodiscard]] Raster& picture() { return picture_; }
    [[nodiscard]] const Raster& picture() const { return picture_; }
    // Replaces the picture and repaints.
    void set_picture(Raster picture);

signals:
    void mouseMoved(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Raster picture_;
    QSize preferred_;
};

}  // namespace derovar
