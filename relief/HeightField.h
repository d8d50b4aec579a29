#pragma once
// The carved surface: the lowest cutter surface over the centre of every cell of a grid, after
// every move of a program has swept the cutter along its straight segment.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "toolpath/LargeBuffer.h"
#include "toolpath/Moves.h"
#include "words/Cutter.h"

// The cells of the simulation: they cover the area grown by the cutter radius r on every side,
// X from -r to SizeX + r and Y from -r to SizeY + r; row 0 at the top, as in pictures.
struct ReliefGrid {
    int cellsPerInch = 200;
    int columns = 1;
    int rows = 1;
    // X of the left edge of column 0 and Y of the top edge of row 0, inches (work coordinates).
    double originX = 0;
    double originY = 0;

    double CellX(int i) const { return originX + (i + 0.5) / cellsPerInch; }
    double CellY(int j) const { return originY - (j + 0.5) / cellsPerInch; }
    int64_t Cells() const { return int64_t(columns) * rows; }
};

// The most cells a grid may have: what the chosen density gives beyond it is refused (the
// default density is lowered to at most kDefaultMaxCells).
constexpr int64_t kMaxReliefCells = 16'000'000;
constexpr int64_t kDefaultMaxCells = 4'000'000;

// floor((size + 2r) * N + 1/2) columns and rows, at least 1 each. Sizes and the radius are
// inches; a negative or non-finite size or radius counts as 0.
ReliefGrid MakeReliefGrid(double sizeX, double sizeY, double cutterRadius, int cellsPerInch);

// The default density: the largest of the picture's own (pictureWidth / sizeX, rounded; none
// without a picture or a usable size), 200 and kCellsAcrossRadius cells across the cutter's
// radius, lowered to the largest whole number whose grid has at most kDefaultMaxCells cells;
// at least 1.
int DefaultCellsPerInch(int pictureWidth, double sizeX, double sizeY, double cutterRadius);

// Cells across the cutter's radius that the default density asks for, and the fewest below
// which the grid is too coarse to show what the cutter leaves.
constexpr int kCellsAcrossRadius = 8;
constexpr int kFewestCellsAcrossRadius = 4;

// A line saying that grid has fewer than kFewestCellsAcrossRadius cells across cutterRadius
// (inches), ending in a new line; empty when it has enough.
std::string CoarseGridNote(const ReliefGrid &grid, double cutterRadius);

// A rapid move whose cutter passes more than kRapidCutTolerance below the surface cut by the
// moves before it.
struct RapidCut {
    int line = 0;
    // The most material it removes at one cell, inches.
    double depth = 0;
};
constexpr double kRapidCutTolerance = 0.0001;

struct HeightField {
    ReliefGrid grid;
    // Z of the surface at each cell, row by row from row 0, inches (0 = top of the block, which
    // is where the program's work zero puts Z = 0).
    LargeVector<float> z;
    // The rapids that cut, in program order.
    std::vector<RapidCut> rapidCuts;

    float At(int i, int j) const { return z[size_t(j) * size_t(grid.columns) + size_t(i)]; }
};

struct SimulationSettings {
    CutterShape cutter = CutterShape::Flat;
    double cutterRadius = 0.0625;
    // Worker threads; 0 means one per core.
    int threads = 0;
};

// What a caller on another thread may watch and ask of a running simulation.
struct SimulationControl {
    std::atomic<bool> stop{false};
    // Work done of work total, in the simulation's own units: done / total is how far it has
    // come once total is above 0. Each step adds its whole work to total before it adds any to
    // done, so that steps run one after another can share one control.
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> total{0};

    // How far it has come, 0 to 1.
    double Fraction() const
    {
        // Done first: a step adds to total before it adds to done, so a total read after done
        // holds the work of every step done has come from. Read the other way round, a total
        // from before a step began could meet its done, and the fraction go back later.
        const int64_t already = done.load();
        const int64_t all = total.load();
        return all > 0 ? std::min(1.0, double(already) / double(all)) : 0.0;
    }
};

// Whether the caller asked the simulation to stop (never without a control). Loops that may take
// longer than a few milliseconds ask at every step, so that a stop takes effect well within 0.1 s.
inline bool StopAsked(const SimulationControl *control)
{
    return control && control->stop.load(std::memory_order_relaxed);
}

// Simulates program over grid: every move, rapid or feed, sweeps the cutter from the previous
// move's end (the first from the machine's start point) to its own, X Y Z taken relative to the
// program's work zero. Adds its work to control's total and done (3 a move). Returns false (and a
// partial field) when control->stop was set.
bool SimulateRelief(const ProgramMoves &program, const ReliefGrid &grid,
                    const SimulationSettings &settings, HeightField &result,
                    SimulationControl *control = nullptr);

// The plain version of SimulateRelief: every cell of the bounding box of every move, in program
// order, on one thread. Slow; held beside the fast one to check it.
HeightField SimulateReliefReference(const ProgramMoves &program, const ReliefGrid &grid,
                                    CutterShape cutter, double cutterRadius);

// One straight move of the cutter tip, work coordinates, inches.
struct TipSegment {
    double x0, y0, z0, x1, y1, z1;
};

// Z of the lowest cutter surface over (x, y) while the tip moves along s; +infinity where the
// cutter never comes over (x, y). The flat cutter is a disc of radius r at the tip height (a
// point kFlatRim outside its rim counts as under it), the ball a sphere of radius r whose lowest
// point is the tip.
constexpr double kFlatRim = 1e-9;
double FlatSweepHeight(const TipSegment &s, double x, double y, double r);
double BallSweepHeight(const TipSegment &s, double x, double y, double r);
