#pragma once
// The machining time asked for: the program held in a store, read straight into GRBL's planner on
// the machine's settings (nothing of the size of the program is kept); the one entry point the
// window and the batch tool both call.

#include <optional>
#include <string>

#include "toolpath/MachiningTime.h"

struct EngineState;

struct StoredEstimate {
    // None when the program cannot be read.
    std::optional<MachiningEstimate> estimate;
    // Why it cannot be read, with the line.
    std::string error;
};

// The time of the program in s on machine, its final dwell included.
StoredEstimate EstimateStoredProgram(const EngineState &s, const MachineSettings &machine);

// The time of two programs run one after the other (the roughing, then the finishing program).
MachiningEstimate EstimateOfBoth(const MachiningEstimate &first, const MachiningEstimate &second);
