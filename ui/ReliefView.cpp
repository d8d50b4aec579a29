/*
 * Draws an image scaled and shifted inside a widget, and changes that view on wheel, zoom calls
 * and dragging. One mapping carries it all: widget position = offset_ + picture position * scale_.
 * Painting and CellCentre use it forwards, ZoomAt and ReportCell backwards. While fitted_ is set,
 * a resize fits the picture anew; a zoom or a drag clears it.
 */
#include "ui/ReliefView.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// One wheel notch or one Ctrl+plus zooms by a quarter.
constexpr double kZoomStep = 1.25;
// At most this many widget pixels per cell; at least a tenth of the fitted size.
constexpr double kMostPixelsPerCell = 64;

} // namespace

ReliefView::ReliefView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would report no
    // cell.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
    setCursor(Qt::OpenHandCursor);
}

void ReliefView::SetImage(const QImage &image)
{
    const bool sameSize = !image_.isNull() && image.size() == image_.size();
    image_ = image;
    if (!sameSize)
        Fit();
    update();
}

void ReliefView::Fit()
{
    if (image_.isNull() || width() <= 0 || height() <= 0)
        return;
    // The smaller ratio lets the whole picture in: 400 by 200 cells in an 800 by 600 widget give
    // min(2, 3) = 2, and the offset (0, 100) centres it.
    scale_ = std::min(double(width()) / image_.width(), double(height()) / image_.height());
    offset_ =
        QPointF((width() - image_.width() * scale_) / 2, (height() - image_.height() * scale_) / 2);
    fitted_ = true;
    update();
}

void ReliefView::ZoomAt(QPointF at, double factor)
{
    if (image_.isNull())
        return;
    const double fitted =
        std::min(double(width()) / image_.width(), double(height()) / image_.height());
    // The upper bound is never below the fitted scale. For 5 by 5 cells in a 500 by 500 widget
    // that is 100, more than the 64 allowed otherwise, so the range is 10 to 100.
    const double scale =
        std::clamp(scale_ * factor, fitted / 10, std::max(fitted, kMostPixelsPerCell));
    // The picture point under at stays under at.
    const QPointF picturePoint = (at - offset_) / scale_;
    scale_ = scale;
    offset_ = at - picturePoint * scale_;
    fitted_ = false;
    update();
}

void ReliefView::ZoomIn()
{
    ZoomAt(PointerOrCentre(), kZoomStep);
}

void ReliefView::ZoomOut()
{
    ZoomAt(PointerOrCentre(), 1 / kZoomStep);
}

QPointF ReliefView::PointerOrCentre() const
{
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    return rect().contains(pointer) ? QPointF(pointer) : QPointF(rect().center());
}

QPointF ReliefView::CellCentre(int column, int row) const
{
    return offset_ + QPointF(column + 0.5, row + 0.5) * scale_;
}

void ReliefView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (image_.isNull())
        return;
    // Enlarged, each cell is a square of its own colour; reduced, the cells are averaged.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale_ < 1);
    painter.drawImage(QRectF(offset_, QSizeF(image_.width() * scale_, image_.height() * scale_)),
                      image_);
}

void ReliefView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Until the person zooms, the view follows the window's size.
    if (fitted_)
        Fit();
}

void ReliefView::wheelEvent(QWheelEvent *event)
{
    // A notch is 120 units, and finer wheels send parts of it: 60 gives half a notch, a factor of
    // about 1.118.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        ZoomAt(event->position(), std::pow(kZoomStep, notches));
    event->accept();
}

void ReliefView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ReliefView::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_) {
        offset_ += event->position() - dragFrom_;
        // Moves on with the pointer, as each event adds only the step since the last one.
        dragFrom_ = event->position();
        fitted_ = false;
        update();
    }
    ReportCell(event->position());
}

void ReliefView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void ReliefView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (onCellHovered)
        onCellHovered(-1, -1);
}

void ReliefView::ReportCell(QPointF at)
{
    if (!onCellHovered || image_.isNull())
        return;
    const QPointF cell = (at - offset_) / scale_;
    // Rounded down, because a bare cast would turn -0.3 into 0 and report a cell for a point just
    // outside the picture.
    const int column = static_cast<int>(std::floor(cell.x()));
    const int row = static_cast<int>(std::floor(cell.y()));
    if (column < 0 || row < 0 || column >= image_.width() || row >= image_.height())
        onCellHovered(-1, -1);
    else
        onCellHovered(column, row);
}
