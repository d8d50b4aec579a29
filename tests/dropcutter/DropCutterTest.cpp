#include "dropcutter/DropCutter.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double kNothing = -std::numeric_limits<double>::infinity();

// A black square picture of n x n one-inch pixels, 1 inch deep, with white pixels where asked.
DepthGrid BlackGrid(int n, std::initializer_list<std::pair<int, int>> white = {})
{
    DepthGrid grid(n, n, n, n, 1.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            grid.SetLevel8(i, j, 0);
    for (const auto &[i, j] : white)
        grid.SetLevel8(i, j, 255);
    return grid;
}

} // namespace

TEST(DepthGrid, PixelsAreClosedRectanglesRowZeroAtTheTop)
{
    DepthGrid grid(4, 3, 2.0, 1.5, 0.2);
    const Box b = grid.PixelBox(1, 0);
    EXPECT_EQ(b.left, 0.5);
    EXPECT_EQ(b.right, 1.0);
    EXPECT_EQ(b.bottom, 1.0);
    EXPECT_EQ(b.top, 1.5);
    EXPECT_EQ(grid.PixelBox(3, 2).bottom, 0.0);
    EXPECT_EQ(grid.PixelBox(3, 2).right, 2.0);

    // White is Z 0, black the full depth; 8-bit and 16-bit levels keep their own precision.
    EXPECT_EQ(grid.Z(0, 0), 0.0);
    grid.SetLevel8(0, 0, 0);
    EXPECT_EQ(grid.Z(0, 0), -0.2);
    grid.SetLevel8(1, 0, 51);
    EXPECT_EQ(grid.Z(1, 0), -((1.0 - 51 / 255.0) * 0.2));
    grid.SetLevel16(2, 0, 65534);
    EXPECT_EQ(grid.Z(2, 0), -((1.0 - 65534 / 65535.0) * 0.2));
    EXPECT_LT(grid.Z(2, 0), 0.0);
    EXPECT_GT(grid.Z(2, 0), -0.2 / 65535 * 1.0000001);

    EXPECT_TRUE(DepthGrid(0, 3, 1, 1, 1).Empty());
}

// A grid holds levels, not heights: every level gives the Z worked out for it, bit for bit,
// whether set as an 8-bit or a 16-bit level or read from levels of any scale, at any depth.
TEST(DepthGrid, EveryLevelGivesItsOwnZ)
{
    for (double depth : {0.2, 0.123456789, 3.3, -0.05}) {
        SCOPED_TRACE(depth);
        DepthGrid set(256, 1, 1, 1, depth);
        const DepthLevels eight = MakeDepthLevels(256, 1, 255, [](int x, int) { return x; });
        const DepthLevels odd = MakeDepthLevels(256, 1, 1000, [](int x, int) { return x * 3; });
        const DepthGrid fromEight(eight, 1, 1, depth), fromOdd(odd, 1, 1, depth);
        for (int level = 0; level < 256; ++level) {
            set.SetLevel8(level, 0, level);
            ASSERT_EQ(set.Z(level, 0), -((1.0 - level / 255.0) * depth)) << level;
            ASSERT_EQ(fromEight.Z(level, 0), set.Z(level, 0)) << level;
            ASSERT_EQ(fromOdd.Z(level, 0), -((1.0 - double(level * 3) / 1000) * depth)) << level;
        }
        for (int value = 0; value <= 65535; value += 7) {
            set.SetLevel16(0, 0, value);
            ASSERT_EQ(set.Z(0, 0), -((1.0 - value / 65535.0) * depth)) << value;
        }
    }
}

// Heights worked out by hand. A 1-inch pixel grid: pixel (i, j) covers X [i, i+1] and
// Y [n-j-1, n-j].
TEST(DropCutter, HeightsAtChosenPositions)
{
    const double r = 2.5;
    // White pixel (4, 3) of an 8 x 8 grid: X [4, 5], Y [4, 5].
    const DepthGrid single = BlackGrid(8, {{4, 3}});
    // A 3 x 3 white island, pixels 3..5 by 2..4: X [3, 6], Y [3, 6].
    const DepthGrid island =
        BlackGrid(8, {{3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}});
    const struct {
        const char *what;
        const DepthGrid &grid;
        CutterShape shape;
        double x, y, h;
    } cases[] = {
        // The white pixel's edge at exactly r from the axis still holds a flat cutter up; a
        // ball touches it with its rim only, and rests on the black under its tip.
        {"edge at r, flat", single, CutterShape::Flat, 1.5, 4.5, 0.0},
        {"edge at r, ball", single, CutterShape::Ball, 1.5, 4.5, -1.0},
        {"edge beyond r, flat", single, CutterShape::Flat, 1.4999, 4.5, -1.0},
        // The corner (4, 4) at d = 2.5 = r exactly (1.5^2 + 2^2 = 6.25).
        {"corner at r, flat", single, CutterShape::Flat, 2.5, 2.0, 0.0},
        {"corner beyond r, flat", single, CutterShape::Flat, 2.5, 1.999, -1.0},
        // The corner at d^2 = 1.5^2 + 0.5^2 = 2.5: the ball's tip at -r + sqrt(6.25 - 2.5).
        {"corner at d, ball", single, CutterShape::Ball, 2.5, 3.5, -2.5 + std::sqrt(3.75)},
        // The edge at d = 1: -2.5 + sqrt(6.25 - 1).
        {"edge at d, ball", single, CutterShape::Ball, 3.0, 4.7, -2.5 + std::sqrt(5.25)},
        // Over the white pixel itself, both rest on it.
        {"over white, flat", single, CutterShape::Flat, 4.5, 4.5, 0.0},
        {"over white, ball", single, CutterShape::Ball, 4.2, 4.9, 0.0},
        // On the edge line between black and white, the closed rectangles give the white.
        {"on the edge line, ball", single, CutterShape::Ball, 5.0, 4.5, 0.0},
        // The island keeps its top under a ball wider than it, from its middle and its rim.
        {"island middle, ball", island, CutterShape::Ball, 4.5, 4.5, 0.0},
        {"island rim, ball", island, CutterShape::Ball, 6.0, 3.0, 0.0},
        {"island beside, ball", island, CutterShape::Ball, 7.0, 4.5, -2.5 + std::sqrt(5.25)},
        // Outside the area nothing is protected.
        {"far outside, flat", single, CutterShape::Flat, -3.0, 4.5, kNothing},
        {"far outside, ball", single, CutterShape::Ball, 4.5, 10.6, kNothing},
        // Overhanging the edge: the edge pixels still count.
        {"overhang, ball", single, CutterShape::Ball, -2.0, 4.5, -1.0 - 2.5 + std::sqrt(2.25)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(DropCutterPlain(c.grid, Cutter{c.shape, r}, c.x, c.y), c.h);
    }
}

// A rectangular pixel: a 2 x 1 grid over 4 x 1 inches has 2-inch wide pixels.
TEST(DropCutter, RectangularPixels)
{
    DepthGrid grid(2, 1, 4.0, 1.0, 0.5);
    grid.SetLevel8(0, 0, 255);
    grid.SetLevel8(1, 0, 0);
    const Cutter ball{CutterShape::Ball, 0.5};
    const Cutter flat{CutterShape::Flat, 0.5};
    // The white pixel ends at X 2: a ball at X 2.3 reaches it at d 0.3 (2.3 - 2 is not exact in
    // binary).
    EXPECT_NEAR(DropCutterPlain(grid, ball, 2.3, 0.5), -0.5 + std::sqrt(0.25 - 0.09), 1e-12);
    EXPECT_EQ(DropCutterPlain(grid, flat, 2.3, 0.5), 0.0);
    EXPECT_EQ(DropCutterPlain(grid, flat, 2.6, 0.5), -0.5);
    // Above the area, at 0.5 over its top edge, the rim reaches both pixels' edges.
    EXPECT_EQ(DropCutterPlain(grid, flat, 3.9, 1.5), -0.5);
    EXPECT_EQ(DropCutterPlain(grid, flat, 1.9, 1.5), 0.0);
    EXPECT_EQ(DropCutterPlain(grid, ball, 1.9, 1.5), -0.5);
}

// Along a segment the height is the highest one of its points.
TEST(DropCutter, SegmentTakesTheHighestPoint)
{
    const DepthGrid grid = BlackGrid(8, {{4, 3}});
    const Cutter ball{CutterShape::Ball, 2.5};
    const double along = DropCutterPlain(grid, ball, Box{0.5, 3.0, 4.7, 4.7});
    EXPECT_EQ(along, DropCutterPlain(grid, ball, 3.0, 4.7));
    const double across = DropCutterPlain(grid, ball, Box{2.5, 2.5, 0.5, 4.4});
    EXPECT_EQ(across, DropCutterPlain(grid, ball, 2.5, 4.4));
}

// A pixel whose corner lies exactly at the cutter's radius from a tool position of the program's
// grid, where the distance comes out a few units in the last place either way: the coffee-cup
// case of a 4 x 3 in area of 600 x 400 pixels, the axis at X 3.6864 Y 1.4177 and the corner at
// X 3.72 Y 1.365 (a 336-527-625 triangle in ticks, r = 0.0625). The simulation counts a cell
// centre on the rim as under the cutter, so the pixel counts too, under both shapes.
TEST(DropCutter, CountsAPixelOnTheRimWhateverTheRounding)
{
    DepthGrid grid(600, 400, 4.0, 3.0, 0.2);
    for (int j = 0; j < 400; ++j)
        for (int i = 0; i < 600; ++i)
            grid.SetLevel8(i, j, 0);
    grid.SetLevel8(558, 218, 255);
    ASSERT_EQ(grid.PixelBox(558, 218).left, 558 * 4.0 / 600);
    ASSERT_EQ(grid.PixelBox(558, 218).top, 3.0 * 182 / 400);
    const double x = 36864 / 1e4, y = 14177 / 1e4;
    const struct {
        CutterShape shape;
        double h;
    } cases[] = {{CutterShape::Flat, 0.0}, {CutterShape::Ball, -0.0625}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        EXPECT_EQ(DropCutterPlain(grid, Cutter{c.shape, 0.0625}, x, y), c.h);
    }
}
