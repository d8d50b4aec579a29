#pragma once
// The batch tool's machining time: the machine's settings, a program read back, the estimate
// after every job, and the GRBL form of the program file.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "toolpath/MachineSettings.h"

struct EngineState;

struct ToolpathOptions {
    std::string machineFile;   // --machine: a "$$" file; empty: the Shapeoko 3 defaults
    std::string programFile;   // --program: an existing program in place of a picture
    bool estimateOnly = false; // --estimate-only: no program file is written
    bool grblDialect = false;  // --dialect grbl
};

// Reads the settings of options.machineFile into machine (the defaults when there is none).
// Returns empty, or what went wrong ("my.txt: line 3: not a number: $110=fast").
std::string LoadBatchMachine(const ToolpathOptions &options, MachineSettings &machine);

// Writes the estimate line of the program in the store to err:
// "machining time 1:23:45 (5025.3 s, GRBL planner); length/feed alone 0:58:02 (3482.0 s)", or
// "machining time unknown: " and the line that stops the reader.
void PrintStoreEstimate(const EngineState &s, const MachineSettings &machine, std::ostream &err);

// --program: reads options.programFile, prints what GRBL would refuse in it and its estimate
// to err, and, when output is not empty, writes it to output again (in GRBL form with
// options.grblDialect). Returns the exit status: 0 done; 1 when the file could not be read or
// written, or when the estimate alone was asked for and the program could not be read.
int RunProgramFile(const ToolpathOptions &options, const MachineSettings &machine,
                   const std::string &output, std::ostream &err);
