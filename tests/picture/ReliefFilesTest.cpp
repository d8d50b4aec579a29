#include "picture/ReliefFiles.h"

#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"

// The relief asked for reads the pixel the engine's depth sample reads: the area of 4 x 2 inches
// on a picture of 4 x 2 pixels, one cell per inch, no border.
TEST(ReliefFiles, WantedReliefReadsThePixelsTheEngineReads)
{
    const VectorPicture picture(4, 2, [](int x, int y) { return Gray(y == 0 ? 51 * x : 255); });
    const ReliefGrid grid = MakeReliefGrid(4, 2, 0, 1);
    const std::vector<float> wanted = WantedReliefOfPicture(grid, picture, 4, 2, 0.2f);
    ASSERT_EQ(wanted.size(), 8u);
    // Row 0 (Y = 1.5) reads picture row 0, column 0..3; row 1 (Y = 0.5) picture row 1: white.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const float fraction = static_cast<float>(1.0 - 51 * i / 255.0);
        EXPECT_EQ(wanted[size_t(i)], static_cast<float>(-(double(fraction) * 0.2f)));
        EXPECT_EQ(wanted[size_t(4 + i)], 0.0f);
    }
    // A cell whose centre lies on the area's right edge reads one column beyond: white. With
    // two cells per inch and a border of 0.25 in, column 8 is centred on X = 4.
    const ReliefGrid edged = MakeReliefGrid(4, 2, 0.25, 2);
    const VectorPicture black(4, 2, [](int, int) { return 0; });
    const std::vector<float> edge = WantedReliefOfPicture(edged, black, 4, 2, 0.2f);
    EXPECT_DOUBLE_EQ(edged.CellX(8), 4.0);
    EXPECT_EQ(edge[size_t(1 * edged.columns + 8)], 0.0f);
    EXPECT_EQ(edge[size_t(1 * edged.columns + 7)], -0.2f);
    // Cells of the border outside the area ask for nothing.
    const ReliefGrid wide = MakeReliefGrid(4, 2, 0.5, 2);
    EXPECT_TRUE(std::isnan(WantedReliefOfPicture(wide, black, 4, 2, 0.2f)[0]));
}

class ReliefFilesTest : public TempFolderTest {};

// The 16-bit heightmap reads back with its levels and its text chunks.
TEST_F(ReliefFilesTest, HeightmapRoundTrip)
{
    HeightField field;
    field.grid = MakeReliefGrid(0.5, 0.25, 0.03125, 20); // 11 x 6 cells
    ASSERT_EQ(field.grid.columns, 11);
    ASSERT_EQ(field.grid.rows, 6);
    for (int k = 0; k < 66; ++k) {
        field.z.push_back(static_cast<float>(-0.25 * k / 65.0));
    }
    const std::string path = Path("height.png");
    ASSERT_TRUE(SaveReliefFile(HeightmapPngBytes(field, 0.25), path).Ok());
    QImageReader reader(QString::fromStdString(path));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(image.width(), 11);
    EXPECT_EQ(image.height(), 6);
    const std::vector<uint16_t> levels = HeightmapLevels(field, 0.25);
    for (int j = 0; j < 6; ++j) {
        const auto *line = reinterpret_cast<const uint16_t *>(image.constScanLine(j));
        for (int i = 0; i < 11; ++i) {
            ASSERT_EQ(line[i], levels[size_t(j * 11 + i)]) << i << " " << j;
        }
    }
    EXPECT_EQ(levels.front(), 65535);
    EXPECT_EQ(levels.back(), 0);
    EXPECT_EQ(image.text("CellsPerInch"), "20");
    EXPECT_EQ(image.text("OriginX"), "-0.03125");
    EXPECT_EQ(image.text("OriginY"), "0.28125");
    EXPECT_EQ(image.text("Depth"), "0.25");
}

TEST_F(ReliefFilesTest, ViewsAreRgbPngs)
{
    RgbImage view;
    view.width = 2;
    view.height = 1;
    view.rgb = {230, 20, 20, 20, 80, 240};
    const std::string path = Path("view.png");
    ASSERT_TRUE(SaveReliefFile(RgbPngBytes(view), path).Ok());
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(230, 20, 20));
    EXPECT_EQ(image.pixel(1, 0), qRgb(20, 80, 240));
    // A folder that does not exist: a message, no file.
    EXPECT_FALSE(SaveReliefFile(RgbPngBytes(view), Path("missing/view.png")).Ok());
}
