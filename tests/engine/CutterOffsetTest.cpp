#include "engine/CutterOffset.h"

#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "engine/PixelMapping.h"
#include "tests/support/TestPictures.h"

namespace {

// A 100 x 100 picture over a 1 x 1 inch area, black but for a gray square of level `level`
// around column 60..69, rows 45..54 (right of the centre, within the cutter's radius).
class CutterOffsetTest : public testing::Test {
protected:
    void Place(float x, float y, float depth)
    {
        s->ToolX = x;
        s->ToolY = y;
        s->DepthFraction = depth;
    }
    std::unique_ptr<EngineState> s = [] {
        auto state = std::make_unique<EngineState>();
        state->SizeX = 1;
        state->SizeY = 1;
        state->CutDepth = 0.2f;
        state->CutterDiameter = 0.2f;
        return state;
    }();
    FootprintCache cache;
};

VectorPicture Spot(int level)
{
    return VectorPicture(100, 100, [level](int x, int y) {
        return x >= 58 && x < 62 && y >= 48 && y < 52 ? Gray(level) : 0;
    });
}

} // namespace

TEST_F(CutterOffsetTest, EndMillTakesTheShallowestRingSample)
{
    const VectorPicture spot = Spot(255);
    Place(0.5f, 0.5f, 1);
    EXPECT_EQ(EndMillOffset(*s, cache, spot), 0.0f);
    const VectorPicture gray = Spot(100);
    EXPECT_EQ(EndMillOffset(*s, cache, gray), static_cast<float>(1 - 100 / 255.0));
    Place(0.5f, 0.5f, 0);
    EXPECT_EQ(EndMillOffset(*s, cache, gray), 0.0f);
}

TEST_F(CutterOffsetTest, BallMillLimitsOnlyBeyondTheCutterRadius)
{
    // The centre sample is 1 (0.2 inch deep); a ring sample limits when w * 0.2 + 0.1 < 0.2,
    // that is w < 0.5.
    const struct {
        int level;
        float expected;
    } cases[] = {
        {255, 0.0f},
        {200, static_cast<float>(1 - 200 / 255.0)},
        {128, static_cast<float>(1 - 128 / 255.0)},
        {127, 1.0f}, // w = 0.502: not limiting
        {0, 1.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        const VectorPicture spot = Spot(c.level);
        Place(0.5f, 0.5f, 1);
        EXPECT_EQ(BallMillOffset(*s, cache, spot), c.expected);
    }
    // A depth no larger than the radius is never limited.
    s->CutDepth = 0.1f;
    const VectorPicture white = Spot(255);
    EXPECT_EQ(BallMillOffset(*s, cache, white), 1.0f);
}

TEST_F(CutterOffsetTest, RingSamplesBeyondTheEdgesReadTheEdgePixels)
{
    // White border columns and rows, black inside: samples clamped onto the border read white.
    const VectorPicture framed(100, 100, [](int x, int y) {
        return x == 0 || y == 0 || x == 99 || y == 99 ? Gray(255) : 0;
    });
    for (auto [x, y] : {std::pair{0.05f, 0.5f}, std::pair{0.95f, 0.5f}, std::pair{0.5f, 0.05f},
                        std::pair{0.5f, 0.95f}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        Place(x, y, 1);
        EXPECT_EQ(EndMillOffset(*s, cache, framed), 0.0f);
    }
    // Without a picture every sample is white.
    EmptyPicture empty;
    Place(0.5f, 0.5f, 1);
    EXPECT_EQ(EndMillOffset(*s, cache, empty), 0.0f);
}

TEST_F(CutterOffsetTest, RingReadsTheSamePixelsAsThePlainRules)
{
    std::mt19937 random(99);
    const VectorPicture small(37, 23, [&](int, int) { return Gray(int(random() % 256)); });
    const VectorPicture large(2000, 1500, [&](int, int) { return Gray(int(random() % 256)); });
    const EmptyPicture empty;
    std::uniform_real_distribution<float> position(-0.2f, 1.2f);
    std::uniform_int_distribution<int> level(0, 255);
    const float depths[] = {0.2f, -0.3f, 0.05f, 1.5f};
    const float cutters[] = {0.2f, 0.0625f, 0.7f, 0.003f};
    for (int i = 0; i < 60000; ++i) {
        const PictureRaster &noise = i % 3 == 0   ? static_cast<const PictureRaster &>(small)
                                     : i % 3 == 1 ? static_cast<const PictureRaster &>(large)
                                                  : empty;
        s->CutDepth = depths[i % 4];
        s->CutterDiameter = cutters[(i / 4) % 4];
        Place(position(random), position(random), DepthOfColor(level(random)));
        // Positions exactly on the edges of the picture, where the clamping decides.
        if (i % 7 == 0) {
            s->ToolX = static_cast<float>(i % 2);
        }
        SCOPED_TRACE(testing::Message() << i << ": " << s->ToolX << "," << s->ToolY);
        ASSERT_EQ(EndMillOffset(*s, cache, noise), ReferenceEndMillOffset(*s, noise));
        ASSERT_EQ(BallMillOffset(*s, cache, noise), ReferenceBallMillOffset(*s, noise));
    }
}
