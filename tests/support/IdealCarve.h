#pragma once
// The carve an exact program is measured against: a cutter that follows the plain drop-cutter
// height along the program's own path, and how far the program's simulated surface lies above
// it.
//
// Along every feed move of the program (X and Y as written) the ideal cutter stands, over each
// tick of the output grid, at the highest drop-cutter height of that tick: never below the
// profile, and above it only where the profile changes within the tick (a tick is a 50th of a
// cell at 200 cells per inch). Both programs are simulated on the same grid with the same cutter.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dropcutter/DropCutter.h"
#include "dropcutter/HeightPyramid.h"
#include "dropcutter/Profile.h"
#include "relief/HeightField.h"
#include "toolpath/Moves.h"

struct IdealCarveInputs {
    const DepthGrid *grid = nullptr;
    Cutter cutter;
    // No cut goes below it where no pixel lies under the cutter, inches.
    double floorZ = -0.2;
    // Ticks of the output grid: 10000 for a program in inches, 25400 in millimetres.
    double ticksPerInch = 10000;
    // The heights along X and Y from the fast profile (held bit for bit to the plain one by the
    // drop-cutter's tests) rather than the plain one: for photographs.
    bool fast = false;
};

// The ideal path along the feed moves of program (its work zero placed on the area), carved with
// a cutter of shape and radius r (inches) over grid, a bounded number of moves at a time.
inline HeightField CarveIdeal(const ProgramMoves &program, const IdealCarveInputs &in,
                              CutterShape shape, double r, const ReliefGrid &grid)
{
    HeightField field;
    field.grid = grid;
    field.z.assign(size_t(grid.Cells()), 0.0f);
    const auto carve = [&](const ProgramMoves &moves) {
        HeightField part;
        SimulateRelief(moves, grid, {shape, r, 0}, part);
        for (size_t c = 0; c < field.z.size(); ++c)
            field.z[c] = std::min(field.z[c], part.z[c]);
    };
    const double tpi = in.ticksPerInch;
    const HeightPyramid pyramid(*in.grid);
    constexpr size_t kMovesAtOnce = 1 << 20;
    const double lift = 1.0;
    ProgramMoves ideal;
    const auto add = [&](double x, double y, double z) {
        Move m;
        m.x = x;
        m.y = y;
        m.z = z;
        ideal.moves.push_back(m);
    };
    const auto ticks = [&](double v) { return std::llround(v * tpi); };
    for (size_t k = 1; k < program.moves.size(); ++k) {
        const Move &a = program.moves[k - 1], &b = program.moves[k];
        if (b.rapid)
            continue;
        // Work coordinates of the written ends, from the ticks of their text.
        const int64_t ax = ticks(a.x), ay = ticks(a.y), bx = ticks(b.x), by = ticks(b.y);
        const int64_t steps = std::max(std::llabs(bx - ax), std::llabs(by - ay));
        if (steps == 0)
            continue;
        const double x0 = double(ax) / tpi - program.workZeroX;
        const double y0 = double(ay) / tpi - program.workZeroY;
        const double x1 = double(bx) / tpi - program.workZeroX;
        const double y1 = double(by) / tpi - program.workZeroY;
        // The point t ticks along the move (t need not be whole).
        const auto at = [&](double t, double from, double to) {
            return from + (to - from) * t / double(steps);
        };
        std::vector<double> highest;
        if (ax == bx || ay == by) {
            const bool alongX = ay == by;
            const int64_t start = alongX ? std::min(ax, bx) : std::min(ay, by);
            const double zero = alongX ? program.workZeroX : program.workZeroY;
            std::vector<double> s(size_t(steps) + 1);
            for (int64_t t = 0; t <= steps; ++t)
                s[size_t(t)] = double(start + t) / tpi - zero;
            highest = IntervalMaxima(pyramid, in.cutter, {alongX, alongX ? y0 : x0}, s, in.fast);
            if (alongX ? bx < ax : by < ay)
                std::reverse(highest.begin(), highest.end());
        } else {
            for (int64_t t = 0; t < steps; ++t) {
                const double t0 = double(t), t1 = double(t + 1);
                highest.push_back(SegmentHeightBounds(*in.grid, in.cutter, at(t0, x0, x1),
                                                      at(t0, y0, y1), at(t1, x0, x1),
                                                      at(t1, y0, y1), 0.0)
                                      .upper);
            }
        }
        // Up and across to the start of the move, from the machine's start point or from the
        // end of the moves before; down to the first height.
        const Move &end = ideal.moves.empty() ? Move() : ideal.moves[ideal.moves.size() - 1];
        if (end.x != x0 || end.y != y0) {
            add(end.x, end.y, lift);
            add(x0, y0, lift);
        }
        const auto z = [&](int64_t t) { return std::max(highest[size_t(t)], in.floorZ); };
        add(x0, y0, z(0));
        // Level over each tick; between two ticks a ramp a 64th of a tick long within the
        // lower one, so that the path never dips below either tick's height, and the move
        // stays one run along its line (which the simulation carves fast).
        const double ramp = 1.0 / 64;
        for (int64_t t = 1; t < steps; ++t) {
            if (z(t) == z(t - 1))
                continue;
            const double from = z(t) > z(t - 1) ? double(t) - ramp : double(t);
            add(at(from, x0, x1), at(from, y0, y1), z(t - 1));
            add(at(from + ramp, x0, x1), at(from + ramp, y0, y1), z(t));
        }
        add(x1, y1, z(steps - 1));
        if (ideal.moves.size() >= kMovesAtOnce) {
            add(x1, y1, lift);
            carve(ideal);
            ideal.moves.clear();
        }
    }
    carve(ideal);
    return field;
}

// How the simulated surface of a program lies against the ideal carve, over every cell.
struct CarveExcess {
    // The most a cell of the program's surface lies above the ideal carve at the same cell.
    double largest = 0;
    // The same less one grid cell's worth of height at each cell: the most the ideal surface
    // changes from the cell to one of its eight neighbours (0 on a flat, the rise over a cell's
    // width on a slope or a wall).
    double largestBeyondACell = 0;
    // The most it lies below the ideal carve (0 when nowhere).
    double deepestBelow = 0;
};

inline CarveExcess MeasureCarveExcess(const HeightField &program, const HeightField &ideal)
{
    CarveExcess e;
    const ReliefGrid &g = program.grid;
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            const double p = program.At(i, j), q = ideal.At(i, j);
            e.largest = std::max(e.largest, p - q);
            e.deepestBelow = std::max(e.deepestBelow, q - p);
            double cell = 0;
            for (int dj = -1; dj <= 1; ++dj)
                for (int di = -1; di <= 1; ++di)
                    if (i + di >= 0 && i + di < g.columns && j + dj >= 0 && j + dj < g.rows)
                        cell = std::max(cell, std::fabs(ideal.At(i + di, j + dj) - q));
            e.largestBeyondACell = std::max(e.largestBeyondACell, p - q - cell);
        }
    }
    return e;
}
