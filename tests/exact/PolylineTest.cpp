#include "exact/Polyline.h"

#include <algorithm>
#include <cmath>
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

// The fewest links any path on the grid needs over bands from startZ, found the plain way: every
// grid point the path can reach with one link more than the points before, from every one of
// them, until the last step is reached. Links and vertical moves are those FitPolyline writes.
int64_t FewestLinks(const std::vector<Band> &bands, int64_t startZ)
{
    const int64_t n = int64_t(bands.size());
    std::vector<int64_t> lo(bands.size()), hi(bands.size());
    for (int64_t k = 0; k < n; ++k) {
        lo[size_t(k)] = TicksAtOrAbove(bands[size_t(k)].low);
        hi[size_t(k)] = TicksAtOrBelow(bands[size_t(k)].high);
    }
    // The heights a point at step k may have: within the band before it or after it.
    const auto lowest = [&](int64_t k) {
        return std::min(k > 0 ? lo[size_t(k - 1)] : lo[0],
                        k < n ? lo[size_t(k)] : lo[size_t(k - 1)]);
    };
    const auto highest = [&](int64_t k) {
        return std::max(k > 0 ? hi[size_t(k - 1)] : hi[0],
                        k < n ? hi[size_t(k)] : hi[size_t(k - 1)]);
    };
    std::vector<std::vector<bool>> reached(size_t(n) + 1);
    for (int64_t k = 0; k <= n; ++k)
        reached[size_t(k)].assign(size_t(highest(k) - lowest(k) + 1), false);
    std::vector<std::pair<int64_t, int64_t>> layer{{0, startZ}}, next;
    reached[0][size_t(startZ - lowest(0))] = true;
    for (int64_t links = 1; !layer.empty(); ++links) {
        next.clear();
        bool done = false;
        const auto reach = [&](int64_t k, int64_t z) {
            if (z < lowest(k) || z > highest(k) || reached[size_t(k)][size_t(z - lowest(k))])
                return;
            reached[size_t(k)][size_t(z - lowest(k))] = true;
            next.push_back({k, z});
            done = done || k == n;
        };
        for (const auto &[a, z] : layer) {
            if (a < n && z >= lo[size_t(a)] && z <= hi[size_t(a)]) {
                double low = -INFINITY, high = INFINITY;
                for (int64_t k = a; k < n && low <= high; ++k) {
                    const double below = bands[size_t(k)].low * kTicksPerInch - double(z);
                    const double above = bands[size_t(k)].high * kTicksPerInch - double(z);
                    for (int64_t d : {k - a, k + 1 - a}) {
                        if (d > 0) {
                            low = std::max(low, below / double(d));
                            high = std::min(high, above / double(d));
                        }
                    }
                    const double d = double(k + 1 - a);
                    for (int64_t t = int64_t(std::ceil(double(z) + low * d - 1e-7));
                         low <= high && t <= int64_t(std::floor(double(z) + high * d + 1e-7)); ++t)
                        reach(k + 1, t);
                }
            }
            // A vertical move at a point, from the band before it into the band after it.
            if (a > 0 && a < n && z >= lo[size_t(a - 1)] && z <= hi[size_t(a - 1)]) {
                for (int64_t t = lo[size_t(a)]; t <= hi[size_t(a)]; ++t)
                    reach(a, t);
            }
        }
        if (done)
            return links;
        std::swap(layer, next);
    }
    return -1;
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
    } cases[] = {{0.001, -0.1, 1},
                 {0.0002, -0.1, 1},
                 {0.01, -0.1, 1},
                 {0.001, -0.0003, 0.01},
                 {0.0002, -0.0002, 0.005}};
    for (const auto &c : cases) {
        const double tolerance = c.tolerance;
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message()
                         << "tolerance " << tolerance << " from " << c.start << " trial " << trial);
            const std::vector<Band> bands = RandomBands(random, 3000, tolerance, c.start, c.scale);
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

// The path needs few links more than the fewest any path on the grid could do with: the fitting
// does not try every start, so a few per cent more, never many. Deep profiles at two tolerances,
// and one that stays within a few ticks of the stock top.
TEST(Polyline, NeedsFewLinksMoreThanTheFewestPossible)
{
    std::mt19937 random(7);
    const struct {
        double tolerance, start, scale;
    } cases[] = {{0.001, -0.1, 1}, {0.0002, -0.1, 1}, {0.001, -0.0003, 0.01}};
    for (const auto &c : cases) {
        int64_t fitted = 0, fewest = 0;
        for (int trial = 0; trial < 6; ++trial) {
            const std::vector<Band> bands =
                RandomBands(random, 2000, c.tolerance, c.start, c.scale);
            const int64_t start = StartHeight(bands[0]);
            fitted += int64_t(FitPolyline(bands, start).size());
            fewest += FewestLinks(bands, start);
        }
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " from " << c.start);
        EXPECT_GE(fitted, fewest);
        EXPECT_LE(double(fitted), 1.1 * double(fewest));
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
        {0.0, 0, 0},       {-0.2, -2000, -2000},    {0.12345, 1235, 1234},
        {-0.00001, 0, -1}, {-0.1234, -1234, -1234},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(TicksAtOrAbove(c.z), c.above);
        EXPECT_EQ(TicksAtOrBelow(c.z), c.below);
    }
}
