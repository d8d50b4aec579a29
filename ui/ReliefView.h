#pragma once
// A picture of cells that fits its widget at first, zooms with the wheel and Ctrl+plus/minus
// around the pointer, pans by dragging, and reports the cell under the pointer.

#include <functional>

#include <QImage>
#include <QPointF>
#include <QWidget>

class ReliefView : public QWidget {
public:
    explicit ReliefView(QWidget *parent = nullptr);

    // Shows image, one pixel per cell. A picture of another size is fitted to the widget; one of
    // the same size keeps the zoom and the place (a view choice or a new exaggeration).
    void SetImage(const QImage &image);
    const QImage &Image() const { return image_; }

    // The whole picture in the widget, centred.
    void Fit();
    // Zooms by factor around widget point at: the cell under it stays under it.
    void ZoomAt(QPointF at, double factor);
    // Ctrl+plus and Ctrl+minus: around the pointer when it is over the view, else the centre.
    void ZoomIn();
    void ZoomOut();

    // Widget pixels per cell.
    double Scale() const { return scale_; }
    // Where the centre of cell (column, row) is in the widget.
    QPointF CellCentre(int column, int row) const;

    // Called with the cell under the pointer, or (-1, -1) when it leaves the picture.
    std::function<void(int column, int row)> onCellHovered;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ReportCell(QPointF at);
    QPointF PointerOrCentre() const;

    QImage image_;
    double scale_ = 1;
    QPointF offset_; // widget position of the picture's top-left corner
    // The view still shows the whole picture as fitted: it fits again when the widget resizes.
    bool fitted_ = true;
    bool dragging_ = false;
    QPointF dragFrom_;
};
