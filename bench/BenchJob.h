#pragma once
// The benchmark job: area 8 x 6, cutter 0.0625, divisors 6 and 6, both sweeps.

#include <chrono>
#include <map>

#include "engine/MakeNc.h"

class BenchHost : public JobHost {
public:
    BenchHost(const PictureRaster &picture, MillCanvas &canvas)
        : picture_(picture), canvas_(canvas)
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

inline void SetUpBenchJob(EngineState &s, int offsetMode)
{
    s.AlongDivisor = 6;
    s.AcrossDivisor = 6;
    s.OffsetMode = offsetMode;
    s.TiltDegrees = 30;
}

// Seconds of the fastest of `runs` calls of f.
template <typename F>
double BestSeconds(int runs, F f)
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
