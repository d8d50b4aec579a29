/*
 * Runs a table of offset choices and diameters through CutterOf and checks shape and radius, and
 * that CutterShapeOf alone picks the same shape.
 */
#include "words/Cutter.h"

#include <gtest/gtest.h>

TEST(Cutter, OffsetChoiceAndDiameterGiveTheCutter)
{
    const struct {
        int offsetMode;
        float diameter;
        CutterShape shape;
        double radius;
    } cases[] = {
        {0, 0.125f, CutterShape::Flat, 0.0625},
        {1, 0.25f, CutterShape::Flat, 0.125},
        {2, 0.125f, CutterShape::Ball, 0.0625},
        // The radius is half the 32-bit diameter, worked out in double.
        {2, 0.1f, CutterShape::Ball, double(0.1f) / 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offsetMode);
        const Cutter cutter = CutterOf(c.offsetMode, c.diameter);
        EXPECT_EQ(cutter.shape, c.shape);
        EXPECT_EQ(cutter.radius, c.radius);
        EXPECT_EQ(CutterShapeOf(c.offsetMode), c.shape);
    }
    // A double diameter must not be narrowed to float on the way: double(0.1f) / 2 is about
    // 0.0500000007, not 0.05.
    EXPECT_EQ(CutterRadiusOf(0.1), 0.05);
}
