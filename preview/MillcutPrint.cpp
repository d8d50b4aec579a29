#include "preview/MillcutPrint.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPrinter>

#include "preview/MillcutImage.h"

namespace {

// The printable area in inches for the printer's current page and orientation.
QSizeF PrintableInches(const QPrinter &printer)
{
    return printer.pageLayout().paintRect(QPageLayout::Inch).size();
}

} // namespace

int LowestFittingDpi(double widthInches, double heightInches, int pictureWidth, int pictureHeight)
{
    if (!(widthInches > 0) || !(heightInches > 0))
        return 0;
    int dpi = static_cast<int>(
        std::ceil(std::max(pictureWidth / widthInches, pictureHeight / heightInches)));
    dpi = std::max(dpi, 1);
    // The page in pixels of a resolution is truncated, as every real-to-pixel conversion is.
    while (static_cast<int>(widthInches * dpi) < pictureWidth ||
           static_cast<int>(heightInches * dpi) < pictureHeight)
        ++dpi;
    return dpi;
}

std::string PrintMillcutPicture(const MillcutBitmap &bitmap, QPrinter &printer)
{
    if (printer.docName().isEmpty())
        printer.setDocName(QStringLiteral("Millcut picture"));
    // At the printer's own resolution (1200 dpi) the picture would be 1.3 inches wide: it is
    // printed as large as it fits instead, turned when that makes it larger.
    const QPageLayout::Orientation chosen = printer.pageLayout().orientation();
    const QPageLayout::Orientation turned =
        chosen == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    QSizeF page = PrintableInches(printer);
    int dpi = LowestFittingDpi(page.width(), page.height());
    printer.setPageOrientation(turned);
    const QSizeF turnedPage = PrintableInches(printer);
    const int turnedDpi = LowestFittingDpi(turnedPage.width(), turnedPage.height());
    if (turnedDpi > 0 && (dpi == 0 || turnedDpi < dpi)) {
        page = turnedPage;
        dpi = turnedDpi;
    } else {
        printer.setPageOrientation(chosen);
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return "The printer could not start the print job.";
    if (dpi == 0) {
        PaintMillcutPicture(painter, bitmap, printer.width(), printer.height());
    } else {
        // The painter starts in printer pixels over the printable area; scaled, one unit is
        // one pixel of the chosen resolution, in which the picture is centred.
        const double scale = printer.resolution() / double(dpi);
        painter.scale(scale, scale);
        PaintMillcutPicture(painter, bitmap, static_cast<int>(page.width() * dpi),
                            static_cast<int>(page.height() * dpi));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return "The printer could not finish the print job.";
    return {};
}
