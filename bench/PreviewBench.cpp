// What drawing the millcut preview adds to a Make NC job: the same job once on a canvas that
// draws nothing and once on the MillcutBitmap. The preview may cost at most half the job again.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "engine/MillCanvas.h"
#include "engine/PictureRaster.h"
#include "preview/MillcutBitmap.h"

namespace {

constexpr double kAllowedRatio = 1.5;

// A photo-like gray picture: smooth shading, a few soft shapes, edges and fine grain, so that
// most points change depth and the path climbs and drops the way it does over a photograph.
class PhotoPicture : public PictureRaster {
public:
    PhotoPicture(int width, int height) : width_(width), height_(height)
    {
        pixels_.resize(size_t(width) * size_t(height));
        std::uint32_t seed = 12345;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double u = double(x) / width, v = double(y) / height;
                double level = 128 + 60 * std::sin(6.0 * u + 2.0 * v) * std::cos(4.0 * v - u);
                const double dx = u - 0.45, dy = v - 0.5;
                if (dx * dx + dy * dy < 0.06)
                    level -= 70 * (1 - (dx * dx + dy * dy) / 0.06);
                if (u > 0.7 && v < 0.3)
                    level += 50;
                seed = seed * 1664525u + 1013904223u;
                level += double(seed >> 24) / 255.0 * 24 - 12;
                const int gray = std::clamp(static_cast<int>(level), 0, 255);
                pixels_[size_t(y) * size_t(width) + size_t(x)] = gray * 0x010101;
            }
        }
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int Pixel(int x, int y) const override
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return -1;
        return pixels_[size_t(y) * size_t(width_) + size_t(x)];
    }

private:
    int width_;
    int height_;
    std::vector<int> pixels_;
};

// The job of the engine benchmark: area 8 x 6 inches, depth 0.2, cutter 0.0625, both sweeps.
class BenchHost : public JobHost {
public:
    BenchHost(const PictureRaster &picture, MillCanvas &canvas) : picture_(picture), canvas_(canvas)
    {
    }
    std::string BoxText(JobBox box) override
    {
        switch (box) {
        case JobBox::SizeX: return "8";
        case JobBox::SizeY: return "6";
        case JobBox::CutDepth: return "0.2";
        case JobBox::CutterDiameter: return "0.0625";
        case JobBox::Feed: return "15";
        case JobBox::Speed: return "1800";
        }
        return "";
    }
    bool SweepWanted(Sweep) override { return true; }
    const PictureRaster &Picture() override { return picture_; }
    MillCanvas &Canvas() override { return canvas_; }
    bool ProcessMessages(const JobTurn &) override { return true; }
    void Beep() override {}
    void ShowLineCount(int) override {}
    void RefreshListing() override {}
    void ShowListingScrollBar(bool) override {}

private:
    const PictureRaster &picture_;
    MillCanvas &canvas_;
};

const PhotoPicture &Picture()
{
    static const PhotoPicture picture(2000, 1500);
    return picture;
}

EngineState &State()
{
    static const std::unique_ptr<EngineState> state = [] {
        auto s = std::make_unique<EngineState>();
        s->AlongDivisor = 6;
        s->AcrossDivisor = 6;
        s->OffsetMode = 0;
        s->TiltDegrees = 30;
        return s;
    }();
    return *state;
}

void RunJob(benchmark::State &state, MillCanvas &canvas)
{
    EngineState &s = State();
    BenchHost host(Picture(), canvas);
    for (auto _ : state) {
        const MakeNcOutcome outcome = MakeNc(s, host);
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
