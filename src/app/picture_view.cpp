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
    if (!picture_.empty()) painter.drawImage(QPoint(0, 0), picture_.image_view());
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
    QWidget::mouseMoveEvent(event);
}

}  // namespace derovar
