// The one entry point: the job's values choose the cutter, the grid and what the surface is
// held to; a request beyond the cell limit or a stop ends it.

#include "relief/Relief.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestPictures.h"
#include "toolpath/ProgramReader.h"

namespace {

// One cut 0.1 deep along Y = 1 from X = 0.5 to 1.5 of a 2 x 2 inch area.
ProgramMoves LineProgram()
{
    const ProgramReadResult read = ReadProgram("G20 G90\nG92 X0 Y0 Z0\nG00 Z0.1\nG00 X0.5 Y1\n"
                                               "G01 Z-0.1 F10\nG01 X1.5\nG00 Z1\nM30\n");
    EXPECT_EQ(read.error, "");
    return read.program;
}

JobValues Job(int offsetMode)
{
    JobValues job;
    job.sizeX = 2;
    job.sizeY = 2;
    job.cutDepth = 0.2f;
    job.cutterDiameter = 0.25f;
    job.offsetMode = offsetMode;
    return job;
}

} // namespace

TEST(Relief, TheJobsValuesChooseCutterGridAndComparison)
{
    // 20 pixels on 2 inches ask for 10 cells per inch: the default's least, 200, over the area
    // grown by the radius 0.125.
    const DepthLevels black{20, 20, 255, std::vector<uint16_t>(400, 0)};
    const struct {
        int offsetMode;
        std::optional<CutterShape> chosen;
        const DepthLevels *picture;
        const char *report;
    } cases[] = {
        {0, std::nullopt, &black,
         "relief cutter: flat, radius 0.125 in\nrelief cells: 450 x 450 at 200"},
        {1, std::nullopt, &black,
         "relief cutter: flat, radius 0.125 in\nrelief cells: 450 x 450 at 200"},
        {2, std::nullopt, &black,
         "relief cutter: ball, radius 0.125 in\nrelief cells: 450 x 450 at 200"},
        {2, CutterShape::Flat, &black,
         "relief cutter: flat, radius 0.125 in\nrelief cells: 450 x 450 at 200"},
        // Without a picture: the same density, no comparison.
        {0, CutterShape::Ball, nullptr,
         "relief cutter: ball, radius 0.125 in\nrelief cells: 450 x 450 at 200"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        ReliefRequest request;
        request.job = Job(c.offsetMode);
        request.cutter = c.chosen;
        request.picture = c.picture;
        const std::optional<Relief> relief = SimulateJobRelief(LineProgram(), request);
        ASSERT_TRUE(relief);
        EXPECT_EQ(relief->Report().rfind(c.report, 0), 0u) << relief->Report();
        EXPECT_EQ(relief->cutterRadius, 0.125);
        // The ball reaches its full depth only over the line, between the cell centres.
        EXPECT_NEAR(relief->figures.deepestCut, -0.1, 0.003);
        EXPECT_EQ(relief->figures.compared, c.picture != nullptr);
        EXPECT_EQ(relief->wanted.size(), c.picture ? relief->field.z.size() : 0u);
        // Black everywhere asks for the full depth: most of the area is left 0.2 too high.
        if (c.picture) {
            EXPECT_NEAR(relief->figures.lostLargest, 0.2, 1e-6);
        }
        EXPECT_EQ(relief->shaded.width, relief->field.grid.columns);
        EXPECT_EQ(relief->difference.height, relief->field.grid.rows);
    }
}

TEST(Relief, RefusesAGridBeyondTheCellLimitAndStopsWhenAsked)
{
    ReliefRequest request;
    request.job = Job(0);
    request.cellsPerInch = 5000;
    try {
        SimulateJobRelief(LineProgram(), request);
        ADD_FAILURE() << "no error";
    } catch (const ReliefError &e) {
        EXPECT_STREQ(e.what(), "The relief grid of 11250 x 11250 cells is larger than 16000000 "
                               "cells; choose fewer cells per inch.");
    }
    request.cellsPerInch = 0;
    SimulationControl control;
    control.stop = true;
    EXPECT_FALSE(SimulateJobRelief(LineProgram(), request, &control));
}

// How far a simulation has come, watched from another thread as the window watches it: the
// fraction never goes back, and every step is counted, so that it ends at the whole.
TEST(Relief, TellsHowFarItHasComeWithoutGoingBack)
{
    const DepthLevels black{20, 20, 255, std::vector<uint16_t>(400, 0)};
    const ProgramMoves line = LineProgram();
    const struct {
        const char *name;
        const DepthLevels *picture;
        const ProgramMoves *roughing;
    } cases[] = {
        {"surface alone", nullptr, nullptr},
        {"held to a picture", &black, nullptr},
        {"after a roughing", &black, &line},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReliefRequest request;
        request.job = Job(0);
        request.picture = c.picture;
        request.roughing = c.roughing;
        request.cellsPerInch = 400;
        SimulationControl control;
        std::atomic<bool> finished{false};
        std::optional<Relief> relief;
        std::thread worker([&] {
            relief = SimulateJobRelief(line, request, &control);
            finished = true;
        });
        std::vector<double> seen;
        while (!finished.load()) {
            seen.push_back(control.Fraction());
        }
        worker.join();
        ASSERT_TRUE(relief);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        // The grid's cells are counted beside the moves.
        EXPECT_GT(control.total.load(), relief->field.grid.Cells() / 2);
        EXPECT_EQ(control.done.load(), control.total.load());
        EXPECT_EQ(control.Fraction(), 1.0);
    }
}
