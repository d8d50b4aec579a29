#include "toolpath/GrblArc.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolpath/ProgramReader.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y, z; // mm
};

// The end points of the moves of a program, in mm.
std::vector<Point> MovesMm(const ProgramReadResult &r)
{
    std::vector<Point> points;
    for (const Move &m : r.program.moves) {
        points.push_back({m.x * 25.4, m.y * 25.4, m.z * 25.4});
    }
    return points;
}

// The points of an arc worked out by hand: centre c, start vector r (from the centre), turned
// by i/n of angle in the plane of axes a0, a1 (counter-clockwise from a0 to a1), with the third
// axis going linearly from start to end.
std::vector<Point> HandArc(const double c[3], const double r[3], int a0, int a1, double angle,
                           int n, const double linearEnd[3])
{
    std::vector<Point> points;
    const int lin = 3 - a0 - a1;
    for (int i = 1; i <= n; ++i) {
        const double t = angle * i / n;
        double p[3];
        p[a0] = c[a0] + r[a0] * std::cos(t) - r[a1] * std::sin(t);
        p[a1] = c[a1] + r[a0] * std::sin(t) + r[a1] * std::cos(t);
        p[lin] = c[lin] + r[lin] + (linearEnd[lin] - c[lin] - r[lin]) * i / n;
        points.push_back({p[0], p[1], p[2]});
    }
    return points;
}

TEST(GrblArc, SegmentsArcsAsTheControllerDoes)
{
    // Segments n = floor(|θ·r/2| ÷ √(t(2r − t))) with t = 0.002 mm; the points lie on the
    // circle at θ·i/n (the controller's rotation strays from it by far less than 1e-4 mm).
    const struct {
        const char *name;
        const char *program;
        double centre[3];
        double start[3]; // the start vector, from the centre
        int a0, a1;
        double angle;
        int segments;
        double end[3];
    } cases[] = {
        // r 10 mm, a quarter: 7.854 ÷ 0.19999 = 39.27.
        {"a quarter circle in XY by I and J, counter-clockwise",
         "G21 G17 G90 F600\nG0 X10 Y0\nG3 X0 Y10 I-10 J0\n",
         {0, 0, 0},
         {10, 0, 0},
         0,
         1,
         kPi / 2,
         39,
         {0, 10, 0}},
        // r 12.7 mm, a whole turn: 39.898 ÷ 0.22538 = 177.03; in ZX the first axis is Z.
        {"a full circle in ZX by I, clockwise, in inches",
         "G20 G18 F20\nG2 X0 Z0 I0.5\n",
         {12.7, 0, 0},
         {-12.7, 0, 0},
         2,
         0,
         -2 * kPi,
         177,
         {0, 0, 0}},
        // R 10 to (Y10, Z10): centre (Y0, Z10), a quarter counter-clockwise in YZ.
        {"a quarter circle in YZ by R",
         "G21 G19 F600\nG3 Y10 Z10 R10\n",
         {0, 0, 10},
         {0, 0, -10},
         1,
         2,
         kPi / 2,
         39,
         {0, 10, 10}},
        // A negative R takes the long way: centre (Y10, Z0), three quarters: 117.81.
        {"three quarters in YZ by a negative R",
         "G21 G19 F600\nG3 Y10 Z10 R-10\n",
         {0, 10, 0},
         {0, -10, 0},
         1,
         2,
         3 * kPi / 2,
         117,
         {0, 10, 10}},
        // A helix: the linear axis moves by a 39th each segment.
        {"a helical quarter in XY",
         "G21 F600\nG0 X10\nG3 X0 Y10 Z-3.9 I-10\n",
         {0, 0, 0},
         {10, 0, 0},
         0,
         1,
         kPi / 2,
         39,
         {0, 10, -3.9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramReadResult r = ReadProgram(c.program);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.warnings.empty());
        std::vector<Point> got = MovesMm(r);
        // Leave out the rapid move to the start.
        if (r.program.moves.size() > 0 && r.program.moves[0].rapid) {
            got.erase(got.begin());
        }
        const std::vector<Point> want =
            HandArc(c.centre, c.start, c.a0, c.a1, c.angle, c.segments, c.end);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].x, want[i].x, 1e-4);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-4);
            EXPECT_NEAR(got[i].z, want[i].z, 1e-4);
        }
        // Every segment belongs to the arc's line, the last line of the program.
        for (const Move &m : r.program.moves) {
            EXPECT_EQ(m.line, m.rapid ? 2 : r.linesRead);
        }
    }
}

TEST(GrblArc, TinyArcsAreOneStraightMove)
{
    // r 0.005 mm, half a turn: 0.00785 ÷ 0.004 = 1.96, one segment; r 0.0005 mm: 2r < t.
    for (const char *program : {"G21 F600\nG2 X0.01 I0.005\n", "G21 F600\nG2 X0.001 I0.0005\n"}) {
        SCOPED_TRACE(program);
        const ProgramReadResult r = ReadProgram(program);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.program.moves.size(), 1u);
        EXPECT_FALSE(r.program.moves[0].rapid);
    }
    EXPECT_DOUBLE_EQ(ReadProgram("G21 F600\nG2 X0.01 I0.005\n").program.moves[0].x, 0.01 / 25.4);
}

TEST(GrblArc, TheArcToleranceSetsTheSegments)
{
    // The quarter of r 10 mm with $12 = 0.01: 7.854 ÷ √(0.01 · 19.99) = 17.56.
    const ProgramReadResult r = ReadProgram("G21 F600\nG0 X10\nG3 X0 Y10 I-10\n", 0.01);
    EXPECT_EQ(r.program.moves.size(), 1u + 17u);
    GrblArc arc;
    GrblArcWords w;
    w.start[0] = 10;
    w.target[1] = 10;
    w.axisWord[0] = w.axisWord[1] = true;
    w.offsetWord[0] = true;
    w.offset[0] = -10;
    ASSERT_EQ(CheckGrblArc(w, arc), 0);
    EXPECT_EQ(SpanOfGrblArc(arc, w.start, w.target, 0.002f).segments, 39u);
    EXPECT_EQ(SpanOfGrblArc(arc, w.start, w.target, 0.01f).segments, 17u);
}

TEST(GrblArc, RefusesWhatTheControllerRefusesAndSkipsTheLine)
{
    const struct {
        const char *arc; // from (0, 0, 0) in mm, G17
        int error;
    } cases[] = {
        {"G2 X10 Y0 I4 J0", 33},  // radius 4 at the start, 6 at the end
        {"G2 X10 Y0 I4.994", 33}, // off by 0.012 > 0.005 mm and > 0.1 % of 4.994
        {"G2 X0 Y0 R5", 33},      // a whole circle by R
        {"G2 X0 Z5 R5", 33},      // straight up: no centre follows
        {"G2 X10 R2", 34},        // the radius is shorter than half the distance
        {"G2 X10 K5", 35},        // no centre offset in the plane
        {"G2 Z5 I5", 32},         // no axis word in the plane
        {"G2 I5 J5", 26},         // no axis word at all
        {"G18 G2 X10 J5", 35},    // in ZX the offsets are I and K
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arc);
        const ProgramReadResult r =
            ReadProgram(std::string("G21 G90 F600\n") + c.arc + "\nG1 X1\n");
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_EQ(r.warnings[0].kind, ControllerWarningKind::RefusedArc);
        EXPECT_EQ(r.warnings[0].line, 2);
        EXPECT_NE(r.warnings[0].text.find("(error " + std::to_string(c.error) +
                                          "), and skips the "
                                          "line"),
                  std::string::npos)
            << r.warnings[0].text;
        // Nothing of the line was carried out: no move, and the next line goes on from there.
        ASSERT_EQ(r.program.moves.size(), 1u);
        EXPECT_EQ(r.program.moves[0].line, 3);
        EXPECT_DOUBLE_EQ(r.program.moves[0].x, 1 / 25.4);
    }
    // Within both limits: off by 0.006 mm on a radius of 10 (< 0.1 %) is accepted.
    EXPECT_TRUE(ReadProgram("G21 F600\nG2 X20.006 I10\n").warnings.empty());

    const ProgramReadResult r = ReadProgram("G21 F600\nG2 X10 I4\nG2 X0 R1\nG3 X10 I4\n");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].text, "line 2: GRBL 1.1 refuses an arc whose end does not lie on its "
                                  "circle, or a whole circle given by R (error 33), and skips "
                                  "the line");
    EXPECT_EQ(r.warnings[0].count, 3);
}

} // namespace
