#pragma once
// The benchmark job: area 8 x 6, cutter 0.0625, divisors 6 and 6, both sweeps.

#include <chrono>

#include <sys/resource.h>

#include "engine/MakeNc.h"

// The texts of the benchmark job.
inline MakeNcInputs BenchInputs()
{
    MakeNcInputs inputs;
    inputs.texts[JobBox::SizeX] = "8";
    inputs.texts[JobBox::SizeY] = "6";
    inputs.texts[JobBox::CutterDiameter] = "0.0625";
    return inputs;
}

// The photograph job the exact and roughing benchmarks measure against: area 4 x 3, cutter 0.125
// (a 1/8 in ball with Ball Mill Offset), divisors 3, both sweeps.
inline MakeNcInputs PhotographInputs()
{
    MakeNcInputs inputs;
    inputs.texts[JobBox::SizeX] = "4";
    inputs.texts[JobBox::SizeY] = "3";
    inputs.texts[JobBox::CutterDiameter] = "0.125";
    return inputs;
}

// The most memory the process has held so far, MB.
inline double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

class BenchHost : public JobHost {
public:
    BenchHost(const PictureRaster &picture, MillCanvas &canvas) : picture_(picture), canvas_(canvas)
    {
    }
    TurnAnswer Turn(const JobTurn &) override { return TurnAnswer::Continue; }
    bool SweepWanted(Sweep) override { return true; }
    const PictureRaster &Picture() override { return picture_; }
    MillCanvas &Canvas() override { return canvas_; }

private:
    const PictureRaster &picture_;
    MillCanvas &canvas_;
};

inline void SetUpBenchJob(EngineState &s, int offsetMode)
{
    s.AlongDivisor = 6;
    s.AcrossDivisor = 6;
    s.OffsetMode = offsetMode;
    s.TiltDegrees = 30;
}

// Seconds of the fastest of `runs` calls of f.
template <typename F> double BestSeconds(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}
