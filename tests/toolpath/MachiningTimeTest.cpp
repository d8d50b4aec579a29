#include "toolpath/MachiningTime.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "text/TextLines.h"
#include "toolpath/ProgramReader.h"

namespace {

std::string ReferenceFile(const std::string &name)
{
    std::ifstream in(std::string(CARVEMARK_GRBL_REFERENCE) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

MachiningEstimate Estimate(const std::string &program, const MachineSettings &m = {})
{
    const ProgramReadResult r = ReadProgram(program);
    EXPECT_EQ(r.error, "");
    return EstimateMachiningTime(r.program, m);
}

TEST(MachiningTime, MatchesGrblOnItsReferencePrograms)
{
    const struct {
        const char *file;
        double seconds;
    } cases[] = {
        {"single-100mm.nc", 2.152},
        {"collinear-1000x0.1mm.nc", 3.128},
        {"zigzag-200.nc", 19.118},
        {"z-steps-inch.nc", 42.553},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const MachiningEstimate e = Estimate(ReferenceFile(c.file));
        // The firmware's step timing adds a few milliseconds this model leaves out; on whole
        // programs they vanish.
        EXPECT_NEAR(e.seconds, c.seconds, c.seconds * 0.003);
    }
}

// Seconds of a move from v0 to v1 (mm/s) over length mm at acceleration a with top speed vn.
double Profile(double length, double a, double vn, double v0, double v1)
{
    const double up = (vn * vn - v0 * v0) / (2 * a);
    const double down = (vn * vn - v1 * v1) / (2 * a);
    if (up + down <= length) {
        return (vn - v0) / a + (vn - v1) / a + (length - up - down) / vn;
    }
    const double peak = std::sqrt(a * length + (v0 * v0 + v1 * v1) / 2);
    return (peak - v0) / a + (peak - v1) / a;
}

TEST(MachiningTime, HandComputedCases)
{
    MachineSettings slowZ;
    slowZ.maxRateMmPerMin[2] = 500;
    // The corner of a 90-degree zig-zag: w = (0, -1), so a_j = 400; s = sin 45 degrees.
    const double s = std::sqrt(0.5);
    const double corner = std::sqrt(400 * 0.02 * s / (1 - s));
    const double diagonalAccel = 400 / s;
    const double side = 10 * std::sqrt(2.0);
    const double idle = kIdleLockSeconds;
    const struct {
        const char *name;
        const char *program;
        MachineSettings machine;
        double seconds;
    } cases[] = {
        {"one long move with its two ramps: 0.125 s and 3.125 mm each, 1.875 s of cruise",
         "G21 G1 X100 F3000",
         {},
         2.125 + idle},
        {"ten collinear moves of 10 mm take as long as one of 100 mm",
         "G21 F3000\nG1 X10\nX20\nX30\nX40\nX50\nX60\nX70\nX80\nX90\nX100",
         {},
         2.125 + idle},
        {"a move below half a step is dropped, and the direction does not change",
         "G21 F3000\nG1 X50\nX50.01 Y0.01\nX100",
         {},
         2.125 + idle},
        {"a zig-zag: the junction speed rules the corner",
         "G21 F6000\nG1 X10 Y10\nX20 Y0",
         {},
         2 * Profile(side, diagonalAccel, 100, 0, corner) + idle},
        {"a reversal comes to rest",
         "G21 F6000\nG1 X10\nX0",
         {},
         2 * Profile(10, 400, 100, 0, 0) + idle},
        {"a move limited by Z's top speed", "G21 G1 Z-10 F3000", slowZ,
         Profile(10, 400, 500 / 60.0, 0, 0) + idle},
        {"a triangle that never reaches the feed",
         "G21 G1 X2 F6000",
         {},
         2 * std::sqrt(2 / 400.0) + idle},
        {"a spindle change empties the buffer: two stops, two idle locks",
         "G21 F3000\nG1 X50\nM03\nX100",
         {},
         2 * Profile(50, 400, 50, 0, 0) + 2 * idle},
        {"rapids at the machine's top speed",
         "G21 G0 X100",
         {},
         Profile(100, 400, 5000 / 60.0, 0, 0) + idle},
        {"no moves, no time", "G20 G90\nG92 X0 Y0 Z0\nM30", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Estimate(c.program, c.machine).seconds, c.seconds, 1e-5);
    }
}

TEST(MachiningTime, GivesTheFeedOnlyAndRapidTimesBeside)
{
    // 100 mm at 3000 mm/min and back at 5000 mm/min; the Z move at 3000 but Z tops at 600.
    MachineSettings m;
    m.maxRateMmPerMin[2] = 600;
    const MachiningEstimate e = Estimate("G21 G1 X100 F3000\nG0 X0\nG1 Z-10\nG0 Z0", m);
    EXPECT_NEAR(e.feedOnlySeconds, 2.0 + 0.2, 1e-9);
    EXPECT_NEAR(e.rapidSeconds, 1.2 + 1.0, 1e-9);
    EXPECT_NEAR(e.feedLengthMm, 110, 1e-9);
    EXPECT_NEAR(e.rapidLengthMm, 110, 1e-9);
    EXPECT_EQ(e.blocks, 4);
}

TEST(MachiningTime, ADwellStopsTheMachineThenWaits)
{
    // After a dwell the machine starts from rest as at the start of the program: the time is
    // that of the two moves run apart, plus the dwell.
    const MachiningEstimate alone = Estimate("G21 G1 X10 F600");
    const MachiningEstimate twice = Estimate("G21 G1 X10 F600\nX20");
    const MachiningEstimate dwelt = Estimate("G21 G1 X10 F600\nG4 P2.5\nX20");
    EXPECT_NEAR(dwelt.seconds, 2 * alone.seconds + 2.5, 1e-9);
    EXPECT_GT(dwelt.seconds, twice.seconds + 2.5);
    EXPECT_DOUBLE_EQ(dwelt.dwellSeconds, 2.5);
    // A dwell after the last move, and dwells one after another.
    EXPECT_NEAR(Estimate("G21 G1 X10 F600\nG4 P1\nG4 P0.5\nM30").seconds, alone.seconds + 1.5,
                1e-9);
    // Read a move at a time, the dwell after the last move reaches the planner at Finish.
    GrblPlanner planner(MachineSettings{});
    ProgramReader reader([&](const Move &move) { planner.Add(move); });
    for (const char *line : {"G21 G1 X10 F600", "G4 P1", "X20", "G4 P2"}) {
        reader.ReadLine(line);
    }
    const ProgramReadResult read = reader.Finish();
    EXPECT_NEAR(planner.Finish(read.program.endDwellSeconds).seconds, 2 * alone.seconds + 3, 1e-9);
}

TEST(MachiningTime, RunsArcsAsTheirSegments)
{
    // A whole circle of r 10 mm is 157 segments (31.42 / 0.2); at 600 mm/min the ramps cost
    // little, and the junctions between the segments (2.3° each) let the feed run through.
    const MachiningEstimate e = Estimate("G21 G3 X0 Y0 I10 F600");
    EXPECT_EQ(e.blocks, 157);
    const double circle = 2 * 3.14159265358979 * 10;
    EXPECT_NEAR(e.feedLengthMm, circle, 0.05);
    EXPECT_GT(e.seconds, circle / 10);
    EXPECT_LT(e.seconds, circle / 10 + 0.3);
}

TEST(MachiningTime, RoundsTargetsToWholeSteps)
{
    // In inches at 40 steps/mm, 0.01 inch is 10.16 steps: the moves of X+0.01 alternate between
    // 10 and 11 steps.
    const ProgramReadResult r = ReadProgram("G20 F100\nG1 X0.01\nX0.02\nX0.03\nX0.04\nX0.05");
    const MachiningEstimate e = EstimateMachiningTime(r.program, {});
    // 10, 10, 10, 11, 10 steps: 51 steps of 0.025 mm.
    EXPECT_NEAR(e.feedLengthMm, 51 * 0.025, 1e-6);
    EXPECT_EQ(e.blocks, 5);
}

} // namespace

namespace {

TEST(MachiningTime, PlansMovesAsTheyAreRead)
{
    // Read and planned a move at a time, nothing kept: the same figures.
    const std::string program = ReferenceFile("z-steps-inch.nc");
    GrblPlanner planner(MachineSettings{});
    ProgramReader reader([&](const Move &move) { planner.Add(move); });
    for (const std::string_view line : TextLines(program)) {
        reader.ReadLine(line);
    }
    const ProgramReadResult read = reader.Finish();
    EXPECT_EQ(read.error, "");
    EXPECT_TRUE(read.program.moves.empty());
    const MachiningEstimate streamed = planner.Finish();
    const MachiningEstimate whole = Estimate(program);
    EXPECT_EQ(streamed.seconds, whole.seconds);
    EXPECT_EQ(streamed.feedOnlySeconds, whole.feedOnlySeconds);
    EXPECT_EQ(streamed.blocks, 400);
}

} // namespace

namespace {

TEST(MachiningTime, EndsWhateverTheSettings)
{
    // Values no machine has, which the readers of settings refuse: the planner still ends at
    // once and converts no NaN or infinity to a whole number of steps (the sanitizer build
    // would report it).
    const std::string program = "G20 F10\nG0 X0 Y0 Z0\nG1 X2 Y1 Z-0.5\nG1 X0 Y3\nG0 Z1\n"
                                "G1 X-40 Y70 Z0.25 F1000\nM30\n";
    const double extremes[] = {1e-30, 1e-21, 0, -5, 1e39, 1e300, std::nan(""), INFINITY};
    for (const double value : extremes) {
        for (const int number : kMachineSettingNumbers) {
            SCOPED_TRACE(testing::Message() << "$" << number << "=" << value);
            MachineSettings m;
            *SettingByNumber(m, number) = value;
            const MachiningEstimate e = Estimate(program, m);
            EXPECT_FALSE(e.seconds < 0);
        }
        MachineSettings all;
        for (const int number : kMachineSettingNumbers) {
            *SettingByNumber(all, number) = value;
        }
        Estimate(program, all);
    }
    // The slowest machine the ranges allow, on a long move: hours, computed at once.
    MachineSettings slow;
    for (double &a : slow.accelMmPerS2) {
        a = 0.1;
    }
    for (double &s : slow.stepsPerMm) {
        s = 1;
    }
    const MachiningEstimate e = Estimate("G20 F1000\nG1 X1000 Y1000\n", slow);
    EXPECT_GT(e.seconds, 1000);
    EXPECT_TRUE(std::isfinite(e.seconds));
}

} // namespace
