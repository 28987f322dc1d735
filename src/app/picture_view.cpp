#include "app/picture_view.h"

#include <QMouseEvent>
#include <QPainter>

namespace derovar {

PictureView::PictureView(const QString& name, QWidget* parent, QSize preferred)
    : QWidget(parent), preferred_(preferred) {
    setObjectName(name);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::set_picture(Raster picture) {
    picture_ = std::move(picture);
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    // One picture pixel is one pixel of the window's coordinates, as the mouse read-outs
    // and the calibration line count them; a scaled screen repeats it without blending
    // neighbours, which would mix red and cyan at every edge of the anaglyph.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!picture_.empty()) painter.drawImage(QPoint(0, 0), picture_.image_view());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
    QWidget::mouseMoveEvent(event);
}

}  // namespace derovar
