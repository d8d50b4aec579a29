/*
 * Checks move-by-move carving of a height field two ways: the surface it leaves must match the
 * plain simulation exactly, and the cut it reports for a move must match hand-worked depths. Both
 * tests read a short G-code text into moves, fill a field with Z 0 as the uncut block, and let the
 * carving lower that field in place while it returns one record per move. The printed roughing
 * report is tested apart from this, on figures filled in by hand.
 */
#include "relief/CarveInOrder.h"

#include <gtest/gtest.h>

#include "toolpath/ProgramReader.h"

namespace {

// A read error is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value; the test then goes on with whatever moves were read.
ProgramMoves Moves(const std::string &text)
{
    const ProgramReadResult read = ReadProgram(text);
    EXPECT_EQ(read.error, "");
    return read.program;
}

} // namespace

// Carved move by move on a fresh block, a program leaves the surface of the plain simulation,
// cell for cell, whatever the number of threads.
TEST(CarveInOrder, LeavesThePlainSimulationsSurface)
{
    const ProgramMoves program = Moves(
        "G20 G90\nG92 X0 Y0 Z0\nM03 F20\nG00 Z0.1\nG00 X0.2 Y0.3\nG01 Z-0.05\nG01 X0.9 Y0.35 "
        "Z-0.1\nG01 X0.5 Y0.8 Z-0.02\nG00 Z0.1\nG00 X0.1 Y0.1\nG01 Z-0.2\nG01 X0.12 Y0.9\n");
    for (SimCutter shape : {SimCutter::Flat, SimCutter::Ball}) {
        // The border equals the cutter radius, 0.1, so the grid is 1.2 inches or 108 cells on a
        // side.
        const ReliefGrid grid = MakeReliefGrid(1, 1, 0.1, 90);
        const HeightField plain = SimulateReliefReference(program, grid, shape, 0.1);
        for (int threads : {1, 2, 3}) {
            SCOPED_TRACE(threads);
            HeightField field;
            field.grid = grid;
            // The carving changes the field, so each thread count needs a new block; a reused one
            // would already be cut.
            field.z.assign(size_t(grid.Cells()), 0.0f);
            const std::vector<MoveCut> cuts = CarveInOrder(program, shape, 0.1, field, threads);
            ASSERT_EQ(cuts.size(), program.moves.size());
            for (size_t k = 0; k < field.z.size(); ++k) {
                ASSERT_EQ(field.z[k], plain.z[k]) << k;
            }
        }
    }
}

// Each move's cut is measured against the material the moves before it left: a plunge, a pass
// at its depth, the same pass again (nothing), a pass 0.03 deeper, a rapid through material.
TEST(CarveInOrder, MeasuresEachMovesCutIntoWhatItMeets)
{
    const ProgramMoves program =
        Moves("G20 G90\nG92 X0 Y0 Z0\nM03 F20\nG01 X0.5 Y0.5 Z-0.05\nG01 X1.5 Y0.5 Z-0.05\n"
              "G01 X0.5 Y0.5 Z-0.05\nG01 X0.5 Y0.5 Z-0.08\nG01 X1.5 Y0.5 Z-0.08\n"
              "G00 X0.5 Y0.5 Z-0.09\nG00 Z0.5\n");
    HeightField field;
    field.grid = MakeReliefGrid(2, 1, 0.125, 100);
    field.z.assign(size_t(field.grid.Cells()), 0.0f);
    const std::vector<MoveCut> cuts = CarveInOrder(program, SimCutter::Flat, 0.125, field, 2);
    const struct {
        int line;
        bool rapid;
        double removed;
    } expected[] = {{4, false, 0.05}, {5, false, 0.05}, {6, false, 0},   {7, false, 0.03},
                    {8, false, 0.03}, {9, true, 0.01},  {10, true, 0}};
    // Must stop the test on a mismatch, since the loop indexes both lists by the same k.
    ASSERT_EQ(cuts.size(), std::size(expected));
    for (size_t k = 0; k < cuts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cuts[k].line, expected[k].line);
        EXPECT_EQ(cuts[k].rapid, expected[k].rapid);
        EXPECT_NEAR(cuts[k].removed, expected[k].removed, 1e-7);
    }
    EXPECT_NEAR(cuts[1].length, 1.0, 1e-12);
}

// The roughing's figures as they are printed, in inches and in millimetres.
TEST(CarveInOrder, RoughingReportInEachUnit)
{
    RoughingFigures f;
    f.stock = 0.01;
    f.stockSmallest = 0.0049;
    f.stockLargest = 0.125;
    // The report derives this area's threshold as twice the stock: 2 * 0.01 = 0.0200 in.
    f.stockOverTwiceArea = 0.25;
    f.belowProtected = 0.0002;
    f.deepestCut = 0.0512;
    f.deepestCutLine = 31;
    f.rapidCuts = {{40, 0.002}};
    f.feedLength = 10;
    f.idleFeedLength = 0.5;
    f.finishingDeepestCut = 0.2;
    f.finishingDeepestCutLine = 77;
    EXPECT_EQ(RoughingReport(f), "roughing stock left: smallest 0.0049 in, largest 0.1250 in\n"
                                 "roughing stock above 0.0200 in: 0.2500 sq in\n"
                                 "roughing below the protected surface: 0.0002 in\n"
                                 "roughing deepest cut of a move: 0.0512 in (line 31)\n"
                                 "roughing rapid cuts: 1\n"
                                 "roughing rapid cut at line 40: 0.0020 in\n"
                                 "roughing feed removing nothing: 5.0 % (0.5000 of 10.0000 in)\n"
                                 "finishing deepest cut of a move: 0.2000 in (line 77)\n");
    // Lengths scale by 25.4 and areas by 25.4 squared, so 0.25 sq in becomes 161.29; line numbers,
    // counts and the percentage stay as they are.
    EXPECT_EQ(RoughingReport(f, FigureUnit::Millimetre),
              "roughing stock left: smallest 0.124 mm, largest 3.175 mm\n"
              "roughing stock above 0.508 mm: 161.29 sq mm\n"
              "roughing below the protected surface: 0.005 mm\n"
              "roughing deepest cut of a move: 1.300 mm (line 31)\n"
              "roughing rapid cuts: 1\n"
              "roughing rapid cut at line 40: 0.051 mm\n"
              "roughing feed removing nothing: 5.0 % (12.700 of 254.000 mm)\n"
              "finishing deepest cut of a move: 5.080 mm (line 77)\n");
}
