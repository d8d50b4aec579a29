#include "roughing/ProtectedSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/EngineState.h"
#include "roughing/RoughingPlan.h"
#include "tests/support/TestPictures.h"

// Heights along a line, piece by piece, against the plain drop-cutter at points of each piece.
TEST(ProtectedSurface, LineHeightsAreTheHighestOverEachPiece)
{
    std::mt19937 random(7);
    const VectorPicture picture(13, 9, [&](int, int) { return Gray(int(random() % 256)); });
    const DepthGrid relief = ReliefOfPicture(picture, 1.3, 0.9, 0.2);
    const ReliefLevels levels = ReliefLevelsOfPicture(picture, 1.3, 0.9, 0.2);
    const ProtectedSurface surface(levels, 0.01, 0.125);
    const auto at = [&](double x, double y) {
        return ProtectedHeightAt(relief, 0.01, 0.125, x, y);
    };
    const double g = 0.0013;
    for (const auto &[axis, fixed, count] :
         {std::tuple{LineAxis::AlongX, 0.3, 1000}, std::tuple{LineAxis::AlongX, 0.0, 1000},
          std::tuple{LineAxis::AlongY, 1.3, 692}, std::tuple{LineAxis::AlongY, 0.77, 692}}) {
        std::vector<double> heights(static_cast<size_t>(count));
        surface.LineHeights(axis, fixed, 0, count, g, heights.data());
        for (int k = 0; k < count; ++k) {
            double highest = -1e9;
            // The pieces are closed: their ends, a hair beyond rounding, belong to them.
            for (int m = 0; m <= 20; ++m) {
                const double t = (k + m / 20.0) * g + (m == 0 ? -1e-12 : m == 20 ? 1e-12 : 0);
                highest = std::max(highest, axis == LineAxis::AlongX ? at(t, fixed) : at(fixed, t));
            }
            SCOPED_TRACE(k);
            EXPECT_GE(heights[size_t(k)], highest);
            EXPECT_LE(heights[size_t(k)], highest + 1e-7);
        }
    }
}

// The levels are the red bytes of the pixels, row by row from the top, whatever the other
// bytes; a picture with no pixels reads as one white pixel.
TEST(ProtectedSurface, ReadsTheRedByteOfEveryPixel)
{
    std::mt19937 random(5);
    for (const auto &[w, h] : {std::pair{37, 5}, std::pair{16, 3}, std::pair{1, 1}}) {
        std::vector<int> colors(size_t(w) * size_t(h));
        for (int &c : colors) {
            c = int(random() % 0x1000000);
        }
        const VectorPicture picture(
            w, h, [&](int x, int y) { return colors[size_t(y) * size_t(w) + size_t(x)]; });
        const ReliefLevels relief = ReliefLevelsOfPicture(picture, 2, 1, 0.3);
        ASSERT_EQ(relief.width, w);
        ASSERT_EQ(relief.height, h);
        std::vector<uint8_t> reds;
        for (const int c : colors) {
            reds.push_back(uint8_t(c & 0xff));
        }
        EXPECT_EQ(relief.levels, reds);
        EXPECT_EQ(relief.sizeX, 2);
        EXPECT_EQ(relief.sizeY, 1);
        EXPECT_EQ(relief.depth, 0.3);
    }
    const ReliefLevels none = ReliefLevelsOfPicture(EmptyPicture(), 2, 1, 0.3);
    EXPECT_EQ(none.width, 1);
    EXPECT_EQ(none.height, 1);
    EXPECT_EQ(none.levels, std::vector<uint8_t>{255});
}

// The surface on the picture's levels against the plain one on its heights, bit for bit: random
// pictures (noise, smooth waves, plateaus of one level), cutters, stock, steps and lines, along X
// and Y, inside the area, on pixel edges, at and beyond its borders, whole and in short parts.
TEST(ProtectedSurface, LineHeightsAreThePlainOnesBitForBit)
{
    std::mt19937 random(31);
    const auto uniform = [&](double a, double b) {
        return a + (b - a) * double(random() % 1000001) / 1000000;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int w = 1 + int(random() % 60);
        const int h = 1 + int(random() % 45);
        const int kind = round % 3;
        const int plateau = int(random() % 256);
        const VectorPicture picture(w, h, [&](int x, int y) {
            if (kind == 0) {
                return Gray(int(random() % 256));
            }
            if (kind == 1) {
                return Gray(int(127 + 120 * std::sin(x * 0.3) * std::cos(y * 0.2)));
            }
            return Gray(x < w / 2 ? plateau : int(random() % 3) * 100);
        });
        // Every other picture has round sizes and cutters, so that reaches end on steps.
        const bool exact = round % 4 < 2;
        const double radii[] = {0.0625, 0.1, 0.125, 0.25};
        const double sizeX = exact ? w * 0.05 : uniform(0.2, 3);
        const double sizeY = exact ? h * 0.1 : uniform(0.2, 3);
        const double depth = round % 7 == 0 ? 0.0 : uniform(0.01, 0.5);
        const double stock = round % 5 == 0 ? 0.0 : uniform(0, 0.03);
        const double r = exact ? radii[random() % 4] : uniform(0.01, 0.4);
        const double g = round % 2 == 0 ? kRoughingStep : kRoughingStepMm;
        const DepthGrid relief = ReliefOfPicture(picture, sizeX, sizeY, depth);
        const ReliefLevels levels = ReliefLevelsOfPicture(picture, sizeX, sizeY, depth);
        const ProtectedSurface surface(levels, stock, r);
        for (int line = 0; line < 8; ++line) {
            SCOPED_TRACE(line);
            const LineAxis axis = line % 2 == 0 ? LineAxis::AlongX : LineAxis::AlongY;
            const double across = axis == LineAxis::AlongX ? sizeY : sizeX;
            const double along = axis == LineAxis::AlongX ? sizeX : sizeY;
            const int pixels = axis == LineAxis::AlongX ? h : w;
            const double fixed = line < 2   ? 0.0
                                 : line < 4 ? across * int(random() % (pixels + 1)) / pixels
                                 : line < 6 ? uniform(-r - 0.01, across + r + 0.01)
                                            : uniform(0, across);
            const long end = std::lround(along / g);
            long k0 = 0;
            long k1 = end;
            if (line >= 6) {
                k0 = long(random() % (end + 1));
                k1 = std::min(end, k0 + long(random() % 3000));
            }
            std::vector<double> fast(size_t(k1 - k0) + 1, 7.0);
            std::vector<double> plain(size_t(k1 - k0) + 1, 7.0);
            surface.LineHeights(axis, fixed, k0, k1, g, fast.data());
            ProtectedLineHeightsPlain(relief, stock, r, axis, fixed, k0, k1, g, plain.data());
            ASSERT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(double)), 0);
        }
    }
}
