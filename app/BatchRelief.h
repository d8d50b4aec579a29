#pragma once
// carvemark-batch's simulated relief: the options, and the run after the job.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/PictureRaster.h"
#include "toolpath/Moves.h"

class NcProgramStore;

struct BatchReliefOptions {
    std::string relief;     // --relief FILE.png: the shaded view
    std::string heightmap;  // --heightmap FILE.png: the 16-bit height field
    std::string difference; // --difference FILE.png: the difference view
    int cellsPerInch = 0;   // --relief-cells-per-inch N; 0: the default density
    int cutter = -1;        // --sim-cutter: 0 flat, 1 ball; -1: as the offset choice says
    std::string compare;    // --compare PICTURE: what a program read with --program is held to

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

// The job the program belongs to: area, depth and cutter as a job holds them, and its offset
// choice (0 none, 1 end mill, 2 ball mill).
struct BatchReliefJob {
    float sizeX = 4;
    float sizeY = 2.5f;
    float cutDepth = 0.2f;
    float cutterDiameter = 0.125f;
    int offsetMode = 0;
};

// What a simulation gives the batch tool: the figures as "key: value" lines, for stderr, and
// the files asked for (path and bytes), to be put in place with the run's other files.
struct BatchReliefOutput {
    std::string figures;
    std::vector<std::pair<std::string, std::string>> files;
};

// Simulates program on the grid of job and makes the files asked for. picture: the relief
// asked for (nullptr: the picture of options.compare, or no comparison without it). Throws
// std::runtime_error with the message for the user.
BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const ProgramMoves &program,
                                 const BatchReliefJob &job, const PictureRaster *picture);

// The same for a program held in a store (as Make NC left it).
BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const NcProgramStore &store,
                                 int lineCount, const BatchReliefJob &job,
                                 const PictureRaster *picture);

// With --program: the job of the box texts sizeX, sizeY, depth and cutter (inches) and the
// offset choice. Throws std::runtime_error ("\"4,5\" is not a number.").
BatchReliefJob ReliefJobOfTexts(const std::string &sizeX, const std::string &sizeY,
                                const std::string &depth, const std::string &cutter,
                                int offsetMode);
