#include "exact/Polyline.h"

#include <random>

#include <gtest/gtest.h>

namespace {

// Bands over a random profile from height start: stretches of slopes, flats and jumps, scaled
// by scale, tolerance wide.
std::vector<Band> RandomBands(std::mt19937 &random, int steps, double tolerance,
                              double start = -0.1, double scale = 1)
{
    std::uniform_real_distribution<double> slope(-0.002 * scale, 0.002 * scale),
        jump(-0.05 * scale, 0.05 * scale), kind(0.0, 1.0), noise(0.0, 0.0003 * scale);
    std::vector<Band> bands;
    double h = start, dh = 0;
    for (int k = 0; k < steps; ++k) {
        const double what = kind(random);
        if (what < 0.01)
            h += jump(random);
        else if (what < 0.03)
            dh = slope(random);
        else if (what < 0.04)
            dh = 0;
        h += dh + (what > 0.9 ? noise(random) : 0.0);
        bands.push_back({h, h});
    }
    // As the job makes them: at most the tolerance above the highest height within a step.
    std::vector<Band> near = bands;
    for (size_t k = 0; k < bands.size(); ++k) {
        const double before = bands[k > 0 ? k - 1 : k].low;
        const double after = bands[k + 1 < bands.size() ? k + 1 : k].low;
        near[k].high = std::max({before, bands[k].low, after}) + tolerance;
    }
    return near;
}

} // namespace

// On random profiles the fitted path keeps within the band over every step: both ends of the
// segment over a step lie within its band, and a vertical move at a point joins heights that lie
// within the bands on either side of it. The path ends at the last step. Profiles that stay
// within a few ticks of the stock top (heights around -1 tick, where a window's bookkeeping once
// took an empty range for a reachable height) as well as deep ones.
TEST(Polyline, KeepsWithinTheBandsOnRandomProfiles)
{
    std::mt19937 random(4);
    const struct {
        double tolerance, start, scale;
    } cases[] = {{0.001, -0.1, 1},    {0.0002, -0.1, 1},    {0.01, -0.1, 1},
                 {0.001, -0.0003, 0.01}, {0.0002, -0.0002, 0.005}};
    for (const auto &c : cases) {
        const double tolerance = c.tolerance;
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << "tolerance " << tolerance << " from " << c.start
                                            << " trial " << trial);
            const std::vector<Band> bands =
                RandomBands(random, 3000, tolerance, c.start, c.scale);
            const int64_t start = StartHeight(bands[0]);
            const std::vector<BandVertex> path = FitPolyline(bands, start);
            ASSERT_FALSE(path.empty());
            EXPECT_EQ(path.back().step, int64_t(bands.size()));
            BandVertex from{0, start};
            size_t segments = 0;
            for (const BandVertex &to : path) {
                ASSERT_GE(to.step, from.step);
                if (to.step == from.step) {
                    // A vertical move between the bands on either side of this point.
                    const Band &before = bands[size_t(to.step) - 1];
                    const Band &after = bands[size_t(to.step)];
                    const double low = std::min(before.low, after.low);
                    const double high = std::max(before.high, after.high);
                    for (int64_t z : {from.z, to.z}) {
                        EXPECT_GE(z / kTicksPerInch, low);
                        EXPECT_LE(z / kTicksPerInch, high);
                    }
                } else {
                    ++segments;
                    for (int64_t k = from.step; k < to.step; ++k) {
                        const Band &band = bands[size_t(k)];
                        for (int64_t at : {k, k + 1}) {
                            const double t = double(at - from.step) / double(to.step - from.step);
                            const double z =
                                (double(from.z) + t * double(to.z - from.z)) / kTicksPerInch;
                            ASSERT_GE(z, band.low) << "step " << k;
                            ASSERT_LE(z, band.high) << "step " << k;
                        }
                    }
                }
                from = to;
            }
            // Far fewer moves than steps: segments run as long as the band allows.
            EXPECT_LT(segments, bands.size() / 4);
        }
    }
}

// The path ends at the height asked for when the last segment can reach it, else at the nearest
// height it can; without one, at the lowest. A flat band: any height within it.
TEST(Polyline, EndsAtTheHeightAskedFor)
{
    const std::vector<Band> flat(500, Band{-0.01, -0.009});
    const struct {
        std::optional<int64_t> endZ;
        int64_t end;
    } cases[] = {{std::nullopt, -100}, {-95, -95}, {-90, -90}, {-80, -90}, {-120, -100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.end);
        const std::vector<BandVertex> path = FitPolyline(flat, -100, kTicksPerInch, c.endZ);
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path.back().step, 500);
        EXPECT_EQ(path.back().z, c.end);
    }
}

TEST(Polyline, TicksRoundTowardTheirSide)
{
    const struct {
        double z;
        int64_t above, below;
    } cases[] = {
        {0.0, 0, 0}, {-0.2, -2000, -2000}, {0.12345, 1235, 1234}, {-0.00001, 0, -1},
        {-0.1234, -1234, -1234},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(TicksAtOrAbove(c.z), c.above);
        EXPECT_EQ(TicksAtOrBelow(c.z), c.below);
    }
}
