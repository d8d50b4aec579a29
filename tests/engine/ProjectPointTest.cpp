/*
 * Checks the projection of a point on the work to a place on the preview canvas, using worked
 * numbers for a 1600 x 1200 bitmap. ProjectPoint takes the point, the work size, the depth and a
 * Tilt from the cache, and CanvasPos then turns its fractional result into whole pixels.
 */
#include "engine/ProjectPoint.h"

#include <climits>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/TestPictures.h"

TEST(ProjectPoint, WorkedNumbers)
{
    TiltCache tilts;
    const Tilt tilt = tilts.For(50);
    // The middle of the 4 x 2.5 work lands at the canvas centre. Going from depth 0 to 1 moves y
    // down by about 114.9 pixels and leaves x and flatY alone.
    const struct {
        float x, y, depth, cutDepth;
        double screenX, screenY, flatY;
        int canvasX, canvasY;
    } cases[] = {
        {0.001f, 0.001f, 0, 0.2f, 691.127, 997.482, 1094.66, 691, 997},
        {0.001f, 0.001f, 1, 0.2f, 691.127, 1112.38, 1094.66, 691, 1112},
        {2, 1.25f, 0, 0.2f, 800, 600, 600, 800, 600},
        {2, 1.25f, 1, 0.2f, 800, 714.90, 600, 800, 714},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " depth " << c.depth);
        const ScreenPoint p =
            ProjectPoint({c.x, c.y, 4, 2.5f, c.depth, c.cutDepth}, tilt, 1600, 1200);
        EXPECT_NEAR(p.x, c.screenX, 0.01);
        EXPECT_NEAR(p.y, c.screenY, 0.01);
        EXPECT_NEAR(p.flatY, c.flatY, 0.01);
        EXPECT_EQ(CanvasPos(p.x), c.canvasX);
        EXPECT_EQ(CanvasPos(p.y), c.canvasY);
    }

    const ScreenPoint corner = ProjectPoint({0.001f, 0.001f, 4, 2.5f, 0, 0.2f}, tilt, 1600, 1200);
    RecordingCanvas canvas;
    DrawStartMarker(corner, canvas);
    // The circle is centred on flatY (1094), the line on the tilted y (997).
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"Ellipse 675 1078 707 1110", "MoveTo 691 997",
                                                      "LineTo 691 997"}));

    // Without tilt the corner lands below the bitmap, whatever the depth.
    const ScreenPoint untilted =
        ProjectPoint({0.001f, 0.001f, 4, 2.5f, 1, 0.2f}, tilts.For(0), 1600, 1200);
    EXPECT_EQ(CanvasPos(untilted.y), 1218);
}

TEST(ProjectPoint, CanvasPositionsTruncateAndSaturate)
{
    // Truncation goes towards zero; rounding down would give -1 here.
    EXPECT_EQ(CanvasPos(-0.9), 0);
    EXPECT_EQ(CanvasPos(-1.5), -1);
    // Converting an out-of-range double to int is undefined in C++, so the limits are checked
    // explicitly, with NaN going to INT_MIN.
    EXPECT_EQ(CanvasPos(1e30), INT_MAX);
    EXPECT_EQ(CanvasPos(-1e30), INT_MIN);
    EXPECT_EQ(CanvasPos(std::nan("")), INT_MIN);
}
