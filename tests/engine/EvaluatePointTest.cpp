/*
 * Each test sets a tool position and pass in EngineState, calls EvaluatePoint, and checks the
 * program lines and canvas calls that result. What a point writes depends on the points before it,
 * because FirstPoint, PrevZRepeated and the last depth text carry over in the state. The order of
 * the calls within a test is therefore part of what is tested.
 */
#include "engine/EvaluatePoint.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/PixelMapping.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"

namespace {

// The 400 x 250 picture over 4 x 2.5 inches gives 100 pixels an inch, so it is white (Z0.0) left
// of X2 and black (Z-0.2) from there on.
class EvaluatePointTest : public testing::Test {
protected:
    void SetUp() override
    {
        s->SizeX = 4;
        s->SizeY = 2.5f;
        s->CutDepth = 0.2f;
        s->CutterDiameter = 0.125f;
        s->NLineNumber = 40;
        s->TiltDegrees = 30;
    }
    // Evaluates (x, y) on a pass along X of length SizeX.
    void At(float x, float y)
    {
        s->ToolX = x;
        s->ToolY = y;
        s->PassPos = x;
        s->PassLength = s->SizeX;
        EvaluatePoint(*s, *workspace, picture, canvas);
    }
    std::unique_ptr<EngineState> s = std::make_unique<EngineState>();
    std::unique_ptr<PointWorkspace> workspace = std::make_unique<PointWorkspace>();
    VectorPicture picture{400, 250, [](int x, int) { return x < 200 ? Gray(255) : 0; }};
    RecordingCanvas canvas;
};

} // namespace

TEST_F(EvaluatePointTest, FirstPointWritesOnlyTheApproachEvenInAnEndZone)
{
    s->FirstPoint = 1;
    s->RepeatG01 = 1;
    // X3.999 lies in the end zone of a 4 inch pass, which would normally force a line of its own.
    // The first point must write its three approach lines and nothing more.
    At(3.999f, 1);
    EXPECT_EQ(ProgramLines(*s),
              (std::vector<std::string>{"G00 Z 0.2", "G00 X3.999 Y1.0", "G01 X3.999 Y1.0 Z-0.2"}));
    EXPECT_EQ(s->FirstPoint, 0);
    EXPECT_EQ(s->PrevZRepeated, 1);
    EXPECT_EQ(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[0].rfind("Ellipse", 0), 0u);
}

TEST_F(EvaluatePointTest, EndZonesAreStrictAtTheStartAndInclusiveAtTheEnd)
{
    // A cutter of 0.375 makes d exactly 0.125, so the zone edges are exact singles.
    s->CutterDiameter = 0.375f;
    const VectorPicture white(1, 1, [](int, int) { return Gray(255); });
    const struct {
        float x;
        bool written;
    } cases[] = {
        {1.5f, false},
        {0.125f, false},
        {std::nextafter(0.125f, 0.0f), true},
        {3.875f, true},
        {std::nextafter(3.875f, 0.0f), false},
    };
    // The picture is white throughout, so the depth never changes and only an end zone can cause
    // output. Each case starts again with a first point at X2, and its approach lines are left out
    // of the count. A written case adds two lines: the point at X2 that ends the run, then the new
    // point.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        s->FirstPoint = 1;
        s->ToolX = s->PassPos = 2;
        s->PassLength = 4;
        EvaluatePoint(*s, *workspace, white, canvas);
        const int before = s->NcLineCount;
        s->ToolX = s->PassPos = c.x;
        EvaluatePoint(*s, *workspace, white, canvas);
        EXPECT_EQ(s->NcLineCount - before, c.written ? 2 : 0);
    }
}

TEST_F(EvaluatePointTest, ARunOfEqualDepthIsClosedByItsLastPoint)
{
    s->FirstPoint = 1;
    At(1.0f, 1);
    At(1.5f, 1);
    At(1.9f, 1);
    canvas.calls.clear();
    At(2.1f, 1); // black: the depth text changes
    EXPECT_EQ(ProgramLines(*s),
              (std::vector<std::string>{"G00 Z 0.2", "G00 X1.0 Y1.0", "G01 X1.0 Y1.0 Z0.0",
                                        "X1.9 Y1.0 Z0.0", "X2.1 Y1.0 Z-0.2"}));
    // Three LineTo calls: to the run's last point, to this point, and this point again.
    ASSERT_EQ(canvas.calls.size(), 3u);
    EXPECT_EQ(canvas.calls[1], canvas.calls[2]);
    At(2.2f, 1); // same depth: nothing written, nothing drawn
    EXPECT_EQ(s->NcLineCount, 5);
    EXPECT_EQ(canvas.calls.size(), 3u);
}

TEST_F(EvaluatePointTest, PositionsOnTheFarEdgesReadWhite)
{
    VectorPicture black(4, 4, [](int, int) { return 0; });
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        s->OffsetMode = mode;
        for (auto [x, y] : {std::pair{4.0f, 1.0f}, std::pair{1.0f, 0.0f}}) {
            s->ToolX = x;
            s->ToolY = y;
            // The pass position stays mid-pass while the tool position moves to the edge, so the
            // white reading comes from the position alone.
            s->PassPos = 1;
            s->PassLength = 4;
            EvaluatePoint(*s, *workspace, black, canvas);
            EXPECT_EQ(s->DepthFraction, 0.0f);
            EXPECT_EQ(s->ZText, "0.0");
        }
        s->ToolX = 1;
        s->ToolY = 1;
        EvaluatePoint(*s, *workspace, black, canvas);
        EXPECT_EQ(s->DepthFraction, 1.0f);
        EXPECT_EQ(s->ZText, "-0.2");
    }
}

// Red is the lowest byte: -1 has it at 255 and gives depth 0, while 0xFFFF00 has it at 0 and gives
// full depth 1.
TEST(DepthOfColor, UsesTheRedByteOnly)
{
    EXPECT_EQ(DepthOfColor(-1), 0.0f);
    EXPECT_EQ(DepthOfColor(0xFFFF00), 1.0f);
    EXPECT_EQ(DepthOfColor(0x0000FF), 0.0f);
    EXPECT_EQ(DepthOfColor(128), static_cast<float>(1 - 128 / 255.0));
}
