#pragma once
// The batch tool's machining time: the machine's settings, a program read back, the estimate
// after every job, and the GRBL form of the program file.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolpath/MachineSettings.h"
#include "toolpath/MachiningTime.h"

class AtomicFile;
struct EngineState;
struct ProgramReadResult;

struct ToolpathOptions {
    std::string machineFile;   // --machine: a "$$" file; empty: the Shapeoko 3 defaults
    std::string programFile;   // --program: an existing program in place of a picture
    bool estimateOnly = false; // --estimate-only: no program file is written
    bool grblDialect = false;  // --dialect grbl
};

// Reads the settings of options.machineFile into machine (the defaults when there is none).
// Returns empty, or what went wrong ("my.txt: line 3: not a number: $110=fast").
std::string LoadBatchMachine(const ToolpathOptions &options, MachineSettings &machine);

// The estimate of the program a job writes into the store, read and planned on a thread of its
// own while the job goes on, so that it adds little to the time of the job. The lines are read
// exactly as a program read back from the store would be: the figures are the same.
class JobEstimate {
public:
    // Starts the thread; it reads the store's lines as Publish makes them available.
    JobEstimate(const EngineState &s, const MachineSettings &machine);
    // Stops the thread, done or not.
    ~JobEstimate();
    JobEstimate(const JobEstimate &) = delete;
    JobEstimate &operator=(const JobEstimate &) = delete;

    // The job has written lines 0 to count - 1 for good (called by the job's thread).
    void Publish(int count);
    // The estimate of the program of count lines, all written, once they are read; nullopt
    // with the line that stops the reader in why.
    std::optional<MachiningEstimate> Finish(int count, std::string &why);

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

// Reads the program file of --program (a regular file, of at most 512 MB) into text. Returns
// empty, or what went wrong ("old.nc: No such file or directory").
std::string ReadProgramFile(const std::string &path, std::string &text);

// Writes a program text read with --program to file again: its lines each ended by CR LF, or
// in GRBL form with grblDialect.
void WriteProgramText(AtomicFile &file, std::string_view text, bool grblDialect);

// Writes the estimate line of a program read back to err, as StoreEstimate::Finish gives it.
void PrintEstimate(const ProgramReadResult &read, const MachineSettings &machine,
                   std::ostream &err);
