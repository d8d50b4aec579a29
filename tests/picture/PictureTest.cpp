/*
 * Checks the Picture class, which wraps a QImage and offers pixels as ints with red lowest and
 * blue highest, whatever the layout beneath. Reads outside the picture give -1 and writes outside
 * are ignored. A picture with a palette turns into RGB32 before its first write, while layouts
 * that already hold every colour are kept. RewriteColumns applies a LevelRule to a range of
 * columns, and its results are compared with the rule worked out pixel by pixel. No write may
 * reach a QImage or Picture copied earlier.
 */
#include "picture/Picture.h"

#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Every pixel has palette index 0 except (1, 0), which has index 1; fill and setPixel take indices
// in this format. The width must be at least 2 for that pixel to exist.
QImage Indexed(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    image.fill(0);
    image.setPixel(1, 0, 1);
    return image;
}

} // namespace

TEST(Picture, IsEmptyUntilAPictureIsSet)
{
    Picture picture;
    EXPECT_TRUE(picture.IsEmpty());
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(picture.Height(), 0);
    // Colours run from 0 to 0xFFFFFF, so -1 cannot be mistaken for one, not even for black.
    EXPECT_EQ(picture.Pixel(0, 0), -1);
    picture.SetPixel(0, 0, 0x123456); // nothing to write into
    EXPECT_TRUE(picture.Image().isNull());
}

TEST(Picture, ReadsEveryLayoutAsRedPlus256GreenPlus65536Blue)
{
    QImage rgb32(3, 2, QImage::Format_RGB32);
    rgb32.fill(qRgb(1, 2, 3));
    rgb32.setPixel(2, 1, qRgb(255, 128, 0));
    QImage argb32(3, 2, QImage::Format_ARGB32);
    argb32.fill(qRgba(1, 2, 3, 0)); // alpha is not part of the colour
    argb32.setPixel(2, 1, qRgba(255, 128, 0, 90));
    QImage rgb888 = rgb32.convertToFormat(QImage::Format_RGB888);
    QImage rgb16 = rgb32.convertToFormat(QImage::Format_RGB16); // read through QImage
    // One bit per pixel, with the first pixel in the highest bit; MonoLSB starts at the lowest.
    // The odd pixel in column 2 would come out elsewhere if the two orders were confused.
    QImage mono(3, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(1, 2, 3), qRgb(255, 128, 0)});
    mono.fill(0);
    mono.setPixel(2, 1, 1);
    QImage monoLsb = mono.convertToFormat(QImage::Format_MonoLSB);
    QImage indexed = Indexed(3, 2);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(255, 128, 0)});
    indexed.fill(0);
    indexed.setPixel(2, 1, 1);

    // RGB16 loses precision, so its values differ: green 128 is kept in six bits as 32 and widens
    // to 130 (0x82), while 1, 2 and 3 all drop to 0.
    const struct {
        const char *name;
        QImage image;
        int corner; // pixel (2, 1)
        int other;  // every other pixel
    } cases[] = {
        {"RGB32", rgb32, 0x0080FF, 0x030201},      {"ARGB32", argb32, 0x0080FF, 0x030201},
        {"RGB888", rgb888, 0x0080FF, 0x030201},    {"RGB16", rgb16, 0x0082FF, 0x000000},
        {"Mono", mono, 0x0080FF, 0x030201},        {"MonoLSB", monoLsb, 0x0080FF, 0x030201},
        {"Indexed8", indexed, 0x0080FF, 0x030201},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        picture.SetImage(c.image);
        EXPECT_FALSE(picture.IsEmpty());
        EXPECT_EQ(picture.Width(), 3);
        EXPECT_EQ(picture.Height(), 2);
        EXPECT_EQ(picture.Pixel(2, 1), c.corner);
        EXPECT_EQ(picture.Pixel(0, 0), c.other);
        EXPECT_EQ(picture.Pixel(1, 1), c.other);
        for (const auto &[x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}}) {
            EXPECT_EQ(picture.Pixel(x, y), -1) << x << ", " << y;
        }
        // Many at once, inside and outside, as the cutter footprint reads them.
        const int xs[] = {2, 0, 1, -1, 0, 3, 0, 3, -2147483647 - 1};
        const int ys[] = {1, 0, 1, 0, -1, 0, 2, 2, 0};
        int colors[9];
        picture.Pixels(xs, ys, 9, colors);
        const int expected[] = {c.corner, c.other, c.other, -1, -1, -1, -1, -1, -1};
        EXPECT_EQ(std::vector<int>(colors, colors + 9), std::vector<int>(expected, expected + 9));
    }
}

TEST(Picture, AnIndexPastAShortPaletteReadsBlack)
{
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(9, 9, 9)});
    image.fill(0);
    image.scanLine(0)[1] = 7; // QImage::setPixel refuses such an index; a file may hold one
    Picture picture;
    picture.SetImage(image);
    EXPECT_EQ(picture.Pixel(0, 0), 0x090909);
    // Black, not -1: the pixel is inside the picture and only its palette entry is absent.
    EXPECT_EQ(picture.Pixel(1, 0), 0);
}

TEST(Picture, WritesAPixelAndTurnsAPaletteIntoColourFirst)
{
    Picture picture;
    picture.SetImage(Indexed(3, 2));
    picture.SetPixel(2, 1, 0x332211);
    picture.SetPixel(3, 0, 0xFFFFFF); // outside: ignored
    picture.SetPixel(-1, 0, 0xFFFFFF);
    EXPECT_EQ(picture.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.Pixel(2, 1), 0x332211);
    // Untouched pixels keep their palette colour through the conversion: (200, 100, 50) reads as
    // 0x3264C8.
    EXPECT_EQ(picture.Pixel(1, 0), 0x3264C8);
    EXPECT_EQ(picture.Pixel(0, 0), 0x1E140A);
    EXPECT_EQ(picture.Image().pixel(2, 1), qRgb(0x11, 0x22, 0x33));

    QImage rgb888(2, 1, QImage::Format_RGB888);
    rgb888.fill(qRgb(0, 0, 0));
    picture.SetImage(rgb888);
    picture.SetPixel(1, 0, 0x030201);
    EXPECT_EQ(picture.Image().format(), QImage::Format_RGB888); // holds every colour already
    EXPECT_EQ(picture.Pixel(1, 0), 0x030201);
    EXPECT_EQ(picture.Pixel(0, 0), 0);
}

TEST(Picture, WritingNeverChangesACopyTakenOfTheImage)
{
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(qRgb(10, 10, 10));
    Picture picture;
    picture.SetImage(source);
    // QImage copies share pixel data until one of them detaches, so Picture has to detach before
    // writing, both for single pixels and for whole columns.
    const QImage shown = picture.Image();
    picture.SetPixel(0, 0, 0xFFFFFF);
    picture.RewriteColumns(1, 3, LevelRule{255, 256, 0}); // every gray below 256: black
    EXPECT_EQ(source.pixel(0, 0), qRgb(10, 10, 10));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(10, 10, 10));
    EXPECT_EQ(shown.pixel(1, 1), qRgb(10, 10, 10));
    EXPECT_EQ(picture.Pixel(0, 0), 0xFFFFFF);
    EXPECT_EQ(picture.Pixel(1, 1), 0);

    // Copying a Picture gives the same independence, so a kept copy can serve as a snapshot.
    const Picture copy = picture;
    picture.SetPixel(3, 3, 0x0000FF);
    EXPECT_EQ(copy.Pixel(3, 3), 0x0A0A0A);
    EXPECT_EQ(picture.Pixel(3, 3), 0x0000FF);
}

TEST(Picture, RewritesColumnsToTheGrayOfEachSum)
{
    // The four formats cover 32-bit pixels with and without alpha, packed three-byte pixels and a
    // palette that must be converted first.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888,
                                  QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        SCOPED_TRACE(int(format));
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 0));
        image.setPixel(1, 2, qRgb(255, 255, 254));
        Picture picture;
        picture.SetImage(format == QImage::Format_Indexed8
                             ? image.convertToFormat(format, Qt::ThresholdDither)
                             : image.convertToFormat(format));
        // The end column is not included: columns 1 and 2 change and column 3 stays red. A default
        // LevelRule writes the plain gray.
        picture.RewriteColumns(1, 3, LevelRule{});
        picture.RewriteColumns(5, 9, LevelRule{}); // past the right edge: nothing
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(picture.Pixel(0, y), 0x0000FF);
            EXPECT_EQ(picture.Pixel(2, y), 0x555555);
            EXPECT_EQ(picture.Pixel(3, y), 0x0000FF);
        }
        EXPECT_EQ(picture.Pixel(1, 2), 0xFEFEFE);
        // Rewriting the colour channels must leave the pixel opaque.
        EXPECT_EQ(qAlpha(picture.Image().pixel(2, 0)), 255);
    }
}

TEST(Picture, RewritesEverySumByTheRule)
{
    // One pixel for every sum red + green + blue from 0 to 765, in a row whose length is no
    // multiple of the four pixels done at a time.
    QImage image(766, 1, QImage::Format_RGB32);
    for (int sum = 0; sum <= 765; ++sum) {
        // Fills red first, then green, then blue: sum 600 becomes 255, 255 and 90, whose gray is
        // 200. Covering every sum exposes an error in the division by 3 at any step, such as 764
        // giving 254 and 765 giving 255. The row of 766 is 191 groups of four and two pixels left
        // over.
        const int r = std::min(sum, 255);
        const int g = std::min(sum - r, 255);
        image.setPixel(sum, 0, qRgb(r, g, sum - r - g));
    }
    // Besides plain gray, inversion and thresholds, the list holds extremes: above -1 turns
    // everything white, and {255, 255, 0} clears all but 255. {254, 3, 255} uses all three parts
    // at once: 255 stays white, 2 goes to 0 and 3 flips to 252.
    const LevelRule rules[] = {{255, 0, 0},   {255, 0, 255}, {100, 256, 0}, {-1, 0, 0},
                               {255, 200, 0}, {254, 3, 255}, {0, 0, 0},     {255, 255, 0}};
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        for (const LevelRule &rule : rules) {
            SCOPED_TRACE(testing::Message() << int(format) << ": above " << rule.above << ", below "
                                            << rule.below << ", flip " << rule.flip);
            Picture picture;
            picture.SetImage(image.convertToFormat(format));
            picture.RewriteColumns(0, 766, rule);
            for (int sum = 0; sum <= 765; ++sum) {
                const int gray = sum / 3;
                const int level = gray > rule.above   ? 255
                                  : gray < rule.below ? 0
                                                      : gray ^ rule.flip;
                ASSERT_EQ(picture.Pixel(sum, 0), level * 0x010101) << "sum " << sum;
            }
        }
    }
}
