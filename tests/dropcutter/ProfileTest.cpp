#include "dropcutter/Profile.h"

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

// Positions from just outside the area to just past it, with pixel edges among them.
std::vector<double> Positions(std::mt19937 &random, const DepthGrid &grid, bool alongX, int count)
{
    const double size = alongX ? grid.SizeX() : grid.SizeY();
    std::uniform_real_distribution<double> where(-0.1 * size, 1.1 * size);
    std::vector<double> s;
    for (int k = 0; k < count; ++k)
        s.push_back(where(random));
    const int n = alongX ? grid.Width() : grid.Height();
    for (int a = 0; a <= n; a += 3)
        s.push_back(alongX ? grid.ColumnLeft(a) : grid.RowBottom(n - 1 - a));
    std::sort(s.begin(), s.end());
    return s;
}

} // namespace

// The fast profile gives the plain drop-cutter's heights bit for bit, for both shapes, along X
// and Y lines inside and beside the area, on pixels that are square or not.
TEST(Profile, FastAgreesWithPlainOnRandomPictures)
{
    std::mt19937 random(18);
    const struct {
        int width, height;
        double sizeX, sizeY, radius;
    } pictures[] = {
        {40, 30, 1.0, 0.75, 0.0625},
        {25, 50, 1.0, 0.6, 0.1},
        {7, 5, 0.3, 0.2, 0.25},
        {60, 45, 0.5, 0.5, 0.031},
        // Many levels of blocks above a cutter that spans a few pixels.
        {200, 150, 2.0, 1.5, 0.02},
    };
    for (const auto &pic : pictures) {
        const DepthGrid grid = RandomGrid(random, pic.width, pic.height, pic.sizeX, pic.sizeY);
        for (CutterShape shape : {CutterShape::Flat, CutterShape::Ball}) {
            const Cutter cutter{shape, pic.radius};
            for (bool alongX : {true, false}) {
                const double across = alongX ? pic.sizeY : pic.sizeX;
                std::uniform_real_distribution<double> at(-0.2 * across, 1.2 * across);
                for (int trial = 0; trial < 6; ++trial) {
                    const AxisLine line{alongX, trial == 0 ? across : at(random)};
                    const std::vector<double> s = Positions(random, grid, alongX, 300);
                    std::vector<double> plain, fast;
                    ProfilePlain(grid, cutter, line, s, plain);
                    ProfileFast(HeightPyramid(grid), cutter, line, s, fast);
                    for (size_t p = 0; p < s.size(); ++p) {
                        SCOPED_TRACE(testing::Message()
                                     << pic.width << "x" << pic.height << (alongX ? " X" : " Y")
                                     << " at " << line.at << " s " << s[p]);
                        ASSERT_EQ(fast[p], plain[p]);
                    }
                }
            }
        }
    }
}

// The highest height over an interval is the drop-cutter of the whole interval at once (the
// distance from each pixel to the segment): the interval's ends and the edges inside it miss
// no jump.
TEST(Profile, IntervalMaximaMissNoJump)
{
    std::mt19937 random(1818);
    const DepthGrid grid = RandomGrid(random, 30, 20, 0.6, 0.4);
    for (CutterShape shape : {CutterShape::Flat, CutterShape::Ball}) {
        const Cutter cutter{shape, 0.05};
        for (bool alongX : {true, false}) {
            const AxisLine line{alongX, alongX ? 0.2137 : 0.3011};
            std::vector<double> s;
            std::uniform_real_distribution<double> step(0.0001, 0.05);
            for (double v = -0.05; v < 0.7; v += step(random))
                s.push_back(v);
            for (bool fast : {true, false}) {
                const std::vector<double> maxima =
                    IntervalMaxima(HeightPyramid(grid), cutter, line, s, fast);
                ASSERT_EQ(maxima.size(), s.size() - 1);
                for (size_t k = 0; k + 1 < s.size(); ++k) {
                    const Box segment = alongX ? Box{s[k], s[k + 1], line.at, line.at}
                                               : Box{line.at, line.at, s[k], s[k + 1]};
                    ASSERT_EQ(maxima[k], DropCutterPlain(grid, cutter, segment)) << k;
                }
            }
        }
    }
}
