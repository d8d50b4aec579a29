#include "preview/MillcutImage.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>
#include <unistd.h>

#include "preview/MillcutPrint.h"

namespace {

// A picture with a dot of the pen in two opposite corners: (0..1, 0..1) and (1598..1599,
// 1198..1199) black.
MillcutBitmap CornerDots()
{
    MillcutBitmap bitmap;
    bitmap.MoveTo(0, 0);
    bitmap.LineTo(0, 0);
    bitmap.MoveTo(1599, 1199);
    bitmap.LineTo(1599, 1199);
    return bitmap;
}

constexpr QRgb kPage = 0xFF808080;

} // namespace

TEST(MillcutImage, ShowsTheBitmapWithoutCopyingIt)
{
    MillcutBitmap bitmap = CornerDots();
    const QImage image = MillcutImage(bitmap);
    EXPECT_EQ(image.size(), QSize(1600, 1200));
    EXPECT_EQ(image.format(), QImage::Format_Mono);
    EXPECT_EQ(image.constBits(), bitmap.Bits());
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1599, 1199), qRgb(0, 0, 0));

    // Drawing shows through at once.
    bitmap.MoveTo(800, 600);
    bitmap.LineTo(800, 600);
    EXPECT_EQ(image.pixel(800, 600), qRgb(0, 0, 0));
}

TEST(MillcutImage, PaintsOnePixelPerBitmapPixelCentredOnThePage)
{
    const MillcutBitmap bitmap = CornerDots();
    const struct {
        int pageWidth, pageHeight;
        int x, y; // where the picture's top-left corner lands
    } cases[] = {
        {2000, 1500, 200, 150}, {1599, 1201, 0, 0}, {1597, 1197, -1, -1}, // cut at the page edge
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pageWidth) + " x " + std::to_string(c.pageHeight));
        QImage page(c.pageWidth, c.pageHeight, QImage::Format_RGB32);
        page.fill(kPage);
        {
            QPainter painter(&page);
            PaintMillcutPicture(painter, bitmap, c.pageWidth, c.pageHeight);
        }
        // Pixels of the picture (or just outside it) that land on the page.
        auto check = [&](int x, int y, QRgb want) {
            if (page.valid(c.x + x, c.y + y)) {
                EXPECT_EQ(page.pixel(c.x + x, c.y + y), want) << x << "," << y;
            }
        };
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        check(0, 0, black);
        check(1, 1, black);
        check(2, 1, white);
        check(1, 2, white);
        check(1598, 1198, black);
        check(1597, 1198, white);
        check(1599, 1199, black);
        check(-1, -1, kPage);
        check(1600, 1200, kPage);
        check(1600, 0, kPage);
    }
}

TEST(MillcutImage, PrintsOnePageToAPdfFile)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("carvemark-millcut-" + std::to_string(getpid()) + ".pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path.string()));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        printer.setPageOrientation(QPageLayout::Portrait);
        EXPECT_EQ(PrintMillcutPicture(CornerDots(), printer), "");
        EXPECT_EQ(printer.docName(), "Millcut picture");
        // A4 less 10 mm margins is 7.48 x 10.91 inches upright (214 pixels per inch) and
        // 10.91 x 7.48 turned (147): the page is turned.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    EXPECT_EQ(pages, 1);
}

TEST(MillcutPrint, PrintsAsLargeAsItFitsAtAWholeNumberOfPixelsPerInch)
{
    const struct {
        double width, height; // printable inches
        int dpi;
    } cases[] = {
        {8.0, 10.5, 200},    // Letter upright: the width decides
        {10.5, 8.0, 153},    // Letter turned: 1606 x 1224 pixels of 1/153 inch
        {16.0, 12.0, 100},   // exactly
        {7.5, 10.0, 214},    // 213.3 rounds up
        {5.33, 4.0, 301},    // 5.33 x 300 = 1599 pixels: one short
        {1600.0, 1200.0, 1}, // never below one pixel per inch
        {0.0, 5.0, 0},       // no printable area
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(LowestFittingDpi(c.width, c.height), c.dpi);
    }
}

TEST(MillcutImage, ReportsAPrinterThatCannotStart)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/nonexistent-folder/carvemark/millcut.pdf");
    EXPECT_EQ(PrintMillcutPicture(CornerDots(), printer),
              "The printer could not start the print job.");
}
