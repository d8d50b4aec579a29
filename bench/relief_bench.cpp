// The simulated relief of the engine benchmark's job: its program as text, read back and
// simulated on the default grid with the flat and the ball cutter, against the time of making
// the program (the no-offset job); and the peak memory of the whole process.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "relief/HeightField.h"
#include "toolpath/ProgramReader.h"

namespace {

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

// The fast simulation against the plain one, cell by cell, on the programs of the three offset
// modes and of a coarser job simulated with a cutter four times as large on a coarser grid, both
// cutters each.
void CheckAgainstPlain(EngineState &s, BenchHost &host, double sizeX, double sizeY, double r, int n)
{
    double worstAll = 0;
    for (int job = 0; job < 4; ++job) {
        SetUpBenchJob(s, job % 3);
        if (job == 3) {
            s.AlongDivisor = 4;
            s.AcrossDivisor = 2;
        }
        MakeNc(s, BenchInputs(), host);
        std::string program;
        for (int i = 0; i < s.NcLineCount; ++i) {
            program.append(s.NcProgram.Line(i)).append("\n");
        }
        const ProgramReadResult read = ReadProgram(program);
        const double radius = job == 3 ? 0.125 : r;
        const ReliefGrid g = MakeReliefGrid(sizeX, sizeY, radius, job == 3 ? 97 : n);
        for (CutterShape cutter : {CutterShape::Flat, CutterShape::Ball}) {
            SimulationSettings settings;
            settings.cutter = cutter;
            settings.cutterRadius = radius;
            HeightField fast;
            SimulateRelief(read.program, g, settings, fast);
            const HeightField plain = SimulateReliefReference(read.program, g, cutter, radius);
            double worst = 0;
            for (size_t k = 0; k < fast.z.size(); ++k) {
                worst = std::max(worst, double(std::fabs(fast.z[k] - plain.z[k])));
            }
            worstAll = std::max(worstAll, worst);
            std::printf("job %d (%d lines), %s cutter, %d x %d cells: largest difference "
                        "%.3g in\n",
                        job, s.NcLineCount, cutter == CutterShape::Ball ? "ball" : "flat",
                        g.columns, g.rows, worst);
        }
    }
    std::printf("fast against plain: largest difference %.3g in (target <= 0.0002, %s)\n", worstAll,
                Verdict(worstAll <= 0.0002));
}

// Only reading and simulating, for a profiler.
void Profile(const std::string &text, const ReliefGrid &grid, double r, const char *cutter,
             int runs)
{
    SimulationSettings settings;
    settings.cutter = std::string(cutter) == "ball" ? CutterShape::Ball : CutterShape::Flat;
    settings.cutterRadius = r;
    for (int i = 0; i < runs; ++i) {
        const ProgramReadResult read = ReadProgram(text);
        HeightField field;
        SimulateRelief(read.program, grid, settings, field);
    }
}

// The job and the simulations, taking turns; their times, their ratios and the peak memory.
void Measure(EngineState &s, BenchHost &host, const std::string &text, const ReliefGrid &grid,
             double r, int n)
{
    std::printf("program: %d lines, %.1f MB of text; grid %d x %d at %d cells per inch, "
                "%u threads\n",
                s.NcLineCount, text.size() / 1e6, grid.columns, grid.rows, n,
                std::thread::hardware_concurrency());
    // The job and the simulations take turns, round after round, so that whatever else the
    // machine is doing weighs on all of them alike; the fastest round of each counts.
    double job = 1e30;
    double read = 1e30;
    double simulate[2] = {1e30, 1e30};
    // Processor time of the whole process (all threads), which other work on the machine
    // disturbs less than the clock on the wall.
    double jobCpu = 1e30;
    double simulateCpu[2] = {1e30, 1e30};
    size_t moves = 0;
    for (int round = 0; round < 5; ++round) {
        const std::clock_t jobStart = std::clock();
        job = std::min(job, BestSeconds(1, [&] { MakeNc(s, BenchInputs(), host); }));
        jobCpu = std::min(jobCpu, double(std::clock() - jobStart) / CLOCKS_PER_SEC);
        for (int c = 0; c < 2; ++c) {
            SimulationSettings settings;
            settings.cutter = c == 0 ? CutterShape::Flat : CutterShape::Ball;
            settings.cutterRadius = r;
            HeightField field;
            double readOnly = 0;
            const std::clock_t start = std::clock();
            const double both = BestSeconds(1, [&] {
                const auto start = std::chrono::steady_clock::now();
                const ProgramReadResult result = ReadProgram(text);
                readOnly =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                moves = result.program.moves.size();
                SimulateRelief(result.program, grid, settings, field);
            });
            simulate[c] = std::min(simulate[c], both);
            simulateCpu[c] =
                std::min(simulateCpu[c], double(std::clock() - start) / CLOCKS_PER_SEC);
            read = std::min(read, readOnly);
        }
    }
    std::printf("job, no offset: %.3f s; reading the program: %.3f s, %zu moves\n", job, read,
                moves);
    const char *names[] = {"flat", "ball"};
    for (int c = 0; c < 2; ++c) {
        const double ratio = simulate[c] / job;
        std::printf("read and simulate, %s cutter: %.3f s, ratio to the job %.2f (target <= 3, "
                    "%s)\n",
                    names[c], simulate[c], ratio, Verdict(ratio <= 3));
        std::printf("  processor time, all threads: %.3f s against the job's %.3f s (%.2f)\n",
                    simulateCpu[c], jobCpu, simulateCpu[c] / jobCpu);
    }
    const double peak = PeakMegabytes();
    std::printf("peak memory of the process: %.1f MB (target < 300, %s)\n", peak,
                Verdict(peak < 300));
}

} // namespace

int main(int argc, char **argv)
{
    const BenchPicture picture;
    auto state = std::make_unique<EngineState>();
    EngineState &s = *state;
    NullCanvas canvas;
    BenchHost host(picture, canvas);
    SetUpBenchJob(s, 0);
    MakeNc(s, BenchInputs(), host);

    // The program as the file holds it.
    std::string text;
    for (int i = 0; i < s.NcLineCount; ++i) {
        text.append(s.NcProgram.Line(i)).append("\r\n");
    }
    const double sizeX = s.SizeX;
    const double sizeY = s.SizeY;
    const double r = s.CutterDiameter * 0.5;
    const int n = DefaultCellsPerInch(picture.Width(), sizeX, sizeY, r);
    const ReliefGrid grid = MakeReliefGrid(sizeX, sizeY, r, n);

    if (argc >= 2 && std::string(argv[1]) == "--check") {
        CheckAgainstPlain(s, host, sizeX, sizeY, r, n);
    } else if (argc >= 3 && std::string(argv[1]) == "--profile") {
        // "--profile flat|ball [RUNS]"
        Profile(text, grid, r, argv[2], argc >= 4 ? std::atoi(argv[3]) : 5);
    } else {
        Measure(s, host, text, grid, r, n);
    }
    return 0;
}
