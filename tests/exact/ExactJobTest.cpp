#include "exact/ExactJob.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "dropcutter/DropCutter.h"
#include "relief/HeightField.h"
#include "relief/ReliefViews.h"
#include "tests/support/ExactBands.h"
#include "tests/support/IdealCarve.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"
#include "toolpath/ProgramReader.h"

namespace {

MakeNcOutcome RunExact(EngineState &s, ScriptedHost &host, double tolerance = kDefaultTolerance,
                       int threads = 0)
{
    ExactJobInputs inputs;
    inputs.threads = threads;
    inputs.texts.texts = host.texts;
    inputs.texts.conventions = host.conventions;
    inputs.tolerance = tolerance;
    return MakeExactNc(s, inputs, host);
}

// The exact job over 0.6 x 0.4 in of picture, finished.
std::unique_ptr<EngineState> ExactOn(const PictureRaster &picture, int offsetMode,
                                     double tolerance = kDefaultTolerance,
                                     WorkZero zero = WorkZero::LowerLeft, int threads = 0)
{
    auto s = std::make_unique<EngineState>();
    s->OffsetMode = offsetMode;
    ScriptedHost host;
    host.picture = &picture;
    host.conventions.zero = zero;
    host.texts[JobBox::SizeX] = "0.6";
    host.texts[JobBox::SizeY] = "0.4";
    EXPECT_EQ(RunExact(*s, host, tolerance, threads).result, MakeNcResult::Finished);
    return s;
}

std::string ProgramText(const EngineState &s)
{
    std::string text;
    for (const std::string &line : ProgramLines(s))
        text += line + "\n";
    return text;
}

// The depth the picture asks for under (x, y): the highest pixel whose closed rectangle holds it.
double PictureZ(const DepthGrid &grid, double x, double y)
{
    return DropCutterPlain(grid, Cutter{CutterShape::Flat, 0.0}, x, y);
}

DepthGrid GridOf(const PictureRaster &picture, double sizeX, double sizeY, double depth)
{
    DepthGrid grid(picture.Width(), picture.Height(), sizeX, sizeY, depth);
    for (int j = 0; j < picture.Height(); ++j)
        for (int i = 0; i < picture.Width(); ++i)
            grid.SetLevel8(i, j, picture.Pixel(i, j) & 0xFF);
    return grid;
}

// The written program read back, its work zero where zero says.
ProgramMoves PlacedProgram(const EngineState &s, WorkZero zero = WorkZero::LowerLeft)
{
    ProgramReadResult read = ReadProgram(ProgramText(s));
    EXPECT_EQ(read.error, "");
    const ZeroOffset offset = ZeroOffsetOf(zero, s.SizeX, s.SizeY);
    PlaceWorkZero(read.program, offset.x, offset.y);
    return std::move(read.program);
}

// The relief program carves with the cutter of s, simulated.
HeightField SimulateMoves(const ProgramMoves &program, const EngineState &s, CutterShape shape,
                          int cellsPerInch)
{
    const double r = double(s.CutterDiameter) / 2;
    HeightField field;
    SimulationSettings settings;
    settings.cutter = shape == CutterShape::Ball ? CutterShape::Ball : CutterShape::Flat;
    settings.cutterRadius = r;
    SimulateRelief(program, MakeReliefGrid(s.SizeX, s.SizeY, r, cellsPerInch), settings, field);
    return field;
}

// The relief the written program carves, simulated, its work zero where zero says.
HeightField Simulate(const EngineState &s, CutterShape shape, int cellsPerInch,
                     WorkZero zero = WorkZero::LowerLeft)
{
    return SimulateMoves(PlacedProgram(s, zero), s, shape, cellsPerInch);
}

// A picture of w x h random grays, the same for the same seed.
VectorPicture Noise(unsigned seed, int w, int h)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<int> levels(size_t(w) * size_t(h));
    for (int &v : levels)
        v = level(random);
    return VectorPicture(w, h, [&](int x, int y) { return Gray(levels[size_t(y * w + x)]); });
}

// A picture of soft shapes: a gradient, a few round hills and pits of random size and depth,
// and a sharp-edged dark disc, the same for the same seed.
VectorPicture Shapes(unsigned seed, int w, int h)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Hill {
        double x, y, radius, height;
    };
    std::vector<Hill> hills(6);
    for (Hill &hill : hills)
        hill = {unit(random) * w, unit(random) * h, 2 + unit(random) * w / 4,
                (unit(random) - 0.5) * 200};
    const double discX = unit(random) * w, discY = unit(random) * h;
    return VectorPicture(w, h, [&](int x, int y) {
        double v = 128 + 60.0 * x / w - 40.0 * y / h;
        for (const Hill &hill : hills) {
            const double d2 = (x - hill.x) * (x - hill.x) + (y - hill.y) * (y - hill.y);
            v += hill.height * std::exp(-d2 / (hill.radius * hill.radius));
        }
        if ((x - discX) * (x - discX) + (y - discY) * (y - discY) < w * w / 36.0)
            v -= 90;
        return Gray(std::clamp(static_cast<int>(v), 0, 255));
    });
}

// A picture like a photograph: soft shapes under a fine grain, the same for the same seed.
VectorPicture Photograph(unsigned seed, int w, int h)
{
    const VectorPicture shapes = Shapes(seed, w, h);
    std::mt19937 random(seed + 1);
    std::uniform_int_distribution<int> grain(-12, 12);
    std::vector<int> levels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            levels[size_t(y * w + x)] =
                std::clamp((shapes.Pixel(x, y) & 0xFF) + grain(random), 0, 255);
    return VectorPicture(w, h, [&](int x, int y) { return Gray(levels[size_t(y * w + x)]); });
}

} // namespace

// A white picture under an end mill: every move at Z 0, each pass, step and the closing move
// across the area one line, in the program's own form. (The closing move ends beyond the area,
// but within the cutter's reach of its top row.) In millimetres with the machine's conventions,
// the same points from the work zero, the numbers converted from the inch job's.
TEST(ExactJob, WritesTheProgramsForm)
{
    const VectorPicture white(30, 10, [](int, int) { return Gray(255); });
    ProgramConventions metric;
    metric.unit = LengthUnit::Millimetre;
    metric.zero = WorkZero::Centre;
    metric.dwellSeconds = 2;
    metric.travelHeight = 0.5;
    const struct {
        int useNCodes, repeatG01;
        std::vector<std::string> lines;
        ProgramConventions conventions = {};
    } cases[] = {
        {0,
         0,
         {"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15", "G00 Z 0.2", "G00 X0.001 Y0.001",
          "G01 X0.001 Y0.001 Z0.0", "X0.299 Y0.001 Z0.0", "X0.299 Y0.0427 Z0.0",
          "X0.001 Y0.0427 Z0.0", "X0.001 Y0.0843 Z0.0", "X0.299 Y0.0843 Z0.0", "X0.001 Y0.126 Z0.0",
          "G00 Z.99", "G00 X0 Y0", "M30", " %"}},
        {1,
         1,
         {"N10 G20 G40 G80 G90", "N20 G92 X0 Y0 Z0", "N30 S1800", "N40 M03 F15", "N50 G00 Z 0.2",
          "N60 G00 X0.001 Y0.001", "N70 G01 X0.001 Y0.001 Z0.0", "N80 G01 X0.299 Y0.001 Z0.0",
          "N90 G01 X0.299 Y0.0427 Z0.0", "N100 G01 X0.001 Y0.0427 Z0.0",
          "N110 G01 X0.001 Y0.0843 Z0.0", "N120 G01 X0.299 Y0.0843 Z0.0",
          "N130 G01 X0.001 Y0.126 Z0.0", "N140 G00 Z.99", "N150 G00 X0 Y0", "N160 M30", " %"}},
        {0,
         0,
         {"G21 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F381", "G04 P2.0", "G00 Z 12.7",
          "G00 X-3.785 Y-1.245", "G01 X-3.785 Y-1.245 Z0.0", "X3.785 Y-1.245 Z0.0",
          "X3.785 Y-0.186 Z0.0", "X-3.785 Y-0.186 Z0.0", "X-3.785 Y0.872 Z0.0",
          "X3.785 Y0.872 Z0.0", "X-3.785 Y1.93 Z0.0", "G00 Z12.7", "G00 X0 Y0", "M30", " %"},
         metric},
    };
    for (const auto &c : cases) {
        auto s = std::make_unique<EngineState>();
        s->OffsetMode = 1;
        s->UseNCodes = c.useNCodes;
        s->RepeatG01 = c.repeatG01;
        ScriptedHost host;
        host.picture = &white;
        host.vertical = false;
        host.conventions = c.conventions;
        const bool mm = c.conventions.unit == LengthUnit::Millimetre;
        host.texts = StartingTexts(c.conventions.unit);
        host.texts[JobBox::SizeX] = mm ? "7.62" : "0.3";
        host.texts[JobBox::SizeY] = mm ? "2.54" : "0.1";
        const MakeNcOutcome outcome = RunExact(*s, host);
        EXPECT_EQ(outcome.result, MakeNcResult::Finished);
        EXPECT_EQ(ProgramLines(*s), c.lines);
    }
}

TEST(ExactJob, RefusesNoOffsetAndABadTolerance)
{
    const struct {
        int offsetMode;
        double tolerance;
        const char *message;
        LengthUnit unit = LengthUnit::Inch;
    } cases[] = {
        {0, 0.001, "Exact works with End Mill Offset or Ball Mill Offset, not with No Offset."},
        {1, 0.0001, "Tolerance must lie between 0.0002 and 1 inch."},
        {2, std::nan(""), "Tolerance must lie between 0.0002 and 1 inch."},
        {2, 1.01, "Tolerance must lie between 0.00508 and 25.4 mm.", LengthUnit::Millimetre},
    };
    for (const auto &c : cases) {
        auto s = std::make_unique<EngineState>();
        s->OffsetMode = c.offsetMode;
        ScriptedHost host;
        host.conventions.unit = c.unit;
        const MakeNcOutcome outcome = RunExact(*s, host, c.tolerance);
        EXPECT_EQ(outcome.result, MakeNcResult::Refused);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(s->NcLineCount, 0);
    }
}

// The written program, simulated, carves nowhere below the picture (every cell over the area
// at or above the pixel under it), for both shapes on random pictures; the island of white
// keeps its top under a ball wider than it.
TEST(ExactJob, SimulatedProgramNeverCutsBelowThePicture)
{
    const VectorPicture noise = Noise(7, 24, 16);
    // A 3 x 3 white island in black, smaller than the ball.
    const VectorPicture island(24, 16, [](int x, int y) {
        return Gray(x >= 10 && x <= 12 && y >= 6 && y <= 8 ? 255 : 0);
    });
    const struct {
        const char *what;
        const VectorPicture &picture;
        int offsetMode;
    } cases[] = {
        {"noise, ball", noise, 2},
        {"noise, end mill", noise, 1},
        {"island, ball", island, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = ExactOn(c.picture, c.offsetMode);
        const CutterShape shape = CutterShapeOf(c.offsetMode);
        const HeightField field = Simulate(*s, shape, 400);
        const DepthGrid grid = GridOf(c.picture, 0.6f, 0.4f, 0.2f);
        int checked = 0;
        for (int j = 0; j < field.grid.rows; ++j) {
            for (int i = 0; i < field.grid.columns; ++i) {
                const double x = field.grid.CellX(i), y = field.grid.CellY(j);
                if (x < 0 || x > 0.6 || y < 0 || y > 0.4)
                    continue;
                ++checked;
                ASSERT_GE(field.At(i, j), PictureZ(grid, x, y) - 1e-6) << x << " " << y;
            }
        }
        EXPECT_GT(checked, 30000);
        if (&c.picture == &island) {
            // The island's cells keep Z 0 (its pixels span X 0.25..0.325, Y 0.175..0.25).
            for (int j = 0; j < field.grid.rows; ++j) {
                for (int i = 0; i < field.grid.columns; ++i) {
                    const double x = field.grid.CellX(i), y = field.grid.CellY(j);
                    if (x > 0.25 && x < 0.325 && y > 0.175 && y < 0.25) {
                        ASSERT_GE(field.At(i, j), -1e-6);
                    }
                }
            }
        }
    }
}

// Every feed move keeps to its band, read back from the program text: over each tick of a move
// both ends of the written line lie at or above the highest drop-cutter height of that tick,
// and at most T above the highest height within a tick of it.
TEST(ExactJob, WrittenMovesStayWithinTheTolerance)
{
    const VectorPicture noise = Noise(11, 20, 12);
    const struct {
        int offsetMode;
        double tolerance;
    } cases[] = {{1, 0.001}, {2, 0.001}, {2, 0.005}};
    for (const auto &c : cases) {
        const int offsetMode = c.offsetMode;
        const double tolerance = c.tolerance;
        SCOPED_TRACE(testing::Message() << offsetMode << " " << tolerance);
        auto s = std::make_unique<EngineState>();
        s->OffsetMode = offsetMode;
        ScriptedHost host;
        host.picture = &noise;
        host.texts[JobBox::SizeX] = "0.3";
        host.texts[JobBox::SizeY] = "0.2";
        ASSERT_EQ(RunExact(*s, host, tolerance).result, MakeNcResult::Finished);
        // The job's sizes, as it rounds them to 32 bits.
        const DepthGrid grid = GridOf(noise, 0.3f, 0.2f, 0.2f);
        const Cutter cutter{CutterShapeOf(offsetMode), 0.0625};
        const ProgramReadResult read = ReadProgram(ProgramText(*s));
        ASSERT_EQ(read.error, "");
        const auto &moves = read.program.moves;
        // The lines of the passes: the closing move of a sweep is written on grid points within a
        // tick of its slanted line, and its bounds are taken a tick wide, so its top is not
        // checked here (a piece of it may run along an axis for a tick or two).
        std::set<double> rows, columns;
        for (size_t m = 1; m < moves.size(); ++m) {
            const Move &a = moves[m - 1], &b = moves[m];
            if (a.y == b.y && std::fabs(b.x - a.x) > 0.05)
                rows.insert(a.y);
            if (a.x == b.x && std::fabs(b.y - a.y) > 0.05)
                columns.insert(a.x);
        }
        int ticks = 0;
        for (size_t m = 1; m < moves.size(); ++m) {
            const Move &a = moves[m - 1], &b = moves[m];
            if (b.rapid || a.rapid || a.z > 0.1)
                continue;
            // The written coordinates in ticks: every tick of the move is checked.
            const int64_t ax = std::llround(a.x * 1e4), ay = std::llround(a.y * 1e4);
            const int64_t bx = std::llround(b.x * 1e4), by = std::llround(b.y * 1e4);
            const int64_t steps = std::max(std::llabs(bx - ax), std::llabs(by - ay));
            const bool slanted = ax != bx && ay != by;
            const bool onPass =
                (ay == by && rows.count(a.y) > 0) || (ax == bx && columns.count(a.x) > 0);
            const auto at = [&](int64_t k, int64_t from, int64_t to) {
                return slanted ? from / 1e4 + double(k) / steps * double(to - from) / 1e4
                               : double(from + (to - from) / steps * k) / 1e4;
            };
            for (int64_t k = 0; k < steps; ++k) {
                const HeightBounds h =
                    SegmentHeightBounds(grid, cutter, at(k, ax, bx), at(k, ay, by),
                                        at(k + 1, ax, bx), at(k + 1, ay, by), 0.0);
                const double highest = std::max(h.upper, -0.2);
                // The top of the band: the highest height within a tick of this one.
                const HeightBounds around =
                    SegmentHeightBounds(grid, cutter, at(k - 1, ax, bx), at(k - 1, ay, by),
                                        at(k + 2, ax, bx), at(k + 2, ay, by), 0.0);
                const double top = std::max(around.upper, -0.2) + tolerance;
                for (int64_t end : {k, k + 1}) {
                    const double z = a.z + double(end) / steps * (b.z - a.z);
                    // Over each tick the line keeps at or above the highest height at both
                    // ends (more than z >= h at every point, which it implies).
                    ASSERT_GE(z, highest - 1e-9) << "line " << b.line << " tick " << k;
                    if (onPass) {
                        ASSERT_LE(z, top + 1e-9) << "line " << b.line << " tick " << k;
                    }
                }
                ++ticks;
            }
        }
        EXPECT_GT(ticks, 10000);
    }
}

// Each move is fitted on its own, its start decided by the bands on either side of it: the
// program is the same on any number of threads, and batches of moves of any size (eight moves
// and more, against twenty to thirty in a sweep here) join up. So is a program stopped at a
// turn, and one cut short at 1,000,000 lines.
TEST(ExactJob, TheProgramDoesNotDependOnTheThreads)
{
    const VectorPicture noise = Noise(5, 40, 30);
    const VectorPicture photograph = Photograph(3, 240, 160);
    // Stripes across the passes, each three times as wide as a tiny ball: the ball goes down into
    // every dark one and up again, so the store fills after some two thousand passes.
    const VectorPicture stripes(120, 1, [](int x, int) { return x % 2 == 0 ? 0 : Gray(255); });
    struct Case {
        const char *what;
        const VectorPicture &picture;
        int offsetMode;
        // Stops the job at this turn (0: never).
        int stopAt = 0;
        const char *sizeX = "0.6";
        const char *sizeY = "0.4";
        const char *diameter = nullptr;
        MakeNcResult result = MakeNcResult::Finished;
        std::vector<int> threads = {2, 3, 7};
    };
    const Case cases[] = {
        {"noise, end mill", noise, 1},
        {"noise, ball", noise, 2},
        {"photograph, end mill", photograph, 1},
        {"photograph, ball", photograph, 2},
        {"photograph, ball, stopped in the vertical sweep", photograph, 2, 18, "0.6", "0.4",
         nullptr, MakeNcResult::Stopped},
        {"stripes, ball, cut short",
         stripes,
         2,
         0,
         "0.2",
         "1",
         "0.0005",
         MakeNcResult::CutShort,
         {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = [&](int threads) {
            auto s = std::make_unique<EngineState>();
            s->OffsetMode = c.offsetMode;
            ScriptedHost host;
            host.picture = &c.picture;
            host.texts[JobBox::SizeX] = c.sizeX;
            host.texts[JobBox::SizeY] = c.sizeY;
            if (c.diameter)
                host.texts[JobBox::CutterDiameter] = c.diameter;
            if (c.stopAt > 0) {
                host.onTurn = [&](const JobTurn &) {
                    return host.turns == c.stopAt ? TurnAnswer::Stop : TurnAnswer::Continue;
                };
            }
            const MakeNcOutcome outcome = RunExact(*s, host, kDefaultTolerance, threads);
            EXPECT_EQ(outcome.result, c.result) << threads << " threads";
            return std::make_pair(ProgramText(*s), outcome.message);
        };
        const auto first = run(1);
        if (c.result == MakeNcResult::CutShort) {
            EXPECT_GE(std::count(first.first.begin(), first.first.end(), '\n'), kNcCapacity - 2);
        }
        if (c.result == MakeNcResult::Stopped) {
            EXPECT_NE(first.second.find("stopped in the vertical sweep"), std::string::npos)
                << first.second;
        }
        for (int threads : c.threads) {
            const auto other = run(threads);
            EXPECT_TRUE(other.first == first.first) << threads << " threads";
            EXPECT_EQ(other.second, first.second) << threads << " threads";
        }
    }
}

// The same job in millimetres, with its work zero moved, read back and simulated: nowhere below
// the picture (its points lie on the grid of the numbers it writes, and its heights are worked
// out for those points), and the relief of the inch job within the tolerance. Under a ball
// everywhere; under an end mill nearly everywhere: on noise its rim stands on a pixel's edge
// here and there, where the millimetre grid's points (up to 0.00005 in from the inch grid's)
// decide between two pixels' depths.
TEST(ExactJob, AJobInMillimetresCarvesTheInchJobsRelief)
{
    const VectorPicture noise = Noise(5, 24, 16);
    const struct {
        int offsetMode;
        WorkZero zero;
        bool everywhere;
    } cases[] = {{2, WorkZero::Centre, true}, {1, WorkZero::UpperLeft, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offsetMode);
        const CutterShape shape = CutterShapeOf(c.offsetMode);
        HeightField fields[2];
        for (int mm = 0; mm < 2; ++mm) {
            auto s = std::make_unique<EngineState>();
            s->OffsetMode = c.offsetMode;
            ScriptedHost host;
            host.picture = &noise;
            host.texts[JobBox::SizeX] = "0.6";
            host.texts[JobBox::SizeY] = "0.4";
            if (mm) {
                host.texts = {{JobBox::SizeX, "15.24"},   {JobBox::SizeY, "10.16"},
                              {JobBox::CutDepth, "5.08"}, {JobBox::CutterDiameter, "3.175"},
                              {JobBox::Feed, "381"},      {JobBox::Speed, "1800"}};
                host.conventions.unit = LengthUnit::Millimetre;
                host.conventions.zero = c.zero;
            }
            ASSERT_EQ(RunExact(*s, host).result, MakeNcResult::Finished);
            EXPECT_EQ(s->NcProgram.Line(0), mm ? "G21 G40 G80 G90" : "G20 G40 G80 G90");
            fields[mm] = Simulate(*s, shape, 400, mm ? c.zero : WorkZero::LowerLeft);
        }
        const HeightField &inch = fields[0], &metric = fields[1];
        ASSERT_EQ(metric.z.size(), inch.z.size());
        const DepthGrid grid = GridOf(noise, 0.6f, 0.4f, 0.2f);
        double below = -1, apart = 0, sum = 0;
        int cells = 0, far = 0;
        for (int j = 0; j < metric.grid.rows; ++j) {
            for (int i = 0; i < metric.grid.columns; ++i) {
                const double x = metric.grid.CellX(i), y = metric.grid.CellY(j);
                if (x < 0 || x > 0.6 || y < 0 || y > 0.4)
                    continue;
                below = std::max(below, PictureZ(grid, x, y) - double(metric.At(i, j)));
                const double d = std::fabs(double(metric.At(i, j)) - inch.At(i, j));
                apart = std::max(apart, d);
                sum += d;
                ++cells;
                far += d > kDefaultTolerance ? 1 : 0;
            }
        }
        EXPECT_LE(below, 1e-6);
        // Each program may stand anywhere within its band, and the two grids give the fitting
        // different points to end moves at: on average they part by a small share of the band.
        EXPECT_LE(sum / cells, kDefaultTolerance / 5);
        EXPECT_LE(far, cells / 200);
        if (c.everywhere) {
            EXPECT_LE(apart, kDefaultTolerance);
        }
    }
}

// The written program, simulated, against the ideal carve: a cutter standing at the plain
// drop-cutter height at every point of the same path (IdealCarve.h), simulated on the same grid.
// Every feed move keeps its band, the surface lies nowhere below the picture, and nowhere more
// than the tolerance plus one grid cell above the ideal carve.
//
// "Plus one grid cell", in height: the simulation reads each surface at the centres of its
// cells only, and the program stands within a tick of where the ideal cutter stands at the same
// height (its band over a tick reaches the highest height within a tick of it), so on a slope, a
// ridge between passes or a wall the two surfaces part by what the surface does between a cell
// and its neighbours. Each cell is allowed the most the ideal surface changes from it to one of
// its eight neighbours: nothing on a flat, the rise over one cell's width at the slope the cutter
// makes there elsewhere.
//
// The end mill's noise case is the one that shows a dip bridged: one pixel leaves the cutter's
// reach a tick or two before the next enters it, the ideal cutter goes down into the dip and
// carves a whole disc, and bands that reached across the dip left that disc 0.0024 in too high.
TEST(ExactJob, SimulatedSurfaceStaysWithinTheToleranceOfTheIdealCarve)
{
    const VectorPicture noise = Noise(23, 24, 16);
    const VectorPicture shapes = Shapes(4, 60, 40);
    const VectorPicture moreShapes = Shapes(9, 36, 24);
    const struct {
        const char *what;
        const VectorPicture &picture;
        int offsetMode;
        double tolerance;
        WorkZero zero = WorkZero::LowerLeft;
    } cases[] = {
        {"noise, ball", noise, 2, 0.001},
        {"noise, end mill", noise, 1, 0.001},
        {"shapes, ball", shapes, 2, 0.001},
        {"shapes, end mill", shapes, 1, 0.002},
        {"more shapes, ball, zero at the centre", moreShapes, 2, 0.005, WorkZero::Centre},
    };
    constexpr int kCellsPerInch = 400;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = ExactOn(c.picture, c.offsetMode, c.tolerance, c.zero);
        const ProgramMoves program = PlacedProgram(*s, c.zero);
        const DepthGrid grid = GridOf(c.picture, s->SizeX, s->SizeY, s->CutDepth);
        const CutterShape shape = CutterShapeOf(c.offsetMode);
        const Cutter cutter{shape, double(s->CutterDiameter) / 2};
        const double floorZ = -double(s->CutDepth);

        ExactBandCheck bands;
        bands.grid = &grid;
        bands.cutter = cutter;
        bands.tolerance = c.tolerance;
        bands.floorZ = floorZ;
        bands.zeroX = -program.workZeroX;
        bands.zeroY = -program.workZeroY;
        EXPECT_EQ(FirstBandFault(program.moves, bands), "");

        const HeightField carved = SimulateMoves(program, *s, shape, kCellsPerInch);
        const std::vector<float> wanted = WantedReliefOfPixels(carved.grid, grid);
        int area = 0;
        for (size_t k = 0; k < wanted.size(); ++k) {
            if (std::isnan(wanted[k]))
                continue;
            ++area;
            ASSERT_GE(carved.z[k], wanted[k] - 1e-6) << "cell " << k;
        }
        EXPECT_EQ(area, 240 * 160);

        IdealCarveInputs ideal;
        ideal.grid = &grid;
        ideal.cutter = cutter;
        ideal.floorZ = floorZ;
        const HeightField best = CarveIdeal(
            program, ideal, shape == CutterShape::Ball ? CutterShape::Ball : CutterShape::Flat,
            cutter.radius, carved.grid);
        EXPECT_LE(MeasureCarveExcess(carved, best).largestBeyondACell, c.tolerance + 1e-6);
    }
}
