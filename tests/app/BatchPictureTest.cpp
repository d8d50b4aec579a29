#include "app/Batch.h"
#include "tests/support/BatchRun.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The batch tool's picture options: --edit, --threshold and --save-picture.
class BatchPictureTest : public BatchTestBase {
protected:
    // A 3 x 1 BMP picture of the colours (red, green, blue) given.
    std::string ThreePixels(const char *name, QRgb a, QRgb b, QRgb c) const
    {
        QImage image(3, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, a);
        image.setPixel(1, 0, b);
        image.setPixel(2, 0, c);
        EXPECT_TRUE(image.save(QString::fromStdString(Path(name)), "BMP"));
        return Path(name);
    }
};

std::vector<int> PixelsOf(const std::string &bmp)
{
    Picture picture;
    picture.SetImage(ReadBmpFile(bmp));
    std::vector<int> pixels;
    for (int x = 0; x < picture.Width(); ++x) {
        pixels.push_back(picture.Pixel(x, 0));
    }
    return pixels;
}

} // namespace

TEST_F(BatchPictureTest, AppliesTheEditsInTheOrderGivenAndSavesThePicture)
{
    // Grays 85, 120 and 200.
    const std::string source =
        ThreePixels("in.bmp", qRgb(255, 0, 0), qRgb(120, 120, 120), qRgb(200, 200, 200));
    const struct {
        std::vector<std::string> words;
        std::vector<int> levels;
    } cases[] = {
        {{"--edit", "gray"}, {85, 120, 200}},
        {{"--edit", "invert"}, {170, 135, 55}},
        {{"--edit", "threshold-bw"}, {0, 0, 255}},
        {{"--edit", "threshold-bw", "--threshold", "100"}, {0, 255, 255}},
        {{"--threshold", "120", "--edit", "threshold-up"}, {85, 120, 255}},
        {{"--edit", "threshold-down", "--threshold", "121"}, {0, 0, 200}},
        {{"--edit", "threshold-down", "--edit", "invert"}, {255, 255, 55}},
        {{"--edit", "invert", "--edit", "threshold-down"}, {170, 0, 0}},
        {{"--edit", "invert", "--edit", "invert"}, {85, 120, 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        std::vector<std::string> args = {source, "--save-picture", Path("out.bmp")};
        args.insert(args.end(), c.words.begin(), c.words.end());
        ASSERT_EQ(Run(args), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        std::vector<int> expected;
        for (int level : c.levels) {
            expected.push_back(level * 0x010101);
        }
        EXPECT_EQ(PixelsOf(Path("out.bmp")), expected);
    }
    // Only the picture was asked for: no program was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(BatchPictureTest, SavesAJpegPictureExactlyAsSavePictureDoes)
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            image.setPixel(x, y, qRgb(x * 6, y * 8, 100));
        }
    }
    const std::string jpeg = Path("photo.JPG");
    ASSERT_TRUE(image.save(QString::fromStdString(jpeg), "JPEG"));

    ASSERT_EQ(Run({jpeg, "--save-picture", Path("batch.bmp")}), 0) << err.str();
    ASSERT_EQ(Run({jpeg, "--edit", "gray", "--save-picture", Path("batch-gray.bmp")}), 0);

    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, jpeg, {});
    ASSERT_TRUE(SavePictureFile(picture, Path("window.bmp")).Ok());
    class Host : public EditHost {
        int ThresholdLevel() override { return 150; }
        void ShowProgress(const std::string &) override {}
        bool ProcessMessages() override { return true; }
    } host;
    RunEdit(picture, PictureEdit::Gray, host);
    ASSERT_TRUE(SavePictureFile(picture, Path("window-gray.bmp")).Ok());

    EXPECT_EQ(ReadFile(dir / "batch.bmp"), ReadFile(dir / "window.bmp"));
    EXPECT_EQ(ReadFile(dir / "batch-gray.bmp"), ReadFile(dir / "window-gray.bmp"));
    EXPECT_NE(ReadFile(dir / "batch.bmp"), ReadFile(dir / "batch-gray.bmp"));
}

TEST_F(BatchPictureTest, MakesTheProgramFromTheEditedPicture)
{
    // Gray 100 everywhere: thresholded at 150 it is black, like the black picture.
    QImage gray(60, 20, QImage::Format_RGB32);
    gray.fill(qRgb(100, 100, 100));
    ASSERT_TRUE(gray.save(QString::fromStdString(Path("gray.bmp")), "BMP"));
    QImage black(60, 20, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    ASSERT_TRUE(black.save(QString::fromStdString(Path("black.bmp")), "BMP"));
    const std::vector<std::string> job = {"--size-x", "0.5", "--size-y", "0.2", "--no-vertical"};

    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), job.begin(), job.end());
        EXPECT_EQ(Run(args), 0) << err.str();
    };
    run({Path("gray.bmp"), "-o", Path("plain.nc")});
    run({Path("gray.bmp"), "-o", Path("edited.nc"), "--edit", "threshold-bw", "--save-picture",
         Path("edited.bmp")});
    run({Path("black.bmp"), "-o", Path("black.nc")});
    EXPECT_EQ(ReadFile(dir / "edited.nc"), ReadFile(dir / "black.nc"));
    EXPECT_NE(ReadFile(dir / "plain.nc"), ReadFile(dir / "black.nc"));
    EXPECT_EQ(PixelsOf(Path("edited.bmp"))[0], 0);
}

TEST_F(BatchPictureTest, RefusesBadPictureWordsWithoutWritingAnything)
{
    const std::string source = ThreePixels("in.bmp", qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{source, "-o", Path("x.nc"), "--edit", "blur"},
         "--edit takes gray, invert, threshold-bw, threshold-up or threshold-down, not \"blur\"."},
        {{source, "-o", Path("x.nc"), "--edit"}, "--edit needs a value."},
        {{source, "-o", Path("x.nc"), "--threshold", "256"},
         "--threshold takes a whole number from 0 to 255, not \"256\"."},
        {{source, "-o", Path("x.nc"), "--threshold", "-1"},
         "--threshold takes a whole number from 0 to 255, not \"-1\"."},
        {{"--no-picture", "--save-picture", Path("x.bmp")},
         "--save-picture needs a picture; it cannot go with --no-picture."},
        {{source, "--save-picture", ""}, "--save-picture needs a file name."},
        {{source, "-o", Path("x.nc"), "--save-picture", Path("no-folder/x.bmp")},
         "Cannot create " + Path("no-folder/x.bmp") + ": No such file or directory."},
        {{Path("scan.gif"), "--save-picture", Path("x.bmp")},
         "Cannot load \"" + Path("scan.gif") +
             "\": the extension .gif is not a picture type Carvemark reads (.bmp, .jpg, .jpeg, "
             ".jpe or .png)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), 1);
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}
