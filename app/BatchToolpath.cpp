#include "app/BatchToolpath.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <new>
#include <ostream>
#include <sys/stat.h>
#include <thread>

#include "engine/EngineState.h"
#include "fileio/AtomicFile.h"
#include "text/TextLines.h"
#include "toolpath/EstimateText.h"
#include "toolpath/GrblForm.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"

namespace {

// A program of a million lines is about 40 MB; anything far larger is not one of ours.
constexpr long long kLargestProgramFile = 512LL << 20;
constexpr long long kLargestSettingsFile = 1 << 20;

// Reads a whole regular file (pipes and devices are refused: their reading may never end).
// Returns empty, or what went wrong.
std::string ReadWholeFile(const std::string &path, long long largest, std::string &text)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return path + ": not a regular file";
    }
    if (info.st_size > largest) {
        return path + ": too large";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return path + ": " + std::strerror(errno);
    }
    try {
        text.resize(size_t(info.st_size));
    } catch (const std::bad_alloc &) {
        return path + ": not enough memory to hold its " +
               std::to_string((info.st_size + (1 << 20) - 1) >> 20) + " MB";
    }
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (in.bad()) {
        return path + ": cannot be read";
    }
    return {};
}

} // namespace

void PrintEstimate(const ProgramReadResult &read, const MachineSettings &machine, std::ostream &err)
{
    if (!read.error.empty()) {
        err << NoEstimateLine(read.error) << "\n";
        return;
    }
    err << EstimateText(EstimateMachiningTime(read.program, machine), EstimateForm::Line) << "\n";
}

std::string LoadBatchMachine(const ToolpathOptions &options, MachineSettings &machine)
{
    machine = MachineSettings();
    if (options.machineFile.empty()) {
        return {};
    }
    std::string text;
    std::string error = ReadWholeFile(options.machineFile, kLargestSettingsFile, text);
    if (!error.empty()) {
        return error;
    }
    const MachineSettingsReadResult read = ReadMachineSettings(text);
    if (!read.error.empty()) {
        return options.machineFile + ": " + read.error;
    }
    if (read.settingLines == 0) {
        return NoSettingsMessage(options.machineFile);
    }
    machine = read.settings;
    return {};
}

// What the job's thread and the estimate's thread share. Lines below published are written
// for good: the store never moves or rewrites a line once written, so they are read without a
// lock while the job appends the next ones.
struct JobEstimate::Shared {
    const EngineState &s;
    GrblPlanner planner;
    ProgramReader reader;
    std::mutex mutex;
    std::condition_variable changed;
    int published = 0; // under mutex
    bool last = false; // under mutex: published is the whole program
    bool stop = false; // under mutex: the estimate is no longer wanted
    // Written by the estimate's thread before it ends.
    std::optional<MachiningEstimate> estimate;
    std::string why;
    std::thread thread;

    Shared(const EngineState &state, const MachineSettings &machine)
        : s(state), planner(machine), reader([this](const Move &move) { planner.Add(move); })
    {
    }

    void Work()
    {
        try {
            int done = 0;
            bool reading = true;
            while (true) {
                int count = 0;
                bool whole = false;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return stop || last || published > done; });
                    if (stop) {
                        return;
                    }
                    count = published;
                    whole = last;
                }
                // After a line that cannot be read, no later line is read.
                for (; done < count && reading; ++done) {
                    reading = reader.ReadLine(s.NcProgram.Line(done));
                }
                if (!reading || (whole && done == count)) {
                    break;
                }
            }
            const ProgramReadResult read = reader.Finish();
            if (read.error.empty()) {
                estimate = planner.Finish();
            }
            why = read.error;
        } catch (const std::bad_alloc &) {
            why = "not enough memory to plan the program";
        }
    }
};

JobEstimate::JobEstimate(const EngineState &s, const MachineSettings &machine)
    : shared_(std::make_unique<Shared>(s, machine))
{
    shared_->thread = std::thread([shared = shared_.get()] { shared->Work(); });
}

JobEstimate::~JobEstimate()
{
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = !shared_->last;
    }
    shared_->changed.notify_one();
    if (shared_->thread.joinable()) {
        shared_->thread.join();
    }
}

void JobEstimate::Publish(int count)
{
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->published = std::max(shared_->published, count);
    }
    shared_->changed.notify_one();
}

std::optional<MachiningEstimate> JobEstimate::Finish(int count, std::string &why)
{
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->published = count;
        shared_->last = true;
    }
    shared_->changed.notify_one();
    shared_->thread.join();
    why = shared_->why;
    return shared_->estimate;
}

std::string ReadProgramFile(const std::string &path, std::string &text)
{
    return ReadWholeFile(path, kLargestProgramFile, text);
}

void WriteProgramText(AtomicFile &file, std::string_view text, bool grblDialect)
{
    // The lines as read, each ended by CR LF; in GRBL form without G80 and "%".
    std::vector<std::string_view> lines;
    for (const std::string_view line : TextLines(text)) {
        lines.push_back(line);
    }
    if (grblDialect) {
        WriteGrblForm(
            int(lines.size()), [&](int i) { return lines[size_t(i)]; },
            [&](std::string_view bytes) { file.Write(bytes); });
        return;
    }
    for (std::string_view line : lines) {
        file.Write(line);
        file.Write("\r\n");
    }
}
