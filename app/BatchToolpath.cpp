#include "app/BatchToolpath.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sys/stat.h>

#include "engine/EngineState.h"
#include "fileio/AtomicFile.h"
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
    text.resize(size_t(info.st_size));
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
    err << EstimateLine(EstimateMachiningTime(read.program, machine)) << "\n";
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
    machine = read.settings;
    return {};
}

std::optional<MachiningEstimate> StoreEstimate(const EngineState &s, const MachineSettings &machine,
                                               std::string &why)
{
    // The moves go straight to the planner: nothing of the size of the program is kept.
    GrblPlanner planner(machine);
    const ProgramReadResult read = ReadProgramLines(
        s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); },
        ProgramReader([&](const Move &move) { planner.Add(move); }));
    if (!read.error.empty()) {
        why = read.error;
        return std::nullopt;
    }
    return planner.Finish(read.program.endDwellSeconds);
}

void PrintStoreEstimate(const EngineState &s, const MachineSettings &machine, std::ostream &err)
{
    std::string why;
    const std::optional<MachiningEstimate> estimate = StoreEstimate(s, machine, why);
    err << (estimate ? EstimateLine(*estimate) : NoEstimateLine(why)) << "\n";
}

std::string ReadProgramFile(const std::string &path, std::string &text)
{
    return ReadWholeFile(path, kLargestProgramFile, text);
}

void WriteProgramText(AtomicFile &file, std::string_view text, bool grblDialect)
{
    // The lines as read, each ended by CR LF; in GRBL form without G80 and "%".
    std::vector<std::string_view> lines;
    ForEachProgramLine(text, [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        return true;
    });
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
