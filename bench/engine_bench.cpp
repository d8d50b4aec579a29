// Times the Make NC job in each offset mode against a baseline that only formats and stores the
// same number of lines, the peak memory of the job, and writing the program file.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchJob.h"
#include "bench/BenchLines.h"
#include "bench/BenchPicture.h"
#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"

namespace {

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char **argv)
{
    const double startMb = PeakMegabytes();
    const BenchPicture picture;
    auto state = std::make_unique<EngineState>();
    EngineState &s = *state;
    NullCanvas canvas;
    BenchHost host(picture, canvas);
    const MakeNcInputs inputs = BenchInputs();

    // "--profile MODE [RUNS]": only run that job (ten times), for a profiler.
    if (argc >= 3 && std::string(argv[1]) == "--profile") {
        SetUpBenchJob(s, std::atoi(argv[2]));
        const int runs = argc >= 4 ? std::atoi(argv[3]) : 10;
        for (int i = 0; i < runs; ++i) {
            MakeNc(s, inputs, host);
        }
        return 0;
    }

    // The jobs and the baseline take turns, round after round, so that whatever else the
    // machine is doing weighs on all of them alike; the fastest round of each counts.
    const char *modes[] = {"no offset", "end mill", "ball mill"};
    double seconds[3] = {1e30, 1e30, 1e30};
    int lines[3] = {};
    double baseline = 1e30;
    for (int round = 0; round < 5; ++round) {
        for (int mode = 0; mode < 3; ++mode) {
            SetUpBenchJob(s, mode);
            seconds[mode] =
                std::min(seconds[mode], BestSeconds(1, [&] { MakeNc(s, inputs, host); }));
            lines[mode] = s.NcLineCount;
            if (round == 0 && mode == 0) {
                std::printf("peak memory of the job: %.1f MB (%.1f MB before the picture)\n",
                            PeakMegabytes(), startMb);
            }
        }
        baseline = std::min(baseline, BestSeconds(1, [&] { FormatAndStore(s, lines[0]); }));
    }
    for (int mode = 0; mode < 3; ++mode) {
        std::printf("job, %-9s: %.3f s, %d lines\n", modes[mode], seconds[mode], lines[mode]);
    }
    std::printf("baseline (format and store %d lines): %.3f s\n", lines[0], baseline);

    const double noOffsetRatio = seconds[0] / baseline;
    const double ballRatio = seconds[2] / seconds[0];
    std::printf("ratio no-offset job / baseline: %.2f (target <= 1.5, %s)\n", noOffsetRatio,
                Verdict(noOffsetRatio <= 1.5));
    std::printf("ratio ball-mill job / no-offset job: %.2f (target <= 2, %s)\n", ballRatio,
                Verdict(ballRatio <= 2));
    std::printf("ratio end-mill job / no-offset job: %.2f\n", seconds[1] / seconds[0]);
    const double peak = PeakMegabytes();
    std::printf("peak memory after all jobs: %.1f MB (target < 200, %s)\n", peak,
                Verdict(peak < 200));

    // The program file: a full store of 1,000,000 lines, through the writer and in one go.
    FormatAndStore(s, kNcCapacity);
    std::string bytes;
    for (int i = 0; i < s.NcLineCount; ++i) {
        bytes.append(s.NcProgram.Line(i)).append("\r\n");
    }
    const std::string path = "/tmp/carvemark-bench-" + std::to_string(getpid()) + ".nc";
    const double writer = BestSeconds(3, [&] {
        const SaveResult saved = SaveCncFile(s.NcProgram, s.NcLineCount, path);
        if (!saved.Ok()) {
            std::fprintf(stderr, "%s\n", saved.error.c_str());
        }
    });
    const double oneGo = BestSeconds(3, [&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                break;
            }
            done += size_t(n);
        }
        fsync(fd);
        close(fd);
    });
    unlink(path.c_str());
    std::printf("writing %d lines (%.1f MB): writer %.3f s, one go %.3f s\n", s.NcLineCount,
                bytes.size() / 1e6, writer, oneGo);
    std::printf("ratio file writer / one go: %.2f (target <= 2, %s)\n", writer / oneGo,
                Verdict(writer / oneGo <= 2));
    return 0;
}
