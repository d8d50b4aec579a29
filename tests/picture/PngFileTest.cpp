#include "picture/PngFile.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

class PngFileTest : public TempFolderTest {};

// A 16-bit gray raster reads back with its levels and its text chunks.
TEST_F(PngFileTest, Gray16RoundTrip)
{
    std::vector<uint16_t> levels;
    for (int k = 0; k < 66; ++k) {
        levels.push_back(static_cast<uint16_t>(65535 - k * 993));
    }
    const std::string path = Path("height.png");
    ASSERT_TRUE(
        SavePngFile(Gray16PngBytes(11, 6, levels, {{"Depth", "0.25"}, {"OriginX", "-1"}}), path)
            .Ok());
    QImageReader reader(QString::fromStdString(path));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(image.width(), 11);
    EXPECT_EQ(image.height(), 6);
    for (int j = 0; j < 6; ++j) {
        const auto *line = reinterpret_cast<const uint16_t *>(image.constScanLine(j));
        for (int i = 0; i < 11; ++i) {
            ASSERT_EQ(line[i], levels[size_t(j * 11 + i)]) << i << " " << j;
        }
    }
    EXPECT_EQ(image.text("Depth"), "0.25");
    EXPECT_EQ(image.text("OriginX"), "-1");
}

TEST_F(PngFileTest, RgbRastersAndFailures)
{
    const std::vector<uint8_t> rgb = {230, 20, 20, 20, 80, 240};
    const std::string path = Path("view.png");
    ASSERT_TRUE(SavePngFile(RgbPngBytes(2, 1, rgb), path).Ok());
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgb(230, 20, 20));
    EXPECT_EQ(image.pixel(1, 0), qRgb(20, 80, 240));
    // A folder that does not exist: a message, no file.
    EXPECT_FALSE(SavePngFile(RgbPngBytes(2, 1, rgb), Path("missing/view.png")).Ok());
    // A raster whose bytes do not fill it cannot be encoded, and is not saved.
    EXPECT_EQ(RgbPngBytes(3, 1, rgb), "");
    EXPECT_EQ(Gray16PngBytes(0, 0, {}, {}), "");
    const SaveResult empty = SavePngFile("", Path("empty.png"));
    EXPECT_EQ(empty.error, "The picture could not be encoded as PNG.");
}
