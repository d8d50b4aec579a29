#pragma once
// The machining time of a program held in a store, its lines read straight into the planner:
// nothing of the size of the program is kept.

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
