// The roughing program of a 3000 x 2250 photograph at 4 x 3 in with the default roughing
// settings, against the Ball Mill Offset job on the same picture (1/8 in ball, divisors 3, both
// sweeps), picture loaded in both; and the peak memory of the process.

#include <cstdio>
#include <ctime>
#include <memory>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "relief/CarveInOrder.h"
#include "roughing/MakeRoughing.h"
#include "toolpath/ProgramReader.h"

int main()
{
    const BenchPicture picture(3000, 2250);
    auto finishing = std::make_unique<EngineState>();
    auto roughing = std::make_unique<EngineState>();
    NullCanvas canvas;
    BenchHost host(picture, canvas);
    const MakeNcInputs inputs = PhotographInputs();
    finishing->OffsetMode = 2;
    RoughingInputs rough;
    rough.sizeX = 4;
    rough.sizeY = 3;
    RoughingOutcome outcome;
    double ball = 1e30;
    double make = 1e30;
    // The processor time of all threads too: the roughing uses every core, the job one.
    double ballProcessor = 1e30;
    double makeProcessor = 1e30;
    const auto processorSeconds = [](auto f) {
        const std::clock_t start = std::clock();
        f();
        return double(std::clock() - start) / CLOCKS_PER_SEC;
    };
    // The two take turns, so that whatever else the machine does weighs on both alike.
    for (int round = 0; round < 9; ++round) {
        ballProcessor = std::min(
            ballProcessor, processorSeconds([&] {
                ball = std::min(ball, BestSeconds(1, [&] { MakeNc(*finishing, inputs, host); }));
            }));
        makeProcessor =
            std::min(makeProcessor, processorSeconds([&] {
                         make = std::min(make, BestSeconds(1, [&] {
                                             outcome = MakeRoughing(*roughing, rough, picture);
                                         }));
                     }));
    }
    std::printf("ball mill offset job: %.3f s (%.3f s of processor time), %d lines\n", ball,
                ballProcessor, finishing->NcLineCount);
    std::printf("roughing program:     %.3f s (%.3f s of processor time), %d lines, %d layers, "
                "%d stretches, %d lifts\n",
                make, makeProcessor, roughing->NcLineCount, outcome.layers, outcome.stretches,
                outcome.lifts);
    std::printf("roughing against the ball mill job: %.2f x the time (at most 1: %s), %.2f x the "
                "processor time\n",
                make / ball, make <= ball ? "met" : "NOT MET", makeProcessor / ballProcessor);

    // Both programs simulated in order on one block at the picture's density (within the
    // default cell limit), each with its own cutter, against the time of making both.
    const auto movesOf = [](const EngineState &s) {
        return ReadProgramLines(s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); }).program;
    };
    const ProgramMoves roughMoves = movesOf(*roughing);
    const ProgramMoves finishMoves = movesOf(*finishing);
    const ReliefGrid grid =
        MakeReliefGrid(4, 3, 0.125, DefaultCellsPerInch(picture.Width(), 4, 3, 0.125));
    // The processor time of all threads as well: on a busy machine it weighs less than the
    // clock does.
    double processor = 1e30;
    const double simulate = BestSeconds(3, [&] {
        const std::clock_t start = std::clock();
        HeightField field;
        field.grid = grid;
        field.z.assign(size_t(grid.Cells()), 0.0f);
        CarveInOrder(roughMoves, CutterShape::Flat, 0.125, field);
        CarveInOrder(finishMoves, CutterShape::Ball, 0.0625, field);
        processor = std::min(processor, double(std::clock() - start) / CLOCKS_PER_SEC);
    });
    std::printf("roughing and finishing simulated in order (%d x %d cells): %.3f s (%.3f s of "
                "processor time), %.2f x making both (at most 3: %s)\n",
                grid.columns, grid.rows, simulate, processor, simulate / (make + ball),
                simulate <= 3 * (make + ball) ? "met" : "NOT MET");
    std::printf("peak memory: %.0f MB\n", PeakMegabytes());
    return 0;
}
