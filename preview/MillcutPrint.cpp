#include "preview/MillcutPrint.h"

#include <QPainter>
#include <QPrinter>

#include "preview/MillcutImage.h"

std::string PrintMillcutPicture(const MillcutBitmap &bitmap, QPrinter &printer)
{
    if (printer.docName().isEmpty())
        printer.setDocName(QStringLiteral("Millcut picture"));
    QPainter painter;
    if (!painter.begin(&printer))
        return "The printer could not start the print job.";
    // The painter works in printer pixels over the printable area, whose size width() and
    // height() give: drawing the image unscaled puts one printer pixel per bitmap pixel.
    PaintMillcutPicture(painter, bitmap, printer.width(), printer.height());
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return "The printer could not finish the print job.";
    return {};
}
