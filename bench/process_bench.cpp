// Times carvemark-batch as whole processes, start-up included: a job on a 20 x 20 picture against
// `carvemark-batch --help`, a ball-mill job on a 3000 x 2250 grayscale photograph against djpeg
// decoding the same file the way Carvemark must (236 grays, as a BMP), and a job of about
// 785,000 lines on that photograph, its machining time estimate included, against a process
// that merely formats and writes as many lines (the floor of any job that writes them).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "bench/BenchJpeg.h"
#include "bench/BenchLines.h"
#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"
#include "fileio/AtomicFile.h"

extern char **environ;

namespace {

constexpr int kRounds = 15;
constexpr double kSmallTarget = 1.5;
constexpr double kPhotoTarget = 1.3;
constexpr double kFloorTarget = 1.25;
constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2250;

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Times {
    double wall = 1e30; // fastest run, seconds
    double cpu = 1e30;  // fewest user + system seconds of a run
};

// Runs the command once with its output thrown away; exits the benchmark if it fails.
void RunOnce(const std::vector<std::string> &command, Times &times)
{
    std::vector<char *> argv;
    for (const std::string &word : command) {
        argv.push_back(const_cast<char *>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const double start = Now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = Now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    times.wall = std::min(times.wall, wall);
    times.cpu = std::min(times.cpu, cpu);
}

void WriteFile(const std::string &path, const unsigned char *data, size_t size)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void PutLe(std::vector<unsigned char> &bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        bytes[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A 20 x 20 24-bit BMP with a diagonal gradient.
void WriteSmallBmp(const std::string &path)
{
    constexpr int kSide = 20;
    constexpr int kRowBytes = (kSide * 3 + 3) / 4 * 4;
    std::vector<unsigned char> bytes(54 + size_t(kRowBytes) * kSide);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe(bytes, 2, uint32_t(bytes.size()), 4);
    PutLe(bytes, 10, 54, 4);
    PutLe(bytes, 14, 40, 4);
    PutLe(bytes, 18, kSide, 4);
    PutLe(bytes, 22, kSide, 4);
    PutLe(bytes, 26, 1, 2);
    PutLe(bytes, 28, 24, 2);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const auto level = static_cast<unsigned char>((x + y) * 255 / (2 * kSide - 2));
            for (int c = 0; c < 3; ++c) {
                bytes[54 + size_t(y) * kRowBytes + size_t(x) * 3 + size_t(c)] = level;
            }
        }
    }
    WriteFile(path, bytes.data(), bytes.size());
}

// A grayscale photograph as a camera would save it (quality 90): soft shading, a dark face-like
// disc, blocks of light, fine grain, so the file has the detail of a real photograph.
void WritePhotoJpeg(const std::string &path)
{
    uint32_t seed = 7;
    const std::string bytes =
        EncodePhotoJpeg(kPhotoWidth, kPhotoHeight, 1, [&](int y, unsigned char *row) {
            const double v = double(y) / kPhotoHeight;
            for (int x = 0; x < kPhotoWidth; ++x) {
                const double u = double(x) / kPhotoWidth;
                double level = 128 + 70 * std::sin(7.0 * u + 3.0 * v) * std::cos(5.0 * v - 2.0 * u);
                if ((u - 0.4) * (u - 0.4) + (v - 0.5) * (v - 0.5) < 0.04) {
                    level -= 60;
                }
                if ((x / 400 + y / 300) % 3 == 0) {
                    level += 30;
                }
                seed = seed * 1664525u + 1013904223u;
                level += double(seed >> 24) / 255.0 * 24 - 12;
                row[x] = static_cast<unsigned char>(std::clamp(int(level), 0, 255));
            }
        });
    WriteFile(path, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

void Report(const char *what, const Times &job, const Times &reference, double target)
{
    const double ratio = job.wall / reference.wall;
    std::printf("%s: %.1f ms against %.1f ms (CPU %.1f ms against %.1f ms)\n", what, job.wall * 1e3,
                reference.wall * 1e3, job.cpu * 1e3, reference.cpu * 1e3);
    std::printf("ratio: %.2f (target <= %.2f, %s); by CPU time %.2f\n", ratio, target,
                Verdict(ratio <= target), job.cpu / reference.cpu);
}

// The floor: formats `lines` lines as any program would (four decimals, trailing zeros
// dropped) and writes them with CR LF through stdio.
int FormatAndWrite(int lines, const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 1;
    }
    const auto number = [](char *at, double v) {
        int n = std::snprintf(at, 32, "%.4f", v);
        while (n > 2 && at[n - 1] == '0' && at[n - 2] != '.') {
            --n;
        }
        return n;
    };
    char line[128];
    for (int i = 0; i < lines; ++i) {
        float toolX = 0;
        float toolY = 0;
        double depth = 0;
        BenchLineValues(i, toolX, toolY, depth);
        int n = 0;
        line[n++] = 'X';
        n += number(line + n, toolX);
        line[n++] = ' ';
        line[n++] = 'Y';
        n += number(line + n, toolY);
        line[n++] = ' ';
        line[n++] = 'Z';
        n += number(line + n, depth);
        line[n++] = '\r';
        line[n++] = '\n';
        std::fwrite(line, 1, size_t(n), file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

// The same lines made with the job's own tools: formatted as the job formats them, kept in its
// program store and written as Save CNC writes them; everything a job does but choosing them.
int StoreAndWrite(int lines, const std::string &path)
{
    auto state = std::make_unique<EngineState>();
    FormatAndStore(*state, lines);
    AtomicFile file(path);
    WriteCncLines(file, state->NcProgram, state->NcLineCount);
    return file.Commit().Ok() ? 0 : 1;
}

int CountLines(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    int lines = 0;
    for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;) {
        lines += c == '\n' ? 1 : 0;
    }
    if (file != nullptr) {
        std::fclose(file);
    }
    return lines;
}

} // namespace

// "process_bench FOLDER" leaves the pictures in FOLDER, for a profiler.
int main(int argc, char **argv)
{
    // "--format-and-write N FILE" and "--store-and-write N FILE": the processes the large job
    // is held to.
    if (argc == 4 && std::string(argv[1]) == "--format-and-write") {
        return FormatAndWrite(std::atoi(argv[2]), argv[3]);
    }
    if (argc == 4 && std::string(argv[1]) == "--store-and-write") {
        return StoreAndWrite(std::atoi(argv[2]), argv[3]);
    }
    char folderName[] = "/tmp/carvemark-process-bench-XXXXXX";
    const bool keep = argc >= 2;
    if (!keep && mkdtemp(folderName) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const std::string folder = keep ? argv[1] : folderName;
    const std::string small = folder + "/small.bmp";
    const std::string photo = folder + "/photo.jpg";
    const std::string program = folder + "/out.nc";
    WriteSmallBmp(small);
    WritePhotoJpeg(photo);

    const std::string batch = CARVEMARK_BATCH;
    const std::vector<std::string> help = {batch, "--help"};
    const std::vector<std::string> smallJob = {batch, small, "-o", program};
    const std::vector<std::string> djpeg = {CARVEMARK_DJPEG, "-colors",   "236", "-bmp",
                                            "-outfile",      "/dev/null", photo};
    const std::vector<std::string> photoJob = {batch, photo,      "-o", program,    "--size-x",
                                               "4",   "--size-y", "3",  "--offset", "ball"};

    // A fine cutter on the photograph: about 785,000 lines. The floors write as many.
    const std::string largeProgram = folder + "/large.nc";
    const std::vector<std::string> largeJob = {batch, photo,      "-o", largeProgram, "--size-x",
                                               "4",   "--size-y", "3",  "--cutter",   "0.0166"};
    Times largeTimes;
    RunOnce(largeJob, largeTimes);
    const int largeLines = CountLines(largeProgram);
    const std::string floorFile = folder + "/floor.nc";
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::fprintf(stderr, "cannot find this program\n");
        return 1;
    }
    const std::vector<std::string> floor = {self, "--format-and-write", std::to_string(largeLines),
                                            floorFile};
    const std::vector<std::string> storeFloor = {self, "--store-and-write",
                                                 std::to_string(largeLines), floorFile};

    // The commands take turns, round after round, so that whatever else the machine is doing
    // weighs on all of them alike; the fastest run of each counts.
    Times helpTimes, smallTimes, djpegTimes, photoTimes, floorTimes, storeFloorTimes;
    for (int round = 0; round < kRounds; ++round) {
        RunOnce(help, helpTimes);
        RunOnce(smallJob, smallTimes);
        RunOnce(djpeg, djpegTimes);
        RunOnce(photoJob, photoTimes);
        RunOnce(largeJob, largeTimes);
        RunOnce(floor, floorTimes);
        RunOnce(storeFloor, storeFloorTimes);
    }
    Report("20 x 20 picture, defaults, against --help", smallTimes, helpTimes, kSmallTarget);
    Report("3000 x 2250 grayscale JPEG, 4 x 3 in, ball mill, against djpeg", photoTimes, djpegTimes,
           kPhotoTarget);
    const std::string lines = std::to_string(largeLines) + " lines";
    Report(("the same JPEG with a 0.0166 in cutter, " + lines +
            ", job and estimate, against formatting and writing " + lines)
               .c_str(),
           largeTimes, floorTimes, kFloorTarget);
    // No target: everything the job does but decoding the picture and choosing the lines.
    const double storeRatio = largeTimes.wall / storeFloorTimes.wall;
    std::printf("the same job against formatting, storing and writing %s with the job's own "
                "tools: %.1f ms against %.1f ms (CPU %.1f ms against %.1f ms), ratio %.2f; by "
                "CPU time %.2f\n",
                lines.c_str(), largeTimes.wall * 1e3, storeFloorTimes.wall * 1e3,
                largeTimes.cpu * 1e3, storeFloorTimes.cpu * 1e3, storeRatio,
                largeTimes.cpu / storeFloorTimes.cpu);

    if (keep) {
        return 0;
    }
    unlink(small.c_str());
    unlink(photo.c_str());
    unlink(program.c_str());
    unlink(largeProgram.c_str());
    unlink(floorFile.c_str());
    rmdir(folder.c_str());
    return 0;
}
