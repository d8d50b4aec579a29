#include "relief/CarveInOrder.h"

#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "toolpath/ProgramReader.h"

namespace {

ProgramMoves Moves(const std::string &text)
{
    const ProgramReadResult read = ReadProgram(text);
    EXPECT_EQ(read.error, "");
    return read.program;
}

// A program of every kind of move a carving meets, its work zero at the block's corner: passes
// along X and along Y whose depth changes from move to move (a roughing's layers, a finishing's
// raster), level passes, plunges and lifts, rapids over the block and through it, diagonals,
// steep moves, moves of a hair's breadth and moves across the whole block and beyond; some
// points on cell centres of grid g (where the formulas meet their zeros), some far off it.
ProgramMoves RandomMoves(std::mt19937 &random, const ReliefGrid &g, int count)
{
    std::uniform_real_distribution<double> unit(0, 1);
    const double size = 1.5;
    ProgramMoves p;
    double x = 0;
    double y = 0;
    double z = 0.2;
    const auto onCentre = [&](double v, bool column) {
        const double cell = column ? std::floor((v - g.originX) * g.cellsPerInch)
                                   : std::floor((g.originY - v) * g.cellsPerInch);
        return column ? g.CellX(int(cell)) : g.CellY(int(cell));
    };
    const auto add = [&](double nx, double ny, double nz, bool rapid) {
        Move m;
        m.x = x = nx;
        m.y = y = ny;
        m.z = z = nz;
        m.rapid = rapid;
        m.feed = 20;
        m.line = int(p.moves.size()) + 1;
        p.moves.push_back(m);
    };
    const auto depth = [&] { return -unit(random) * 0.25; };
    while (int(p.moves.size()) < count) {
        const double kind = unit(random);
        if (kind < 0.45) { // a pass along X or Y, its depth changing as it goes
            const bool alongX = unit(random) < 0.5;
            const bool level = unit(random) < 0.3;
            double cross = unit(random) * size;
            if (unit(random) < 0.3) {
                cross = onCentre(cross, !alongX);
            }
            const bool forward = unit(random) < 0.5;
            double along = forward ? 0 : size;
            add(alongX ? along : cross, alongX ? cross : along, z, true);
            double passZ = depth();
            add(x, y, passZ, false);
            for (int k = 0; k < 30; ++k) {
                along += (forward ? 1 : -1) * (0.005 + unit(random) * 0.15);
                if (unit(random) < 0.2) {
                    along = onCentre(along, alongX);
                }
                if (!level) {
                    passZ = unit(random) < 0.1 ? 0 : depth();
                }
                add(alongX ? along : cross, alongX ? cross : along, passZ, false);
            }
            add(x, y, 0.1, false);
        } else if (kind < 0.6) { // a plunge and a lift
            const double nx = unit(random) * size;
            const double ny = unit(random) * size;
            add(nx, ny, 0.1, true);
            add(nx, ny, depth(), false);
            add(nx, ny, 0.1, false);
        } else if (kind < 0.7) { // a rapid over the block, or through it
            add(unit(random) * size, unit(random) * size, unit(random) < 0.5 ? 0.1 : depth(), true);
        } else if (kind < 0.8) { // a diagonal, sometimes steep
            const double span = unit(random) < 0.3 ? 0.002 : 0.4;
            add(x + (unit(random) - 0.5) * span, y + (unit(random) - 0.5) * span, depth(), false);
        } else if (kind < 0.9) { // a hair's breadth along X, along Y or askew
            const double hair = unit(random) < 0.5 ? 1e-13 : 1e-7;
            const int way = int(unit(random) * 3);
            add(x + (way != 1 ? hair : 0), y + (way != 0 ? hair : 0), z - unit(random) * 0.01,
                false);
        } else { // across the whole block and beyond, or far off it
            const double far = unit(random) < 0.2 ? 5000 : 3;
            add(far * (unit(random) - 0.3), y, depth(), unit(random) < 0.5);
        }
    }
    return p;
}

} // namespace

// Carved move by move on a fresh block, a program leaves the surface of the plain simulation,
// cell for cell, whatever the number of threads.
TEST(CarveInOrder, LeavesThePlainSimulationsSurface)
{
    const ProgramMoves program =
        Moves("G20 G90\nG92 X0 Y0 Z0\nM03 F20\nG00 Z0.1\nG00 X0.2 Y0.3\nG01 Z-0.05\nG01 X0.9 Y0.35 "
              "Z-0.1\nG01 X0.5 Y0.8 Z-0.02\nG00 Z0.1\nG00 X0.1 Y0.1\nG01 Z-0.2\nG01 X0.12 Y0.9\n");
    for (CutterShape shape : {CutterShape::Flat, CutterShape::Ball}) {
        const ReliefGrid grid = MakeReliefGrid(1, 1, 0.1, 90);
        const HeightField plain = SimulateReliefReference(program, grid, shape, 0.1);
        for (int threads : {1, 2, 3}) {
            SCOPED_TRACE(threads);
            HeightField field;
            field.grid = grid;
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
    const std::vector<MoveCut> cuts = CarveInOrder(program, CutterShape::Flat, 0.125, field, 2);
    const struct {
        int line;
        bool rapid;
        double removed;
    } expected[] = {{4, false, 0.05}, {5, false, 0.05}, {6, false, 0}, {7, false, 0.03},
                    {8, false, 0.03}, {9, true, 0.01},  {10, true, 0}};
    ASSERT_EQ(cuts.size(), std::size(expected));
    for (size_t k = 0; k < cuts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cuts[k].line, expected[k].line);
        EXPECT_EQ(cuts[k].rapid, expected[k].rapid);
        EXPECT_NEAR(cuts[k].removed, expected[k].removed, 1e-7);
    }
    EXPECT_NEAR(cuts[1].length, 1.0, 1e-12);
}

// The fast carving against the cell-by-cell one, on random programs carved one after another
// on one block with random cutters: the same cells to the last bit and the same cut for every
// move, whatever the number of threads.
TEST(CarveInOrder, FastAgreesWithTheCellByCellCarving)
{
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const double r = 0.02 + 0.15 * unit(random);
        const ReliefGrid g = MakeReliefGrid(1.5, 1.5, r, 60 + int(unit(random) * 90));
        HeightField fast;
        fast.grid = g;
        fast.z.assign(size_t(g.Cells()), 0.0f);
        HeightField plain = fast;
        // A roughing and a finishing: the second meets what the first left. One trial in four
        // runs the first program again, every cell it meets already as low as it goes.
        CutterShape shape = CutterShape::Flat;
        double radius = r;
        ProgramMoves p;
        for (int program = 0; program < 2; ++program) {
            SCOPED_TRACE(program);
            if (program == 0 || trial % 4 != 3) {
                shape = unit(random) < 0.5 ? CutterShape::Flat : CutterShape::Ball;
                radius = program == 0 ? r : r * (0.3 + 0.7 * unit(random));
                p = RandomMoves(random, g, 150);
            }
            const std::vector<MoveCut> expected = CarveInOrderReference(p, shape, radius, plain, 1);
            const std::vector<MoveCut> cuts = CarveInOrder(p, shape, radius, fast, 1 + trial % 3);
            ASSERT_EQ(cuts.size(), expected.size());
            for (size_t k = 0; k < cuts.size(); ++k) {
                ASSERT_EQ(cuts[k].line, expected[k].line);
                ASSERT_EQ(cuts[k].rapid, expected[k].rapid);
                ASSERT_EQ(cuts[k].length, expected[k].length);
                ASSERT_EQ(cuts[k].removed, expected[k].removed) << "line " << cuts[k].line;
            }
            ASSERT_EQ(std::memcmp(fast.z.data(), plain.z.data(), fast.z.size() * sizeof(float)), 0);
        }
    }
}

// The roughing's figures as they are printed, in inches and in millimetres.
TEST(CarveInOrder, RoughingReportInEachUnit)
{
    RoughingFigures f;
    f.stock = 0.01;
    f.stockSmallest = 0.0049;
    f.stockLargest = 0.125;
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
    EXPECT_EQ(RoughingReport(f, LengthUnit::Millimetre),
              "roughing stock left: smallest 0.124 mm, largest 3.175 mm\n"
              "roughing stock above 0.508 mm: 161.29 sq mm\n"
              "roughing below the protected surface: 0.005 mm\n"
              "roughing deepest cut of a move: 1.300 mm (line 31)\n"
              "roughing rapid cuts: 1\n"
              "roughing rapid cut at line 40: 0.051 mm\n"
              "roughing feed removing nothing: 5.0 % (12.700 of 254.000 mm)\n"
              "finishing deepest cut of a move: 5.080 mm (line 77)\n");
}
