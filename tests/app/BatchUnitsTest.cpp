// carvemark-batch in millimetres and with the machine's conventions: --units, --dwell,
// --travel-height and --zero.

#include "app/Batch.h"
#include "tests/support/BatchRun.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "toolpath/ProgramReader.h"

namespace fs = std::filesystem;

namespace {

using BatchUnitsTest = BatchTestBase;

// The same photograph from which GoldenProgramTest makes its golden programs.
const std::string kRose = std::string(CARVEMARK_SOURCE_DIR) + "/tests/golden/rose.jpg";

// Both runs go through the whole batch job, and their programs are then parsed and compared move
// by move, so that a length left unconverted anywhere shows up as a shifted coordinate.
TEST_F(BatchUnitsTest, AJobInMillimetresReadsBackAsTheInchJob)
{
    // The same job typed in each unit, ball-mill offset for the least regular depths.
    ASSERT_EQ(Run({kRose, "-o", Path("in.nc"), "--size-x", "1", "--size-y", "0.75", "--depth",
                   "0.1", "--cutter", "0.0625", "--offset", "ball", "--preview", Path("in.bmp")}),
              kBatchOk);
    // Each length is the inch figure times 25.4: 0.75 gives 19.05, 0.1 gives 2.54 and 0.0625 gives
    // 1.5875. The inch run names no feed and gets the default of 15, so 381 (15 x 25.4) has to be
    // typed here for the feeds to agree.
    ASSERT_EQ(Run({kRose, "-o", Path("mm.nc"), "--units", "mm", "--size-x", "25.4", "--size-y",
                   "19.05", "--depth", "2.54", "--cutter", "1.5875", "--offset", "ball", "--feed",
                   "381", "--preview", Path("mm.bmp")}),
              kBatchOk);
    // The same millcut picture.
    EXPECT_TRUE(ReadFile(dir / "in.bmp") == ReadFile(dir / "mm.bmp"));
    // ReadProgram gives the moves of both programs in one unit, whichever of G20 or G21 they
    // carry, so the loop below can subtract coordinates without converting them.
    const ProgramReadResult in = ReadProgram(ReadFile(dir / "in.nc"));
    const ProgramReadResult mm = ReadProgram(ReadFile(dir / "mm.nc"));
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(mm.error, "");
    // The loop indexes both lists with one counter, so unequal lengths have to stop the test here.
    ASSERT_EQ(in.program.moves.size(), mm.program.moves.size());
    // Two programs with hardly a move would agree trivially; this makes sure that a real carving
    // is compared.
    ASSERT_GT(in.program.moves.size(), 1000u);
    // Each within the rounding of its text: half of 0.0001 in and half of 0.001 mm.
    const double within = 0.00005 + 0.0005 / 25.4 + 1e-9;
    // The largest deviation on the three axes is gathered and checked once after the loop, so a
    // general drift gives one failure with its size instead of one for each move. The bound comes
    // to about 0.0000697 in.
    double worst = 0;
    for (size_t i = 0; i < in.program.moves.size(); ++i) {
        const Move &a = in.program.moves[i];
        const Move &b = mm.program.moves[i];
        worst = std::max({worst, std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
        ASSERT_EQ(a.rapid, b.rapid) << i;
        ASSERT_NEAR(a.feed, b.feed, 1e-12) << i;
    }
    EXPECT_LE(worst, within);
    const std::string mmText = ReadFile(dir / "mm.nc");
    const std::string header = "G21 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F381\r\n";
    EXPECT_EQ(mmText.substr(0, header.size()), header);
}

// With the picture and both sweeps switched off, a program shrinks to its header, one lift, the
// return to zero and the ending, short enough to compare whole.
TEST_F(BatchUnitsTest, WritesTheConventionsAsked)
{
    // The default lift of .99 in becomes 25.146 mm, while a typed --travel-height is already in
    // the job's unit: 10 with mm gives Z10.0. The dwell follows M03, so it comes once the spindle
    // has been started. --n-codes counts in tens and leaves the closing % line without a number.
    const struct {
        std::vector<std::string> args;
        std::string program;
    } cases[] = {
        {{},
         "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\nG00 Z.99\r\nG00 X0 Y0\r\n"
         "M30\r\n %\r\n"},
        {{"--units", "mm"},
         "G21 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F381\r\nG00 Z25.146\r\nG00 X0 Y0\r\n"
         "M30\r\n %\r\n"},
        {{"--dwell", "3", "--n-codes"},
         "N10 G20 G40 G80 G90\r\nN20 G92 X0 Y0 Z0\r\nN30 S1800\r\nN40 M03 F15\r\nN50 G04 P3.0\r\n"
         "N60 G00 Z.99\r\nN70 G00 X0 Y0\r\nN80 M30\r\n %\r\n"},
        {{"--units", "mm", "--travel-height", "10"},
         "G21 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F381\r\nG00 Z10.0\r\nG00 X0 Y0\r\n"
         "M30\r\n %\r\n"},
        {{"--travel-height", "0.5", "--units", "in"},
         "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\nG00 Z0.5\r\nG00 X0 Y0\r\n"
         "M30\r\n %\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"--no-picture", "--no-horizontal", "--no-vertical", "-o",
                                         Path("a.nc")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(Run(args), kBatchOk) << err.str();
        EXPECT_EQ(ReadFile(dir / "a.nc"), c.program);
    }

    // The zero: every X and Y from it; the sweep's approach at the travel height.
    ASSERT_EQ(Run({"--no-picture", "--no-vertical", "-o", Path("z.nc"), "--zero", "upper-left",
                   "--travel-height", "0.3", "--size-x", "1", "--size-y", "0.5"}),
              kBatchOk);
    const std::string zero = ReadFile(dir / "z.nc");
    // With the zero at the upper left, the 0.5 in high area runs from Y -0.5 to 0. The sweep
    // starts 0.001 in inside the lower left corner, so X stays 0.001 and Y becomes 0.001 - 0.5 =
    // -0.499.
    const std::string start = "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                              "G00 Z 0.3\r\nG00 X0.001 Y-0.499\r\nG01 X0.001 Y-0.499 Z0.0\r\n";
    EXPECT_EQ(zero.substr(0, start.size()), start);
    // The far end of that first row, 0.001 in short of the 1 in width.
    EXPECT_NE(zero.find("X0.999 Y-0.499 Z0.0\r\n"), std::string::npos);
}

TEST_F(BatchUnitsTest, TheSimulationFollowsTheZeroAndTheUnit)
{
    // The same job with its zero elsewhere, or in millimetres, carves the same relief; so does
    // its program read back with --program, told where its zero lies.
    const std::vector<std::string> job = {
        kRose, "--size-x", "1", "--size-y", "0.75", "--relief-cells-per-inch", "100"};
    // Runs the job with extra options and returns the bytes of its relief picture. The program
    // stays in the test's directory under the same name, for the --program runs below. The run is
    // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto relief = [&](std::vector<std::string> more, const std::string &name) {
        std::vector<std::string> args = job;
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--relief", Path(name + ".png"), "-o", Path(name + ".nc")});
        EXPECT_EQ(Run(args), kBatchOk) << err.str();
        return ReadFile(dir / (name + ".png"));
    };
    const std::string plain = relief({}, "plain");
    // Two empty reads would compare equal, so the reference picture must hold something before
    // others are held against it.
    ASSERT_FALSE(plain.empty());
    // (Compared as booleans: a failure would print the whole pictures.)
    EXPECT_TRUE(relief({"--zero", "centre"}, "centre") == plain);
    // The dwell and the travel height change the program's text but no cut, so the relief must not
    // move.
    EXPECT_TRUE(relief({"--zero", "upper-left", "--dwell", "1", "--travel-height", "0.4"},
                       "upper") == plain);

    // Reads the program that the "centre" run above has written, so that run has to come first.
    ASSERT_EQ(Run({"--program", Path("centre.nc"), "--zero", "centre", "--size-x", "1", "--size-y",
                   "0.75", "--relief-cells-per-inch", "100", "--relief", Path("read.png")}),
              kBatchOk)
        << err.str();
    EXPECT_TRUE(ReadFile(dir / "read.png") == plain);
    // centre.nc is an inch program. Here --units mm applies to the sizes typed, 25.4 by 19.05 for
    // the same block, and must not rescale the program's own coordinates; the relief's cells stay
    // per inch.
    ASSERT_EQ(Run({"--program", Path("centre.nc"), "--zero", "centre", "--units", "mm", "--size-x",
                   "25.4", "--size-y", "19.05", "--relief-cells-per-inch", "100", "--relief",
                   Path("read-mm.png")}),
              kBatchOk)
        << err.str();
    EXPECT_TRUE(ReadFile(dir / "read-mm.png") == plain);
}

TEST_F(BatchUnitsTest, RefusesConventionsItCannotUse)
{
    // The tolerance limits are stated in the job's unit: 0.0002 in is 0.00508 mm, so 0.005 mm
    // falls just below the range. The last case puts --units after the tolerance, and the message
    // still names inches.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--units", "cm"}, "--units takes in or mm, not \"cm\"."},
        {{"--zero", "middle"}, "--zero takes lower-left, centre or upper-left, not \"middle\"."},
        {{"--dwell", "-1"}, "--dwell takes a number from 0 to 3600 seconds, not \"-1\"."},
        {{"--dwell", "soon"}, "--dwell takes a number from 0 to 3600 seconds, not \"soon\"."},
        {{"--travel-height", "-2"}, "--travel-height takes a number from 0 to 1000, not \"-2\"."},
        {{"--units", "mm", "--offset", "ball", "--exact", "--tolerance", "0.005"},
         "--tolerance must lie between 0.00508 and 25.4 mm."},
        {{"--offset", "ball", "--exact", "--tolerance", "1.5", "--units", "in"},
         "--tolerance must lie between 0.0002 and 1 inch."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"--no-picture", "-o", Path("a.nc")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), kBatchFailed);
        // The whole error output is compared, so a second message or a usage text after the first
        // would fail too.
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        // A refused job must leave no program behind that could be taken for a finished one.
        EXPECT_FALSE(fs::exists(dir / "a.nc"));
    }
}

TEST_F(BatchUnitsTest, RoughingAndExactProgramsInMillimetresFromTheCentre)
{
    // The roughing and the exact finishing in the same form, every length typed in mm: the
    // roughing starts by going over the block to the area's corner, and both programs, simulated
    // on one block from the centre, keep the roughing's guarantees. The figures are in mm.
    ASSERT_EQ(Run({kRose,
                   "--units",
                   "mm",
                   "--zero",
                   "centre",
                   "--dwell",
                   "2",
                   "--size-x",
                   "25.4",
                   "--size-y",
                   "19.05",
                   "--depth",
                   "2.54",
                   "--cutter",
                   "1.5875",
                   "--offset",
                   "ball",
                   "--exact",
                   "--tolerance",
                   "0.05",
                   "--rough-cutter",
                   "6.35",
                   "--rough-layer",
                   "1",
                   "--stock",
                   "0.2",
                   "--rough-clearance",
                   "0.5",
                   "--rough-feed",
                   "600",
                   "--relief-cells-per-inch",
                   "200",
                   "-o",
                   Path("f.nc"),
                   "--rough-output",
                   Path("r.nc"),
                   "--rough-relief",
                   Path("r.png")}),
              kBatchOk)
        << err.str();
    const std::string rough = ReadFile(dir / "r.nc");
    // The lower left corner seen from the centre is half of each size: 25.4 / 2 = 12.7 and 19.05 /
    // 2 = 9.525. F600 comes from --rough-feed. The text stops after "Z-", which requires a first
    // cut below the surface without fixing its depth.
    const std::string start = "G21 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F600\r\n"
                              "G04 P2.0\r\nG00 Z 5.08\r\nG00 X-12.7 Y-9.525\r\nG00 Z0.0\r\n"
                              "G01 X-12.7 Y-9.525 Z-";
    EXPECT_EQ(rough.substr(0, start.size()), start);
    const std::string finish = ReadFile(dir / "f.nc");
    // No --feed is given, so the finishing keeps the default, 381 mm, beside the roughing's 600.
    // Its sweep starts 0.025 mm inside the corner that the roughing starts on.
    const std::string header = "G21 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F381\r\n"
                               "G04 P2.0\r\nG00 Z 5.08\r\nG00 X-12.675 Y-9.5\r\n";
    EXPECT_EQ(finish.substr(0, header.size()), header);
    // Radii are half the typed diameters, and 200 cells per inch are 7.874 per mm. The area alone
    // would take 200 x 150 cells; the 50 more each way equal the 6.35 mm width of the roughing
    // cutter. The newline before "rapid cuts: 0" keeps that entry from being met by the "roughing
    // rapid cuts: 0" line.
    for (const char *line :
         {"relief cutter: ball, radius 0.79375 mm\nrelief cells: 250 x 200 at 7.874 per mm\n",
          "roughing cutter: flat, radius 3.175 mm\n",
          "roughing below the protected surface: none\n", "roughing rapid cuts: 0\n",
          "\nrapid cuts: 0\n",
          "roughing: 2 layers down to -1.752 mm, 15 stretches, 14 lifts, 522 lines\n"}) {
        EXPECT_NE(err.str().find(line), std::string::npos) << line << err.str();
    }
}

} // namespace
