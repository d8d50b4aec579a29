#include "preview/MillcutImage.h"

#include <QPainter>

QImage MillcutImage(const MillcutBitmap &bitmap)
{
    // The packed rows are Format_Mono as they stand: high bit first, 0 black, 1 white.
    QImage image(bitmap.Bits(), MillcutBitmap::kWidth, MillcutBitmap::kHeight,
                 MillcutBitmap::kBytesPerLine, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}

void PaintMillcutPicture(QPainter &painter, const MillcutBitmap &bitmap, int pageWidth,
                         int pageHeight)
{
    const PrintPlacement at = MillcutPrintPlacement(pageWidth, pageHeight);
    painter.drawImage(QPoint(at.x, at.y), MillcutImage(bitmap));
}
