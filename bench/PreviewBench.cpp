// What drawing the millcut preview adds to a Make NC job: the engine benchmark's job (its
// photo-like 2000 x 1500 picture, area 8 x 6, cutter 0.0625, divisors 6 and 6, both sweeps, no
// offset) once on a canvas that draws nothing and once on the MillcutBitmap. The preview may
// cost at most half the job again.

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "engine/MillCanvas.h"
#include "preview/MillcutBitmap.h"

namespace {

constexpr double kAllowedRatio = 1.5;

const BenchPicture &Picture()
{
    static const BenchPicture picture;
    return picture;
}

EngineState &State()
{
    static const std::unique_ptr<EngineState> state = [] {
        auto s = std::make_unique<EngineState>();
        SetUpBenchJob(*s, 0);
        return s;
    }();
    return *state;
}

void RunJob(benchmark::State &state, MillCanvas &canvas)
{
    EngineState &s = State();
    BenchHost host(Picture(), canvas);
    for (auto _ : state) {
        const MakeNcOutcome outcome = MakeNc(s, BenchInputs(), host);
        if (outcome.result != MakeNcResult::Finished) {
            state.SkipWithError("the job did not finish");
            return;
        }
        benchmark::DoNotOptimize(s.NcLineCount);
    }
    state.counters["lines"] = s.NcLineCount;
}

void JobWithoutPreview(benchmark::State &state)
{
    NullCanvas canvas;
    RunJob(state, canvas);
}

void JobWithPreview(benchmark::State &state)
{
    auto bitmap = std::make_unique<MillcutBitmap>();
    RunJob(state, *bitmap);
    int black = 0;
    for (int y = 0; y < bitmap->Height(); ++y)
        for (int x = 0; x < bitmap->Width(); ++x)
            black += bitmap->Pixel(x, y) == kBlack;
    state.counters["black_pixels"] = black;
}

BENCHMARK(JobWithoutPreview)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);
BENCHMARK(JobWithPreview)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

// Keeps the fastest repetition of each benchmark next to the usual console output. The job runs
// on one thread, so its processor time is its cost; wall time would count whatever else the
// (shared) machine is doing.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            const double seconds = run.GetAdjustedCPUTime();
            auto [it, added] = fastest.emplace(name, seconds);
            if (!added)
                it->second = std::min(it->second, seconds);
        }
    }
    std::map<std::string, double> fastest;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto without = reporter.fastest.find("JobWithoutPreview");
    const auto with = reporter.fastest.find("JobWithPreview");
    if (without == reporter.fastest.end() || with == reporter.fastest.end()) {
        std::printf("preview cost: not measured (run both benchmarks)\n");
        return 0;
    }
    const double ratio = with->second / without->second;
    std::printf("job without preview %.1f ms, with preview %.1f ms (processor time, fastest run)\n",
                without->second, with->second);
    std::printf("preview cost: job with preview / job without = %.3f (allowed %.1f): %s\n", ratio,
                kAllowedRatio, ratio <= kAllowedRatio ? "PASS" : "FAIL");
    return ratio <= kAllowedRatio ? 0 : 1;
}
