/*
 * Checks the gray picture edits on images small enough to write out, and on generated ones where a
 * rule can be tested pixel by pixel. Gray8, Ramp16 and Grainy make the input, and Levels or Flat
 * turn a result back into numbers to compare. The edits return an optional image, which is empty
 * when the progress callback asks them to stop, so the tests assert that there is a result before
 * reading it. Both 8-bit pictures and 16-bit depth maps are covered, the latter with levels 257
 * times as high.
 */
#include "picture/GrayEdits.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/Picture.h"

namespace {

// A Format_Grayscale8 image of the given rows, each a string of levels written as characters.
QImage Gray8(const std::vector<std::vector<int>> &rows)
{
    // The first row sets the width, so rows must not be empty and no row may be shorter than the
    // first.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.scanLine(y)[x] = static_cast<std::uint8_t>(rows[std::size_t(y)][std::size_t(x)]);
        }
    }
    return image;
}

// Any format but Grayscale16 is read as one byte per pixel, so the image must be one of the two
// gray formats. The tests that rely on this check the format beforehand.
std::vector<std::vector<int>> Levels(const QImage &image)
{
    std::vector<std::vector<int>> rows(std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            rows[std::size_t(y)].push_back(
                image.format() == QImage::Format_Grayscale16
                    ? reinterpret_cast<const std::uint16_t *>(image.constScanLine(y))[x]
                    : image.constScanLine(y)[x]);
        }
    }
    return rows;
}

// Every one of the 65,536 levels once, 256 x 256, as a depth map holds them.
QImage Ramp16()
{
    // The level y * 256 + x names its own position: level 0x1234 belongs at x = 0x34, y = 0x12. A
    // misplaced pixel shows, and so does a lost low byte, which would make the pixels of a row
    // equal.
    QImage image(256, 256, QImage::Format_Grayscale16);
    for (int y = 0; y < 256; ++y) {
        auto *row = reinterpret_cast<std::uint16_t *>(image.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            row[x] = static_cast<std::uint16_t>(y * 256 + x);
        }
    }
    return image;
}

// A grainy picture with a hard-edged dark disc and a bright bar, like a scanned photograph.
QImage Grainy(int width, int height, int top)
{
    // top must be 255 or 65535. The factor top / 255 is then exactly 1 or 257, and the picture has
    // the same shapes on either scale.
    QImage image(width, height,
                 top == 255 ? QImage::Format_Grayscale8 : QImage::Format_Grayscale16);
    // The fixed seed makes the same grain on each run; the unsigned arithmetic wraps around by
    // definition.
    std::uint32_t seed = 99;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int v = 90 + int(seed >> 26) * 2 + x;
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) < 100) {
                v = 10;
            }
            // The bar covers rows 31 to 34 and the disc, of radius 10 around 20, 15, ends above
            // it, so the two do not overlap.
            if (y > 30 && y < 35) {
                v = 250;
            }
            v = std::min(v, 255) * (top / 255);
            if (top == 255) {
                image.scanLine(y)[x] = static_cast<std::uint8_t>(v);
            } else {
                reinterpret_cast<std::uint16_t *>(image.scanLine(y))[x] =
                    static_cast<std::uint16_t>(v + int(seed >> 29));
            }
        }
    }
    return image;
}

} // namespace

TEST(GrayEdits, MirrorFlipTurnAndBorderMoveEveryByte)
{
    // A row of three bytes leaves one byte of padding in QImage's four-byte aligned scan lines, so
    // an edit that took the width for the row length would fail. The six different levels tell the
    // turns and reflections apart.
    const QImage picture = Gray8({{1, 2, 3}, {4, 5, 6}});
    const struct {
        const char *edit;
        std::optional<QImage> result;
        std::vector<std::vector<int>> levels;
    } cases[] = {
        {"mirror", Mirrored(picture), {{3, 2, 1}, {6, 5, 4}}},
        {"flip", Flipped(picture), {{4, 5, 6}, {1, 2, 3}}},
        {"rotate 90 right", Turned(picture, Turn::Right90), {{4, 1}, {5, 2}, {6, 3}}},
        {"rotate 90 left", Turned(picture, Turn::Left90), {{3, 6}, {2, 5}, {1, 4}}},
        {"rotate 180", Turned(picture, Turn::Half), {{6, 5, 4}, {3, 2, 1}}},
        {"border white 1 x 2",
         Bordered(picture, 1, 2, true),
         {{255, 255, 255, 255, 255},
          {255, 255, 255, 255, 255},
          {255, 1, 2, 3, 255},
          {255, 4, 5, 6, 255},
          {255, 255, 255, 255, 255},
          {255, 255, 255, 255, 255}}},
        {"border black 2 x 0",
         Bordered(picture, 2, 0, false),
         {{0, 0, 1, 2, 3, 0, 0}, {0, 0, 4, 5, 6, 0, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit);
        ASSERT_TRUE(c.result);
        EXPECT_EQ(c.result->format(), QImage::Format_Grayscale8);
        EXPECT_EQ(Levels(*c.result), c.levels);
    }
    // The edits must leave their source untouched, since the cases share one picture.
    EXPECT_EQ(Levels(picture), (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
}

// Levels at or below black give 0 and those at or above white give the top. Between them the share
// of the way is raised to 1 / gamma: level 100 between 50 and 150 is half way, which gives 127.5,
// rounded to 128, or with gamma 0.5 255 * 0.5^2 = 63.75, rounded to 64.
TEST(GrayEdits, LevelsAtChosenPoints)
{
    const struct {
        LevelsSettings settings;
        int level;
        int expected;
    } cases[] = {
        {{0, 255, 1}, 0, 0},
        {{0, 255, 1}, 137, 137},
        {{0, 255, 1}, 255, 255},
        {{50, 150, 1}, 40, 0},
        {{50, 150, 1}, 50, 0},
        {{50, 150, 1}, 100, 128},
        {{50, 150, 1}, 150, 255},
        {{50, 150, 1}, 200, 255},
        // A gamma above 1 lightens the middle: 255 * 0.5^(1/2) = 180.3; below 1 darkens it.
        {{50, 150, 2}, 100, 180},
        {{50, 150, 0.5}, 100, 64},
        {{0, 255, 5}, 1, 84},
        {{0, 255, 0.2}, 254, 250},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.settings.black) + " " + std::to_string(c.settings.white) +
                     " " + std::to_string(c.settings.gamma) + " at " + std::to_string(c.level));
        EXPECT_EQ(LevelsLevel(c.level, 255, c.settings), c.expected);
        // A picture of one pixel shows that the whole-image edit agrees with the function for a
        // single level.
        const std::optional<QImage> image = Levelled(Gray8({{c.level}}), c.settings);
        ASSERT_TRUE(image);
        EXPECT_EQ(Levels(*image)[0][0], c.expected);
        // On a depth map's scale the same points are 257 times as high, rounded to its finer
        // levels.
        EXPECT_NEAR(LevelsLevel(c.level * 257, 65535, c.settings), c.expected * 257, 129);
    }
}

TEST(GrayEdits, AutoLevelsTakesTheHalfPercentPoints)
{
    // 1,000 pixels, four of each level from 0 to 249: 0.5 % (5 pixels) lie at or below level 1,
    // 99.5 % at or below 248.
    QImage ramp(1000, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 1000; ++x) {
        ramp.scanLine(0)[x] = static_cast<std::uint8_t>(x / 4);
    }
    // Level 0 alone has 4 pixels, fewer than the 5 needed, so black is 1. Up to level 247 there
    // are 992 pixels and up to 248 there are 996, so 248 is the first to reach 995.
    const LevelsSettings settings = AutoLevels(ramp);
    EXPECT_EQ(settings.black, 1);
    EXPECT_EQ(settings.white, 248);
    EXPECT_EQ(settings.gamma, 1);
    EXPECT_EQ(GrayHistogram(ramp)[7], 4);

    // One level everywhere: nothing to stretch, and no threshold made of it.
    const LevelsSettings flat = AutoLevels(Gray8({{80, 80}, {80, 80}}));
    // White is kept one above black, so the range between them has a width of one and not zero.
    EXPECT_EQ(flat.black, 80);
    EXPECT_EQ(flat.white, 81);
}

TEST(GrayEdits, DepthMapKeepsEverySixteenBitLevel)
{
    const QImage ramp = Ramp16();
    const std::vector<std::vector<int>> levels = Levels(ramp);
    // where maps a position in the result to the source position its level must come from. The
    // format is asserted before the levels are read, because an 8-bit result would otherwise be
    // compared as if it were a depth map.
    const auto check = [&](const std::optional<QImage> &result, auto where) {
        ASSERT_TRUE(result);
        ASSERT_EQ(result->format(), QImage::Format_Grayscale16);
        const std::vector<std::vector<int>> got = Levels(*result);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const auto [fromX, fromY] = where(x, y);
                ASSERT_EQ(got[std::size_t(y)][std::size_t(x)],
                          levels[std::size_t(fromY)][std::size_t(fromX)])
                    << x << ", " << y;
            }
        }
    };
    check(Mirrored(ramp), [](int x, int y) { return std::pair(255 - x, y); });
    check(Flipped(ramp), [](int x, int y) { return std::pair(x, 255 - y); });
    // For a right turn the top left of the result, 0, 0, comes from 0, 255, the bottom left of the
    // source. The left turn below takes it from 255, 0, the top right.
    check(Turned(ramp, Turn::Right90), [](int x, int y) { return std::pair(y, 255 - x); });
    check(Turned(ramp, Turn::Left90), [](int x, int y) { return std::pair(255 - y, x); });
    check(Turned(ramp, Turn::Half), [](int x, int y) { return std::pair(255 - x, 255 - y); });
    // Black and white are given on the 0 to 255 scale for a depth map too, so these settings must
    // change nothing, not even by rounding.
    check(Levelled(ramp, {0, 255, 1}), [](int x, int y) { return std::pair(x, y); });

    // A depth map is read as its own levels, not the 8-bit gray it shows.
    Picture picture;
    picture.SetImage(ramp);
    const GrayPicture gray = GrayOfPicture(picture);
    EXPECT_FALSE(gray.fromColour);
    check(std::optional<QImage>(gray.image), [](int x, int y) { return std::pair(x, y); });
}

// Whether a picture counts as colour depends on its pixels and not its format: the RGB32 case with
// equal channels is not from colour. Pure red tells the mean from a weighted gray, as 255 / 3 is
// 85 while qGray gives 87. The other pixel has a mean of 254.67 and is expected as 254, so the
// mean is cut off and not rounded.
TEST(GrayEdits, ColourIsTurnedToGrayByTheMeanOfItsChannels)
{
    const struct {
        QImage::Format format;
        bool colour;
    } cases[] = {
        {QImage::Format_RGB32, true},  {QImage::Format_RGB888, true},
        {QImage::Format_RGB32, false}, {QImage::Format_Indexed8, true},
        {QImage::Format_ARGB32, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.format)) + (c.colour ? " colour" : " gray"));
        QImage image(2, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, c.colour ? qRgb(255, 0, 0) : qRgb(7, 7, 7));
        image.setPixel(1, 0, c.colour ? qRgb(255, 255, 254) : qRgb(254, 254, 254));
        Picture picture;
        picture.SetImage(image.convertToFormat(c.format));
        const GrayPicture gray = GrayOfPicture(picture);
        EXPECT_EQ(gray.fromColour, c.colour);
        EXPECT_EQ(gray.image.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(Levels(gray.image), (std::vector<std::vector<int>>{{c.colour ? 85 : 7, 254}}));
    }
}

// Levels of image, row by row.
std::vector<int> Flat(const QImage &image)
{
    std::vector<int> levels;
    for (const std::vector<int> &row : Levels(image)) {
        levels.insert(levels.end(), row.begin(), row.end());
    }
    return levels;
}

// Compares Smoothed with SmoothedPlain, which serves as the reference, over equal and unequal
// sigmas. At sigma 25 three sigmas are 75 pixels, more than the 61 x 47 picture measures, so the
// treatment of the edges counts everywhere in it.
TEST(GrayEdits, SmoothStaysWithinALevelOfThePlainSum)
{
    const struct {
        double sigmaX;
        double sigmaY;
        int top;
    } cases[] = {
        {0, 0, 255},   {0.4, 0.4, 255}, {1.7, 1.7, 255}, {2.4, 2.4, 255},
        {4, 4, 255},   {9.3, 9.3, 255}, {3, 8, 255},     {1.5, 12, 255},
        {25, 25, 255}, {2, 2, 65535},   {6, 6, 65535},   {0.5, 20, 65535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.sigmaX) + " x " + std::to_string(c.sigmaY) + " of " +
                     std::to_string(c.top));
        // One level of the 0..255 scale: 257 of a depth map's.
        const int level = c.top / 255;
        const QImage picture = Grainy(61, 47, c.top);
        const std::optional<QImage> fast = Smoothed(picture, c.sigmaX, c.sigmaY);
        ASSERT_TRUE(fast);
        ASSERT_EQ(fast->format(), picture.format());
        const std::vector<int> got = Flat(*fast);
        const std::vector<int> want = Flat(SmoothedPlain(picture, c.sigmaX, c.sigmaY));
        int worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(got[i] - want[i]));
        }
        EXPECT_LE(worst, level);
        // Without any blur the tolerance of a level is not enough: the picture must come back
        // unchanged.
        if (c.sigmaX == 0) {
            EXPECT_EQ(got, Flat(picture));
        }

        // Blurring moves levels about without adding any: the same grain inside a frame of one
        // level wider than the kernel's reach (so the repeated edge adds nothing) keeps its total.
        if (3 * std::max(c.sigmaX, c.sigmaY) > 30) {
            continue;
        }
        const std::optional<QImage> middle = Bordered(picture, 30, 30, true);
        ASSERT_TRUE(middle);
        const std::optional<QImage> blurred = Smoothed(*middle, c.sigmaX, c.sigmaY);
        ASSERT_TRUE(blurred);
        double before = 0;
        double after = 0;
        for (int v : Flat(*middle)) {
            before += v;
        }
        for (int v : Flat(*blurred)) {
            after += v;
        }
        // The totals may differ by one level per pixel on average, which leaves room for rounding
        // but not for a steady gain or loss.
        EXPECT_LE(std::abs(after - before), double(level) * middle->width() * middle->height());
    }
}

// The callback gets a percentage and returns whether to go on. Reports must not fall and must stay
// below 100, even for an edit that finishes.
TEST(GrayEdits, StopLeavesNothingAndProgressRises)
{
    const QImage picture = Grainy(600, 400, 255);
    std::vector<int> seen;
    const std::optional<QImage> done = Smoothed(picture, 10, 10, [&](int percent) {
        seen.push_back(percent);
        return true;
    });
    ASSERT_TRUE(done);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.back(), 100);

    int asked = 0;
    const EditProgress stopAtOnce = [&](int) {
        ++asked;
        return false;
    };
    EXPECT_FALSE(Smoothed(picture, 10, 10, stopAtOnce));
    EXPECT_FALSE(Mirrored(picture, stopAtOnce));
    EXPECT_FALSE(Turned(picture, Turn::Right90, stopAtOnce));
    EXPECT_FALSE(Levelled(picture, {}, stopAtOnce));
    // Four edits were started with a callback that refuses, so four calls mean that each asked
    // once and did not ask again after the refusal.
    EXPECT_EQ(asked, 4);
}

// A length becomes length * pixels / size along its axis, so 0.05 * 300 / 4 = 3.75. Only
// BorderPixels rounds to whole pixels.
TEST(GrayEdits, LengthsBecomePixelsAlongEachAxis)
{
    // A 300 x 100 picture stretched over 4 x 2.5 in: 75 and 40 pixels per inch.
    EXPECT_DOUBLE_EQ(PixelsOf(0.05, 4, 300), 3.75);
    EXPECT_DOUBLE_EQ(PixelsOf(0.05, 2.5, 100), 2);
    EXPECT_EQ(BorderPixels(0.1, 4, 300), 8); // 7.5 rounds up
    EXPECT_EQ(BorderPixels(0.1, 2.5, 100), 4);
    // A size of zero has no pixels per inch, and the border is then expected to be zero.
    EXPECT_EQ(BorderPixels(0.1, 0, 100), 0);
}
