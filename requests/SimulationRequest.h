#pragma once
// The simulation asked for: the relief's request built once from the job the program was made
// for, the caller's choices and the roughing to carve first, for the one entry point
// SimulateJobRelief that the window and the batch tool both run.

#include <optional>
#include <string>

#include "relief/Relief.h"
#include "requests/FinishingRequest.h"
#include "roughing/MakeRoughing.h"

// A roughing program carved before the program on the same block: its moves (X and Y from the
// area's lower-left corner) and the settings it was made with (its flat cutter, the stock it
// leaves).
struct SimulationRoughing {
    const ProgramMoves *program = nullptr;
    RoughingSettings settings;
};

// What the caller chose: the cutter's shape (none: the one the job's offset choice carves with),
// the cells per inch (0: the default density), the exaggeration of the shaded view.
struct SimulationChoices {
    std::optional<CutterShape> cutter;
    int cellsPerInch = 0;
    double exaggeration = 1;
};

// The relief's request for a program made by job, held to picture (nullptr: the surface alone),
// after roughing when it has a program (nullptr: none).
ReliefRequest BuildSimulationRequest(const JobValues &job, const SimulationChoices &choices,
                                     const DepthLevels *picture,
                                     const SimulationRoughing *roughing = nullptr);

// The job values a program read from a file is simulated for: the sizes of the finishing
// request's texts and its offset choice, or why a job would refuse them (as Make NC states it).
struct SimulationJobBuild {
    std::optional<JobValues> job;
    std::string refusal;
};
SimulationJobBuild BuildSimulationJob(const FinishingRequest &finishing);
