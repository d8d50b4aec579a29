// The exact job on a 3000 x 2250 photograph at 4 x 3 in (1/8 in ball, divisors 3, both sweeps)
// against the Ball Mill Offset job on the same settings, and the end mill's exact job beside
// it; the same job on one thread; and the peak memory of the process.

#include <cstdio>
#include <memory>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "exact/ExactJob.h"

int main()
{
    const BenchPicture picture(3000, 2250);
    auto offset = std::make_unique<EngineState>();
    auto exact = std::make_unique<EngineState>();
    NullCanvas canvas;
    BenchHost host(picture, canvas);
    const MakeNcInputs inputs = PhotographInputs();
    offset->OffsetMode = 2;
    exact->OffsetMode = 2;
    ExactJobInputs exactInputs;
    exactInputs.texts = inputs;

    double ball = 1e30, exactBall = 1e30;
    // The two take turns, so that whatever else the machine does weighs on both alike.
    for (int round = 0; round < 3; ++round) {
        ball = std::min(ball, BestSeconds(1, [&] { MakeNc(*offset, inputs, host); }));
        exactBall =
            std::min(exactBall, BestSeconds(1, [&] { MakeExactNc(*exact, exactInputs, host); }));
    }
    std::printf("ball mill offset job:  %.3f s, %d lines\n", ball, offset->NcLineCount);
    std::printf("exact job, ball:       %.3f s, %d lines (%.2f x; aim 3 x, at most 8 x: %s)\n",
                exactBall, exact->NcLineCount, exactBall / ball,
                exactBall <= 8 * ball ? "met" : "NOT MET");

    exactInputs.threads = 1;
    const double oneThread = BestSeconds(1, [&] { MakeExactNc(*exact, exactInputs, host); });
    std::printf("exact job, ball, one thread: %.3f s\n", oneThread);
    exactInputs.threads = 0;
    exact->OffsetMode = 1;
    const double flat = BestSeconds(2, [&] { MakeExactNc(*exact, exactInputs, host); });
    std::printf("exact job, end mill:   %.3f s, %d lines\n", flat, exact->NcLineCount);
    const double peak = PeakMegabytes();
    std::printf("peak memory: %.0f MB (under 300 MB: %s)\n", peak, peak < 300 ? "met" : "NOT MET");
    return 0;
}
