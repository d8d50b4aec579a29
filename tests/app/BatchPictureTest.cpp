/*
 * Runs the batch tool on small pictures built in code, so that every expected pixel can be worked
 * out by hand. Each test writes its input as BMP or JPEG into the test folder, calls Run with
 * command line words, then reads back the saved picture or NC program. Picture results are checked
 * as pixel values, while programs and JPEG conversions are compared byte for byte with a second
 * result reached another way. Refused options are checked by the exact error text and by the
 * number of files left in the folder.
 */
#include "app/Batch.h"
#include "app/BatchEdits.h"
#include "tests/support/BatchRun.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QImage>
#include <QTransform>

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
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // do not compile in a function that returns a string.
        EXPECT_TRUE(image.save(QString::fromStdString(Path(name)), "BMP"));
        return Path(name);
    }
};

// Reads the top row only, left to right, which is the whole picture for the 3 x 1 inputs. Each
// value holds all three channels of the pixel.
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
    // The last cases show that order matters: threshold-down then invert takes 85, 120, 200
    // through 0, 0, 200 to 255, 255, 55, while invert first gives 170, 135, 55 and then 170, 0, 0.
    // That case also holds the default threshold above 135 and no higher than 170. --threshold
    // stands both before and after --edit, since its place among the words must not matter.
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
        // A failed run must end the test here: every case saves to the same out.bmp, so going on
        // would compare the picture left by the case before.
        ASSERT_EQ(Run(args), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        std::vector<int> expected;
        for (int level : c.levels) {
            // Repeats the level in all three channels: 85 is 0x55 and becomes 0x555555. This also
            // proves that the red pixel really turned gray.
            expected.push_back(level * 0x010101);
        }
        EXPECT_EQ(PixelsOf(Path("out.bmp")), expected);
    }
    // Only the picture was asked for: no program was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(BatchPictureTest, RunsTheCarversEditsInTheOrderGiven)
{
    // Levels 10 .. 60, 3 x 2; a colour pixel turns gray first.
    QImage image(3, 2, QImage::Format_RGB32);
    // Six different levels, so that a turn or mirror in the wrong direction cannot give the
    // expected rows by chance.
    const int levels[2][3] = {{10, 20, 30}, {40, 50, 60}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            image.setPixel(x, y, qRgb(levels[y][x], levels[y][x], levels[y][x]));
        }
    }
    // The mean of 30, 0 and 0 is 10, the level this pixel has in the table, so the expected rows
    // hold only if the colour is made gray.
    image.setPixel(0, 0, qRgb(30, 0, 0));
    const std::string source = Path("in.bmp");
    ASSERT_TRUE(image.save(QString::fromStdString(source), "BMP"));
    // Expected rows run from the top, and their shape is part of the check: a quarter turn makes 3
    // x 2 into 2 x 3. The levels cases stretch linearly, so 20 between 10 and 60 becomes (20 - 10)
    // * 255 / 50 = 51. The border of 1.5 in is 1.5 * 3 / 4 = 1.125 pixels across and 1.5 * 2 / 2 =
    // 1.5 down, which gives one column at each side and two rows above and below.
    const struct {
        std::vector<std::string> words;
        std::vector<std::vector<int>> levels;
    } cases[] = {
        {{"--edit", "mirror"}, {{30, 20, 10}, {60, 50, 40}}},
        {{"--edit", "flip"}, {{40, 50, 60}, {10, 20, 30}}},
        {{"--edit", "rotate:90"}, {{40, 10}, {50, 20}, {60, 30}}},
        {{"--edit", "rotate:270"}, {{30, 60}, {20, 50}, {10, 40}}},
        {{"--edit", "rotate:180"}, {{60, 50, 40}, {30, 20, 10}}},
        {{"--edit", "levels:10,60,1"}, {{0, 51, 102}, {153, 204, 255}}},
        {{"--edit", "auto-levels"}, {{0, 51, 102}, {153, 204, 255}}},
        // Inverted 245 235 225 / 215 205 195, mirrored, then stretched from 195 to 245.
        {{"--edit", "invert", "--edit", "mirror", "--edit", "levels:195,245,1"},
         {{153, 204, 255}, {0, 51, 102}}},
        {{"--edit", "smooth:0"}, {{10, 20, 30}, {40, 50, 60}}},
        // 3 pixels over 4 in: a quarter inch is a fifth of a pixel along X, 0.2 of one along Y.
        {{"--edit", "border:1.5,black", "--size-y", "2"},
         {{0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0},
          {0, 10, 20, 30, 0},
          {0, 40, 50, 60, 0},
          {0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        std::vector<std::string> args = {source, "--save-picture", Path("out.bmp")};
        args.insert(args.end(), c.words.begin(), c.words.end());
        ASSERT_EQ(Run(args), 0) << err.str();
        Picture picture;
        picture.SetImage(ReadBmpFile(Path("out.bmp")));
        // Sized from the picture read back, not from the expected rows, so a result of the wrong
        // size shows up as a plain mismatch.
        std::vector<std::vector<int>> got(std::size_t(picture.Height()));
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                // The lowest channel is enough to give the level of a gray pixel.
                got[std::size_t(y)].push_back(picture.Pixel(x, y) & 0xFF);
            }
        }
        EXPECT_EQ(got, c.levels);
    }
}

// Compares whole programs: editing the picture in the tool must give the same bytes as handing it
// a picture already turned or framed, with the matching sizes typed in.
TEST_F(BatchPictureTest, TurnsAndBordersCarryTheAreaWithThePicture)
{
    // A 6 x 3 picture over 0.6 x 0.3 in: ten pixels per inch each way.
    QImage image(6, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Runs from 0 to 220, so it fits a byte, and no two pixels are equal: a step in x adds
            // 40, while y adds 20 at most.
            image.scanLine(y)[x] = static_cast<std::uint8_t>(40 * x + 10 * y);
        }
    }
    ASSERT_TRUE(image.save(QString::fromStdString(Path("in.bmp")), "BMP"));
    // Qt's y axis points down, so a positive angle turns clockwise, the same way as rotate:90. The
    // result is 3 x 6.
    const QImage turned = image.transformed(QTransform().rotate(90));
    ASSERT_TRUE(turned.save(QString::fromStdString(Path("turned.bmp")), "BMP"));
    QImage framed(8, 5, QImage::Format_Grayscale8);
    framed.fill(255);
    for (int y = 0; y < 3; ++y) {
        // Copied row by row because QImage pads each scan line to a multiple of four bytes. The
        // offsets of one row and one byte leave a white frame one pixel wide.
        std::memcpy(framed.scanLine(y + 1) + 1, image.scanLine(y), 6);
    }
    ASSERT_TRUE(framed.save(QString::fromStdString(Path("framed.bmp")), "BMP"));
    const std::vector<std::string> job = {"--cutter", "0.05", "--depth", "0.1"};
    // Takes args by value so the shared cutter and depth can be added to each call's own copy;
    // both sides of a comparison then differ only in picture, size and edit.
    const auto program = [&](std::vector<std::string> args, const std::string &name) {
        args.insert(args.end(), job.begin(), job.end());
        args.insert(args.end(), {"-o", Path(name)});
        EXPECT_EQ(Run(args), 0) << err.str();
        return ReadFile(dir / name);
    };
    // A quarter turn exchanges Size X and Size Y.
    EXPECT_EQ(program({Path("in.bmp"), "--size-x", "0.6", "--size-y", "0.3", "--edit", "rotate:90"},
                      "a.nc"),
              program({Path("turned.bmp"), "--size-x", "0.3", "--size-y", "0.6"}, "b.nc"));
    // A border of 0.1 in is one pixel each way, and the area grows by two of them.
    EXPECT_EQ(program({Path("in.bmp"), "--size-x", "0.6", "--size-y", "0.3", "--edit",
                       "border:0.1,white"},
                      "c.nc"),
              program({Path("framed.bmp"), "--size-x", "0.8", "--size-y", "0.5"}, "d.nc"));
}

TEST_F(BatchPictureTest, SavesAJpegPictureExactlyAsSavePictureDoes)
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            image.setPixel(x, y, qRgb(x * 6, y * 8, 100));
        }
    }
    // The capital extension is deliberate input: the tool has to accept it as a JPEG. The format
    // is named when saving, so Qt does not depend on the extension.
    const std::string jpeg = Path("photo.JPG");
    ASSERT_TRUE(image.save(QString::fromStdString(jpeg), "JPEG"));

    ASSERT_EQ(Run({jpeg, "--save-picture", Path("batch.bmp")}), 0) << err.str();
    ASSERT_EQ(Run({jpeg, "--edit", "gray", "--save-picture", Path("batch-gray.bmp")}), 0);

    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, jpeg, {});
    // Has to be saved before RunEdit, which changes this same picture in place.
    ASSERT_TRUE(SavePictureFile(picture, Path("window.bmp")).Ok());
    // The least host that RunEdit can work with: a fixed threshold level, progress text dropped,
    // and no window needed.
    class Host : public EditHost {
        int ThresholdLevel() override { return 150; }
        void ShowProgress(const std::string &) override {}
        bool ProcessMessages() override { return true; }
    } host;
    RunEdit(picture, PictureEdit::Gray, host);
    ASSERT_TRUE(SavePictureFile(picture, Path("window-gray.bmp")).Ok());

    EXPECT_EQ(ReadFile(dir / "batch.bmp"), ReadFile(dir / "window.bmp"));
    EXPECT_EQ(ReadFile(dir / "batch-gray.bmp"), ReadFile(dir / "window-gray.bmp"));
    // Without this, a gray edit that did nothing on either path would still pass the two
    // comparisons above.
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
    // Shared by all three runs, so that the programs can differ only through the picture.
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
    // Shows that the picture matters to the program; otherwise the equality above would hold even
    // if the edit were ignored.
    EXPECT_NE(ReadFile(dir / "plain.nc"), ReadFile(dir / "black.nc"));
    EXPECT_EQ(PixelsOf(Path("edited.bmp"))[0], 0);
}

TEST_F(BatchPictureTest, RefusesBadPictureWordsWithoutWritingAnything)
{
    const std::string source = ThreePixels("in.bmp", qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9));
    // Some cases rest on more than the bad word. The smooth limit follows the units: 0.25 in is
    // 6.35 mm, so 6.4 is just over. scan.gif is never created, so its message shows that the
    // extension is judged before the file is looked for. The no-folder case also asks for a
    // program, which must not be left behind when the picture cannot be saved.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{source, "-o", Path("x.nc"), "--edit", "blur"},
         "--edit takes " + std::string(kBatchEditNames) + ", not \"blur\"."},
        {{source, "-o", Path("x.nc"), "--edit", "levels:10,5,1"},
         "--edit levels' white point must lie above its black point."},
        {{source, "-o", Path("x.nc"), "--edit", "levels:0,255,6"},
         "--edit levels' gamma lies from 0.2 to 5, not \"6\"."},
        {{source, "-o", Path("x.nc"), "--edit", "levels:0,255"},
         "--edit levels takes B,W,G (black, white, gamma), not \"0,255\"."},
        {{source, "-o", Path("x.nc"), "--edit", "smooth:0.3"},
         "--edit smooth takes a radius from 0 to 0.25, not \"0.3\"."},
        {{source, "-o", Path("x.nc"), "--units", "mm", "--edit", "smooth:6.4"},
         "--edit smooth takes a radius from 0 to 6.35, not \"6.4\"."},
        {{source, "-o", Path("x.nc"), "--edit", "rotate:45"},
         "--edit rotate takes 90, 180 or 270 (degrees clockwise), not \"45\"."},
        {{source, "-o", Path("x.nc"), "--edit", "border:0.1,grey"},
         "--edit border takes W,white or W,black, not \"0.1,grey\"."},
        {{source, "-o", Path("x.nc"), "--edit", "mirror:1"},
         "--edit takes " + std::string(kBatchEditNames) + ", not \"mirror:1\"."},
        {{source, "-o", Path("x.nc"), "--size-x", "0", "--edit", "smooth:0.1"},
         "--edit smooth and border measure on the area: --size-x must be a positive number."},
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
        // Compares the whole of err, so a second message or a stray warning fails the case too.
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        // The one file is in.bmp. Counting after each case, rather than once at the end, ties a
        // leftover file to the words that made it.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}
