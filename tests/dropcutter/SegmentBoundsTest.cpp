#include "dropcutter/SegmentBounds.h"

#include <random>

#include <gtest/gtest.h>

namespace {

// A picture of random levels: half the pixels a few levels apart, the rest anywhere, so that
// ties, near ties and tall steps all occur.
DepthGrid RandomGrid(std::mt19937 &random, int width, int height, double sizeX, double sizeY)
{
    DepthGrid grid(width, height, sizeX, sizeY, 0.2);
    std::uniform_int_distribution<int> level(0, 255), near(120, 124), coin(0, 1);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            grid.SetLevel8(i, j, coin(random) ? level(random) : near(random));
    return grid;
}

} // namespace

// The pyramid's bounds of a segment are the plain ones bit for bit, for both shapes, for
// segments short and long, slanted and along an axis, inside the area and beside it, with and
// without slack, on pixels square or not, and for cutters from a fraction of a pixel to wider
// than the picture.
TEST(SegmentBounds, FastAgreesWithPlain)
{
    std::mt19937 random(30);
    const struct {
        int width, height;
        double sizeX, sizeY;
    } pictures[] = {
        {40, 30, 1.0, 0.75},
        {25, 50, 1.0, 0.6},
        {7, 5, 0.3, 0.2},
        {200, 150, 2.0, 1.5},
    };
    for (const auto &pic : pictures) {
        const DepthGrid grid = RandomGrid(random, pic.width, pic.height, pic.sizeX, pic.sizeY);
        const HeightPyramid pyramid(grid);
        std::uniform_real_distribution<double> x(-0.2 * pic.sizeX, 1.2 * pic.sizeX);
        std::uniform_real_distribution<double> y(-0.2 * pic.sizeY, 1.2 * pic.sizeY);
        std::uniform_real_distribution<double> shortStep(-0.01, 0.01);
        for (double radius : {0.001, 0.02, 0.0625, 0.5, 3.0}) {
            for (CutterShape shape : {CutterShape::Flat, CutterShape::Ball}) {
                const Cutter cutter{shape, radius};
                for (int trial = 0; trial < 40; ++trial) {
                    double x0 = x(random), y0 = y(random), x1 = x(random), y1 = y(random);
                    if (trial % 4 == 1) // short
                        x1 = x0 + shortStep(random), y1 = y0 + shortStep(random);
                    if (trial % 4 == 2) // along X, on a pixel edge
                        y0 = y1 = grid.RowBottom(pic.height / 2);
                    if (trial % 4 == 3) // a point
                        x1 = x0, y1 = y0;
                    for (double slack : {0.0, 0.0001, 0.01}) {
                        SCOPED_TRACE(testing::Message()
                                     << pic.width << "x" << pic.height << " r " << radius << " ("
                                     << x0 << ", " << y0 << ")-(" << x1 << ", " << y1 << ") slack "
                                     << slack);
                        const HeightBounds plain =
                            SegmentHeightBounds(grid, cutter, x0, y0, x1, y1, slack);
                        const HeightBounds fast =
                            SegmentHeightBoundsFast(pyramid, cutter, x0, y0, x1, y1, slack);
                        ASSERT_EQ(fast.upper, plain.upper);
                        ASSERT_EQ(fast.lower, plain.lower);
                    }
                }
            }
        }
    }
}
