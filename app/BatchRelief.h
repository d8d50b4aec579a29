#pragma once
// carvemark-batch's simulated relief: the options, and the run after the job.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Batch.h"
#include "engine/JobValues.h"
#include "relief/ReliefViews.h"
#include "requests/SimulationRequest.h"
#include "toolpath/Moves.h"

class NcProgramStore;
class Picture;

struct BatchReliefOptions {
    std::string relief;     // --relief FILE.png: the shaded view
    std::string heightmap;  // --heightmap FILE.png: the 16-bit height field
    std::string difference; // --difference FILE.png: the difference view
    int cellsPerInch = 0;   // --relief-cells-per-inch N; 0: the default density
    int cutter = -1;        // --sim-cutter: 0 flat, 1 ball; -1: as the offset choice says
    std::string compare;    // --compare PICTURE: what a program read with --program is held to
    LengthUnit unit = LengthUnit::Inch; // of the figures: --units

    // Any of the options asks for the simulation.
    bool Wanted() const
    {
        return !relief.empty() || !heightmap.empty() || !difference.empty() || cellsPerInch > 0 ||
               cutter >= 0 || !compare.empty();
    }
};

// The values of --relief-cells-per-inch (a whole number from 1 to 100000) and --sim-cutter
// (flat or ball). Throw std::invalid_argument with the message for the user.
int ParseReliefCellsPerInch(const std::string &text);
int ParseSimCutter(const std::string &text);

// What a simulation gives the batch tool: the figures as "key: value" lines, for stderr, and
// the files asked for (path and bytes), to be put in place with the run's other files.
struct BatchReliefOutput {
    std::string figures;
    std::vector<std::pair<std::string, std::string>> files;
};

// A roughing program carved before the program on the same block, with the settings it was made
// with; relief: where the block after it goes (--rough-relief), or empty.
struct BatchReliefRoughing {
    SimulationRoughing stage;
    std::string relief;
};

// Throws std::runtime_error when the grid the simulation of job would take is too large, so the
// run is refused before its job rather than after it. pictureWidth: the picture's columns (0
// without one); roughingRadius: the roughing cutter's radius in inches when a roughing comes first.
void CheckBatchReliefGrid(const BatchReliefOptions &options, const JobValues &job, int pictureWidth,
                          std::optional<double> roughingRadius);

// Simulates program as job made it and makes the files asked for. picture: the relief asked
// for, read at full precision (nullptr: the picture of options.compare, or no comparison without
// it). An interruption
// (*interrupt set) stops the simulation within 0.1 s and gives no figures and no files. Throws
// std::runtime_error with the message for the user.
// With roughing, that program is carved first and its figures follow the program's.
BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const ProgramMoves &program,
                                 const JobValues &job, const Picture *picture,
                                 const BatchInterrupt *interrupt = nullptr,
                                 const BatchReliefRoughing *roughing = nullptr);

// The same for a program held in a store (as Make NC left it).
BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const NcProgramStore &store,
                                 int lineCount, const JobValues &job, const Picture *picture,
                                 const BatchInterrupt *interrupt = nullptr);
