// The exact job as whole carvemark-batch processes, side by side in one run, each ratio printed
// against its goal: on a 3000 x 2250 photograph at 4 x 3 in (divisors 3, both sweeps) the exact
// job with a 1/8 in ball against the Ball Mill Offset job, and its peak memory against that
// job's; the exact job on two cores against the same on one; and on a noisy photograph the
// exact job with a 1 in and a 4 in ball against the 1/8 in one (the cost of a pass grows with the
// pixels under the cutter along it, not with the square of its reach).
//
// "exact_bench FOLDER" leaves the pictures in FOLDER, for a profiler.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchJpeg.h"
#include "bench/BenchProcess.h"

namespace {

constexpr int kRounds = 3;
constexpr int kWidth = 3000;
constexpr int kHeight = 2250;

// A grayscale photograph at quality 90 (soft shading, a dark face-like disc, blocks of light),
// under a grain of grain levels either way.
void WritePhoto(const std::string &path, int grain)
{
    uint32_t seed = 7;
    const std::string bytes = EncodePhotoJpeg(kWidth, kHeight, 1, [&](int y, unsigned char *row) {
        const double v = double(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const double u = double(x) / kWidth;
            double level = 128 + 70 * std::sin(7.0 * u + 3.0 * v) * std::cos(5.0 * v - 2.0 * u);
            if ((u - 0.4) * (u - 0.4) + (v - 0.5) * (v - 0.5) < 0.04)
                level -= 60;
            if ((x / 400 + y / 300) % 3 == 0)
                level += 30;
            seed = seed * 1664525u + 1013904223u;
            level += double(seed >> 24) / 255.0 * 2 * grain - grain;
            row[x] = static_cast<unsigned char>(std::clamp(int(level), 0, 255));
        }
    });
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

void Ratio(const char *what, double value, double reference, double goal, const char *unit)
{
    const double ratio = value / reference;
    std::printf("%-58s %8.3f %s against %8.3f: %5.2f x (goal <= %.1f x: %s)\n", what, value, unit,
                reference, ratio, goal, Verdict(ratio <= goal));
}

} // namespace

int main(int argc, char **argv)
{
    char folderName[] = "/tmp/carvemark-exact-bench-XXXXXX";
    const bool keep = argc >= 2;
    if (!keep && mkdtemp(folderName) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string folder = keep ? argv[1] : folderName;
    const std::string photo = folder + "/photo.jpg", noisy = folder + "/noisy.jpg";
    const std::string program = folder + "/out.nc";
    WritePhoto(photo, 12);
    WritePhoto(noisy, 60);

    const std::string batch = CARVEMARK_BATCH;
    const auto job = [&](const std::string &picture, std::vector<std::string> options) {
        std::vector<std::string> command = {batch, picture,    "-o", program,   "--size-x",
                                            "4",   "--size-y", "3",  "--offset"};
        command.insert(command.end(), options.begin(), options.end());
        return command;
    };
    const auto oneCore = [](std::vector<std::string> command) {
        command.insert(command.begin(), {"taskset", "-c", "0"});
        return command;
    };
    const std::vector<std::string> ball = job(photo, {"ball"});
    const std::vector<std::string> exact = job(photo, {"ball", "--exact"});
    const std::vector<std::string> exactEnd = job(photo, {"end", "--exact"});
    const std::vector<std::string> noisyEighth = job(noisy, {"ball", "--exact"});
    const std::vector<std::string> noisyInch = job(noisy, {"ball", "--exact", "--cutter", "1"});
    const std::vector<std::string> noisyFour = job(noisy, {"ball", "--exact", "--cutter", "4"});

    // The commands take turns, round after round, so that whatever else the machine is doing
    // weighs on all of them alike; the best run of each counts.
    ProcessTimes ballTimes, exactTimes, exactOneCore, endTimes, eighthTimes, inchTimes, fourTimes;
    for (int round = 0; round < kRounds; ++round) {
        RunProcessOnce(ball, ballTimes);
        RunProcessOnce(exact, exactTimes);
        RunProcessOnce(oneCore(exact), exactOneCore);
        RunProcessOnce(exactEnd, endTimes);
        RunProcessOnce(noisyEighth, eighthTimes);
        RunProcessOnce(noisyInch, inchTimes);
        RunProcessOnce(noisyFour, fourTimes);
    }
    std::printf("Whole carvemark-batch processes, 3000 x 2250 JPEG at 4 x 3 in, divisors 3, both "
                "sweeps (best of %d; processor time in brackets)\n",
                kRounds);
    const auto line = [](const char *what, const ProcessTimes &t) {
        std::printf("  %-40s %7.3f s (%.3f s), peak %5.1f MB\n", what, t.wall, t.cpu, t.peakMb);
    };
    line("Ball Mill Offset, 1/8 in", ballTimes);
    line("exact, 1/8 in ball", exactTimes);
    line("exact, 1/8 in ball, one core", exactOneCore);
    line("exact, 1/8 in end mill", endTimes);
    line("noisy photograph: exact, 1/8 in ball", eighthTimes);
    line("noisy photograph: exact, 1 in ball", inchTimes);
    line("noisy photograph: exact, 4 in ball", fourTimes);
    Ratio("exact job against Ball Mill Offset", exactTimes.wall, ballTimes.wall, 3, "s");
    Ratio("  the same by processor time", exactTimes.cpu, ballTimes.cpu, 3, "s");
    Ratio("exact job on two cores against one", exactTimes.wall, exactOneCore.wall, 0.6, "s");
    Ratio("exact job's peak memory against Ball Mill Offset's", exactTimes.peakMb, ballTimes.peakMb,
          3, "MB");
    Ratio("noisy photograph: 1 in ball against 1/8 in", inchTimes.wall, eighthTimes.wall, 4, "s");
    Ratio("noisy photograph: 4 in ball against 1/8 in", fourTimes.wall, eighthTimes.wall, 10, "s");

    if (!keep) {
        unlink(photo.c_str());
        unlink(noisy.c_str());
        unlink(program.c_str());
        rmdir(folder.c_str());
    }
    return 0;
}
