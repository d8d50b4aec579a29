/*
 * Draws the program's icon from one table of shapes on a 16 x 16 grid. The table is both painted
 * into a pixel image and written out as SVG elements, so a change to a shape reaches both. The
 * window icon takes the pixel image, drawn afresh for each size.
 */
#include "ui/AppIcon.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

namespace {

// The drawing on a 16 x 16 grid, back to front, in colours of the 16-colour palette.
struct Shape {
    bool round;
    int left, top, width, height;
    int red, green, blue;
};

// Order matters, as later shapes cover earlier ones: the shank reaches down to 1 + 9 = 10, and the
// ball, which starts at 8, is painted over its end.
constexpr Shape kShapes[] = {
    {false, 6, 1, 4, 9, 128, 128, 128}, // the shank
    {true, 6, 8, 4, 4, 0, 0, 128},      // the ball of the cutter
    {false, 0, 12, 16, 4, 128, 64, 0},  // the work piece
};

} // namespace

QImage CarvemarkIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Pixels per grid unit: at size 32 it is 2, and the shank's box becomes 12, 2, 8, 18.
    const double u = size / 16.0;
    p.setPen(Qt::NoPen);
    for (const Shape &s : kShapes) {
        p.setBrush(QColor(s.red, s.green, s.blue));
        const QRectF box(s.left * u, s.top * u, s.width * u, s.height * u);
        if (s.round) {
            p.drawEllipse(box);
        } else {
            p.drawRect(box);
        }
    }
    return image;
}

QString CarvemarkIconSvg()
{
    QString svg =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                       "viewBox=\"0 0 16 16\">\n"
                       "  <title>Carvemark</title>\n");
    for (const Shape &s : kShapes) {
        const QString fill = QColor(s.red, s.green, s.blue).name();
        if (s.round) {
            // SVG takes a centre and radii, not a box: the ball's 6, 8, 4, 4 gives centre 8, 10
            // and radii 2, 2.
            svg +=
                QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\"/>\n")
                    .arg(s.left + s.width / 2.0)
                    .arg(s.top + s.height / 2.0)
                    .arg(s.width / 2.0)
                    .arg(s.height / 2.0)
                    .arg(fill);
        } else {
            svg += QStringLiteral(
                       "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                       .arg(s.left)
                       .arg(s.top)
                       .arg(s.width)
                       .arg(s.height)
                       .arg(fill);
        }
    }
    svg += QStringLiteral("</svg>\n");
    return svg;
}

QIcon CarvemarkIcon()
{
    QIcon icon;
    for (int size : {16, 32}) {
        icon.addPixmap(QPixmap::fromImage(CarvemarkIconImage(size)));
    }
    return icon;
}
