#pragma once
// A picture view: shows its raster picture unscaled from the top-left corner and
// reports mouse moves (tracked without a pressed button) in picture coordinates.

#include "core/raster/raster.h"

#include <QWidget>

namespace derovar {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(const QString& name, QWidget* parent = nullptr);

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
};

}  // namespace derovar
