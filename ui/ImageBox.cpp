/*
 * Asks the source function for its image at each paint and keeps no copy, so SetSource only stores
 * the function and schedules a repaint. A later change of the picture needs an update() from
 * outside.
 */
#include "ui/ImageBox.h"

#include <QPainter>

ImageBox::ImageBox(QWidget *parent, bool stretch) : QWidget(parent), stretch_(stretch) {}

void ImageBox::SetSource(std::function<QImage()> source)
{
    source_ = std::move(source);
    update();
}

QImage ImageBox::Image() const
{
    // Without a source the null image makes paintEvent draw nothing.
    return source_ ? source_() : QImage();
}

void ImageBox::paintEvent(QPaintEvent *)
{
    const QImage image = Image();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return;
    QPainter painter(this);
    if (stretch_) {
        // A 1600 x 1200 preview shrinks to a quarter; smoothing keeps its 3-pixel lines visible.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), image);
    } else {
        painter.drawImage(0, 0, image);
    }
}
