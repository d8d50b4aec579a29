#include "relief/HeightField.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Point {
    double x, y, z;
    bool rapid = false;
};

// A program whose moves go through points in order, from the machine's start point; line k + 1
// for points[k].
ProgramMoves Program(const std::vector<Point> &points)
{
    ProgramMoves p;
    int line = 0;
    for (const Point &q : points) {
        Move m;
        m.x = q.x;
        m.y = q.y;
        m.z = q.z;
        m.rapid = q.rapid;
        m.feed = 15;
        m.line = ++line;
        p.moves.push_back(m);
    }
    return p;
}

// A grid 2 x 2 inches from (0, 0), fine enough to hit the chosen cell centres.
ReliefGrid TestGrid(int cellsPerInch = 100)
{
    return MakeReliefGrid(2, 2, 0, cellsPerInch);
}

// Z at the cell whose centre is (x, y).
double ZAt(const HeightField &f, double x, double y)
{
    const ReliefGrid &g = f.grid;
    const int i = static_cast<int>(std::floor((x - g.originX) * g.cellsPerInch));
    const int j = static_cast<int>(std::floor((g.originY - y) * g.cellsPerInch));
    EXPECT_NEAR(g.CellX(i), x, 1e-12);
    EXPECT_NEAR(g.CellY(j), y, 1e-12);
    return f.At(i, j);
}

HeightField Fast(const ProgramMoves &p, const ReliefGrid &g, CutterShape cutter, double r,
                 int threads = 0)
{
    HeightField f;
    SimulationSettings s;
    s.cutter = cutter;
    s.cutterRadius = r;
    s.threads = threads;
    EXPECT_TRUE(SimulateRelief(p, g, s, f));
    return f;
}

} // namespace

TEST(ReliefGrid, CoversTheAreaGrownByTheCutterRadius)
{
    const ReliefGrid g = MakeReliefGrid(4, 2.5, 0.0625, 200);
    EXPECT_EQ(g.columns, 825); // (4 + 0.125) * 200
    EXPECT_EQ(g.rows, 525);
    EXPECT_DOUBLE_EQ(g.originX, -0.0625);
    EXPECT_DOUBLE_EQ(g.originY, 2.5625);
    EXPECT_DOUBLE_EQ(g.CellX(0), -0.06);
    EXPECT_DOUBLE_EQ(g.CellY(0), 2.56);
    EXPECT_DOUBLE_EQ(g.CellX(824), 4.06);
    EXPECT_NEAR(g.CellY(524), -0.06, 1e-12);

    // floor(x + 1/2) of the grown size in cells, at least one cell.
    const struct {
        double sizeX, sizeY, r;
        int n, columns, rows;
    } cases[] = {
        {1, 1, 0, 10, 10, 10},           {0.26, 0.24, 0, 10, 3, 2},
        {0.25, 0.05, 0, 10, 3, 1},       {0, 0, 0, 10, 1, 1},
        {-3, 1, 0.05, 10, 1, 11},        {1, 1, -1, 10, 10, 10},
        {std::nan(""), 1, 0, 10, 1, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizeX << " " << c.sizeY << " " << c.r);
        const ReliefGrid h = MakeReliefGrid(c.sizeX, c.sizeY, c.r, c.n);
        EXPECT_EQ(h.columns, c.columns);
        EXPECT_EQ(h.rows, c.rows);
    }
}

TEST(ReliefGrid, DefaultDensityIsTheFinestOfPictureTwoHundredAndTheCutterWithinFourMillionCells)
{
    const struct {
        int pictureWidth;
        double sizeX, sizeY, radius;
        int cellsPerInch;
    } cases[] = {
        {0, 4, 2.5, 0.0625, 200},    // no picture: 200 (8 across the radius asks for 128)
        {60, 4, 2.5, 0.0625, 200},   // a coarse picture (15 per inch): 200
        {2000, 8, 6, 0.03125, 256},  // 250 from the picture, 256 for 8 across the radius
        {1001, 4, 2.5, 0.0625, 250}, // 250.25 rounds down
        {1002, 4, 2.5, 0.0625, 251}, // 250.5 rounds up
        {640, 0, 2.5, 0.0625, 200},  // no usable size
        {0, 1, 1, 0.01, 800},        // a fine cutter: 8 cells across its radius
        {0, 100, 100, 0, 20},        // a huge area: lowered to fit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cellsPerInch);
        EXPECT_EQ(DefaultCellsPerInch(c.pictureWidth, c.sizeX, c.sizeY, c.radius), c.cellsPerInch);
    }
    // 10000 pixels on 4 inches asks for 2500 per inch: lowered to the largest that fits.
    const int n = DefaultCellsPerInch(10000, 4, 2.5, 0.0625);
    EXPECT_LE(MakeReliefGrid(4, 2.5, 0.0625, n).Cells(), kDefaultMaxCells);
    EXPECT_GT(MakeReliefGrid(4, 2.5, 0.0625, n + 1).Cells(), kDefaultMaxCells);
    EXPECT_EQ(n, 607);
}

TEST(ReliefGrid, SaysWhenTheGridIsCoarseForTheCutter)
{
    const struct {
        int cellsPerInch;
        double radius;
        const char *note;
    } cases[] = {
        {64, 0.0625, ""}, // 4 across
        {50, 0.0625,
         "The grid is coarse for this cutter: 3.1 cells across its radius, fewer "
         "than 4; the figures show less than the cutter leaves.\n"},
        {10, 0.0625,
         "The grid is coarse for this cutter: 0.6 cells across its radius, fewer "
         "than 4; the figures show less than the cutter leaves.\n"},
        {10, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cellsPerInch);
        EXPECT_EQ(CoarseGridNote(MakeReliefGrid(1, 1, c.radius, c.cellsPerInch), c.radius), c.note);
    }
}

namespace {

// A move from `from` to `to` and the height the swept solid leaves at (x, y), worked out by hand.
struct SweptCase {
    const char *what;
    CutterShape cutter;
    Point from, to;
    double x, y, z;
};

// Each case's move, simulated the fast and the plain way, leaves the height worked out.
void ExpectSweptHeights(const std::vector<SweptCase> &cases, double r)
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramMoves p = Program({{c.from.x, c.from.y, 0.5, true}, c.from, c.to});
        const double expected = std::min(0.0, c.z);
        EXPECT_NEAR(ZAt(Fast(p, TestGrid(), c.cutter, r), c.x, c.y), expected, 1e-6);
        EXPECT_NEAR(ZAt(SimulateReliefReference(p, TestGrid(), c.cutter, r), c.x, c.y), expected,
                    1e-6);
    }
}

} // namespace

// One move of each shape against the heights of the swept solid: the ball.
TEST(HeightField, SingleBallMovesMatchTheSweptSolid)
{
    const double r = 0.125;
    const double s125 = std::sqrt(1.25);
    const std::vector<SweptCase> cases = {
        // Ball along X at -0.1: a cylinder; 0.05 off its axis it rises by r - sqrt(r^2 - e^2).
        {"ball horizontal",
         CutterShape::Ball,
         {0.5, 1, -0.1},
         {1.5, 1, -0.1},
         1.005,
         1.055,
         -0.1 + r - std::sqrt(r * r - 0.055 * 0.055)},
        {"ball horizontal, on the axis",
         CutterShape::Ball,
         {0.5, 1, -0.1},
         {1.5, 1, -0.1},
         0.795,
         1.005,
         -0.1 + r - std::sqrt(r * r - 0.005 * 0.005)},
        // Beyond the end: the end sphere, 0.065 and 0.045 away.
        {"ball horizontal, end sphere",
         CutterShape::Ball,
         {0.5, 1, -0.1},
         {1.5, 1, -0.1},
         1.565,
         1.045,
         -0.1 + r - std::sqrt(r * r - 0.065 * 0.065 - 0.045 * 0.045)},
        // Plunge: the lowest sphere.
        {"ball plunge",
         CutterShape::Ball,
         {1, 1, 0.1},
         {1, 1, -0.2},
         1.045,
         1.045,
         -0.2 + r - std::sqrt(r * r - 2 * 0.045 * 0.045)},
        // Down a slope of -1/2 along X: the cylinder's lowest line is the axis lowered by
        // r sqrt(1 + 1/4); at 0.055 across, by rho sqrt(1.25) with rho^2 = r^2 - 0.055^2.
        {"ball slope",
         CutterShape::Ball,
         {0.5, 1, 0},
         {1.5, 1, -0.5},
         1.005,
         1.005,
         -0.5 * (1.005 - 0.5) + r - std::sqrt(r * r - 0.005 * 0.005) * s125},
        {"ball slope, off the axis",
         CutterShape::Ball,
         {0.5, 1, 0},
         {1.5, 1, -0.5},
         0.905,
         1.055,
         -0.5 * (0.905 - 0.5) + r - std::sqrt(r * r - 0.055 * 0.055) * s125},
        // Diagonal at -0.1: a cell 0.05 * sqrt(2) across the path.
        {"ball diagonal",
         CutterShape::Ball,
         {0.505, 0.505, -0.1},
         {1.505, 1.505, -0.1},
         1.005,
         1.105,
         -0.1 + r - std::sqrt(r * r - 0.005)},
        // Diagonal slope along X and Y: the axis at 45 degrees over the plane, falling 1 per
        // sqrt(2) of travel; on the path the cylinder lies r sqrt(1 + 1/2) below the axis.
        {"ball diagonal slope",
         CutterShape::Ball,
         {0.505, 0.505, 0},
         {1.505, 1.505, -1},
         1.005,
         1.005,
         -0.5 + r - r * std::sqrt(1.5)},
    };
    ExpectSweptHeights(cases, r);
}

// The same for the flat end mill.
TEST(HeightField, SingleFlatMovesMatchTheSweptSolid)
{
    const double r = 0.125;
    const std::vector<SweptCase> cases = {
        // The flat disc at the tip: the lowest tip over the cell within r.
        {"flat horizontal", CutterShape::Flat, {0.5, 1, -0.1}, {1.5, 1, -0.1}, 1.005, 1.115, -0.1},
        {"flat horizontal, outside",
         CutterShape::Flat,
         {0.5, 1, -0.1},
         {1.5, 1, -0.1},
         1.005,
         1.135,
         0},
        {"flat plunge", CutterShape::Flat, {1, 1, 0.1}, {1, 1, -0.2}, 1.085, 1.085, -0.2},
        // Down the slope: the tip furthest along within rho = sqrt(r^2 - 0.055^2) of the cell.
        {"flat slope",
         CutterShape::Flat,
         {0.5, 1, 0},
         {1.5, 1, -0.5},
         0.905,
         1.055,
         -0.5 * (0.905 - 0.5 + std::sqrt(r * r - 0.055 * 0.055))},
        {"flat slope, near the low end",
         CutterShape::Flat,
         {0.5, 1, 0},
         {1.5, 1, -0.5},
         1.495,
         1.055,
         -0.5},
        // Diagonal slope: across 0.1/sqrt(2), the furthest point along the path within r.
        {"flat diagonal slope",
         CutterShape::Flat,
         {0.505, 0.505, 0},
         {1.505, 1.505, -1},
         1.005,
         1.105,
         -(1.1 / std::sqrt(2) + std::sqrt(r * r - 0.005)) / std::sqrt(2)},
    };
    ExpectSweptHeights(cases, r);
}

// A ball going down a slope in many short moves leaves one straight surface: the cells between
// the ends of the moves lie as low as the cells under them.
TEST(HeightField, NoRidgeBetweenMovesOnASlope)
{
    const double r = 0.125;
    std::vector<Point> points = {{0.5, 1, 0.2, true}, {0.5, 1, 0}};
    for (int k = 1; k <= 20; ++k) {
        points.push_back({0.5 + 0.05 * k, 1, -0.25 * 0.05 * k});
    }
    const ProgramMoves p = Program(points);
    const HeightField f = Fast(p, TestGrid(), CutterShape::Ball, r);
    for (double x : {0.805, 0.825, 0.845, 0.875, 1.005, 1.025}) {
        SCOPED_TRACE(x);
        const double onAxis = -0.25 * (x - 0.5) + r - r * std::sqrt(1 + 0.25 * 0.25);
        EXPECT_NEAR(ZAt(f, x, 1.005),
                    onAxis + r * std::sqrt(1.0625) -
                        std::sqrt(r * r - 0.005 * 0.005) * std::sqrt(1.0625),
                    1e-6);
    }
}

TEST(HeightField, RapidsThatCutAreReportedWithTheirLines)
{
    const double r = 0.0625;
    // Points on cell centres, so that the depths removed are exact.
    const ProgramMoves p = Program({
        {0.505, 1.005, 0.2, true},   // line 1: above the block
        {0.505, 1.005, -0.1},        // 2: plunge
        {1.505, 1.005, -0.1},        // 3: a groove
        {1.505, 1.005, 0.2, true},   // 4: straight out of its own cut: removes nothing
        {1.005, 1.005, -0.1, true},  // 5: back down into the groove: nothing left to remove
        {1.005, 1.005, -0.15, true}, // 6: 0.05 below the groove's floor
        {1.005, 1.005, 0.2, true},   // 7
        {1.005, 1.505, 0.2, true},   // 8
        {1.005, 1.505, -0.02, true}, // 9: into the uncut top
        {1.505, 1.505, -0.02, true}, // 10: and along under it
        {1.505, 1.505, 0.2, true},
    });
    for (CutterShape cutter : {CutterShape::Flat, CutterShape::Ball}) {
        SCOPED_TRACE(cutter == CutterShape::Ball ? "ball" : "flat");
        for (const HeightField &f :
             {Fast(p, TestGrid(), cutter, r), SimulateReliefReference(p, TestGrid(), cutter, r)}) {
            ASSERT_EQ(f.rapidCuts.size(), 3u);
            EXPECT_EQ(f.rapidCuts[0].line, 6);
            EXPECT_NEAR(f.rapidCuts[0].depth, 0.05, 1e-6);
            EXPECT_EQ(f.rapidCuts[1].line, 9);
            EXPECT_NEAR(f.rapidCuts[1].depth, 0.02, 1e-6);
            EXPECT_EQ(f.rapidCuts[2].line, 10);
            EXPECT_NEAR(f.rapidCuts[2].depth, 0.02, 1e-6);
        }
    }
}

TEST(HeightField, WorkZeroMovesTheBlock)
{
    ProgramMoves p = Program({{1.5, 2.0, 0.3, true}, {1.5, 2.0, 0.1}});
    p.workZeroX = 0.5;
    p.workZeroY = 1.0;
    p.workZeroZ = 0.3;
    const HeightField f = Fast(p, TestGrid(), CutterShape::Flat, 0.02);
    EXPECT_NEAR(ZAt(f, 1.005, 1.005), -0.2, 1e-7);
    EXPECT_EQ(ZAt(f, 1.035, 1.005), 0.0f);
}

namespace {

// A raster program like the ones Make NC writes: passes along X then along Y with depth
// changes at random points, stretches along the top, repeated points, a few diagonal and
// plunging moves, rapids above and below the top.
ProgramMoves RandomProgram(std::mt19937 &random, int passes, bool withRapidCuts)
{
    std::uniform_real_distribution<double> unit(0, 1);
    auto decimals = [](double v) { return std::round(v * 10000) / 10000; };
    std::vector<Point> points = {{0, 0, 0.2, true}};
    const double size = 1.5;
    for (int sweep = 0; sweep < 2; ++sweep) {
        points.push_back({0.001, 0.001, 0.2, true});
        for (int pass = 0; pass < passes; ++pass) {
            const double cross = decimals(0.001 + pass * (size - 0.002) / (passes - 1));
            const bool forward = pass % 2 == 0;
            double z = -decimals(unit(random) * 0.2);
            for (double along = 0.001; along < size; along += 0.01 + unit(random) * 0.08) {
                const double a = decimals(forward ? along : size - along);
                const double change = unit(random);
                if (change < 0.05) {
                    z = 0; // white: the cutter runs along the top
                } else if (change < 0.6) {
                    z = -decimals(unit(random) * 0.2);
                }
                points.push_back(sweep == 0 ? Point{a, cross, z} : Point{cross, a, z});
                if (unit(random) < 0.03) { // the same point again, as a repeated line gives
                    points.push_back(points.back());
                }
                if (unit(random) < 0.02) { // a diagonal step and back
                    const Point q = points.back();
                    points.push_back({q.x + 0.03, q.y + 0.02, q.z - 0.01});
                    points.push_back(q);
                }
            }
            if (withRapidCuts && unit(random) < 0.3) {
                const Point q = points.back();
                points.push_back({q.x, q.y, q.z - 0.05, true});
                points.push_back(q);
            }
        }
        points.push_back({points.back().x, points.back().y, 0.2, true});
    }
    return Program(points);
}

} // namespace

// The fast version against the plain one, cell by cell, on programs of all shapes; the threads
// change nothing.
TEST(HeightField, FastAgreesWithTheReference)
{
    std::mt19937 random(20261216);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        const ProgramMoves p = RandomProgram(random, 10 + trial * 6, trial % 3 == 1);
        const CutterShape cutter = trial % 2 == 0 ? CutterShape::Flat : CutterShape::Ball;
        const double r = 0.02 + 0.01 * (trial % 5);
        const ReliefGrid g = MakeReliefGrid(1.5, 1.5, r, 90 + 17 * trial);
        const HeightField reference = SimulateReliefReference(p, g, cutter, r);
        const HeightField one = Fast(p, g, cutter, r, 1);
        const HeightField three = Fast(p, g, cutter, r, 3);
        ASSERT_EQ(one.z.size(), reference.z.size());
        EXPECT_EQ(one.z, three.z);
        double worst = 0;
        for (size_t k = 0; k < one.z.size(); ++k) {
            worst = std::max(worst, double(std::fabs(one.z[k] - reference.z[k])));
        }
        EXPECT_LT(worst, 1e-6);
        ASSERT_EQ(one.rapidCuts.size(), reference.rapidCuts.size());
        for (size_t k = 0; k < one.rapidCuts.size(); ++k) {
            EXPECT_EQ(one.rapidCuts[k].line, reference.rapidCuts[k].line);
            EXPECT_NEAR(one.rapidCuts[k].depth, reference.rapidCuts[k].depth, 1e-6);
        }
    }
}

TEST(HeightField, StopsWhenAsked)
{
    std::mt19937 random(7);
    const ProgramMoves p = RandomProgram(random, 40, false);
    SimulationControl control;
    control.stop = true;
    HeightField f;
    SimulationSettings s;
    EXPECT_FALSE(SimulateRelief(p, MakeReliefGrid(1.5, 1.5, 0.06, 100), s, f, &control));
}

// The plain version against the swept-volume formulas at every cell for every move, with no
// box around the moves: long moves in every direction, both cutters.
TEST(HeightField, ReferenceReachesEveryCellTheCutterReaches)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-0.3, 2.3);
    std::uniform_real_distribution<double> depth(-0.3, 0.05);
    std::vector<Point> points;
    for (int k = 0; k < 40; ++k) {
        points.push_back({at(random), at(random), depth(random), k % 7 == 0});
    }
    const ProgramMoves p = Program(points);
    const ReliefGrid g = TestGrid(25);
    for (CutterShape cutter : {CutterShape::Flat, CutterShape::Ball}) {
        const double r = 0.1;
        const HeightField f = SimulateReliefReference(p, g, cutter, r);
        for (int j = 0; j < g.rows; ++j) {
            for (int i = 0; i < g.columns; ++i) {
                double lowest = 0;
                TipSegment s{0, 0, 0, 0, 0, 0};
                for (const Move &m : p.moves) {
                    s = {s.x1, s.y1, s.z1, m.x, m.y, m.z};
                    lowest = std::min(lowest, cutter == CutterShape::Ball
                                                  ? BallSweepHeight(s, g.CellX(i), g.CellY(j), r)
                                                  : FlatSweepHeight(s, g.CellX(i), g.CellY(j), r));
                }
                ASSERT_EQ(f.At(i, j), static_cast<float>(lowest)) << i << " " << j;
            }
        }
        EXPECT_EQ(Fast(p, g, cutter, r).z, f.z);
    }
}
