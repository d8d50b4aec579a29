#pragma once
// What a roughing program does to the block, found by simulating it move by move: the checks
// the roughing's tests hold every program to.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "relief/HeightField.h"
#include "roughing/ProtectedSurface.h"
#include "toolpath/ProgramReader.h"

struct RoughingProof {
    HeightField block;
    // The most a cell lies below the relief raised by the stock, or below the block's top where
    // that lies higher (0 or less when none does).
    double belowProtected = -std::numeric_limits<double>::infinity();
    // The most material one feed move removed at one cell, and one rapid.
    double deepestFeedCut = 0;
    double deepestRapidCut = 0;
    int deepestFeedLine = 0; // the program line of the deepest feed cut
    // Feed length in all, and of the feed moves that removed less than 0.0001 in anywhere.
    double feedLength = 0;
    double idleFeedLength = 0;
};

// Reads the program's lines from the store.
inline ProgramMoves ReadStoredProgram(const EngineState &s)
{
    const ProgramReadResult read =
        ReadProgramLines(s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); });
    if (!read.error.empty()) {
        throw std::runtime_error(read.error);
    }
    return read.program;
}

// Simulates the moves of program with a flat cutter of radius r on a block of cellsPerInch,
// and measures it against relief raised by stock.
inline RoughingProof ProveRoughing(const ProgramMoves &program, const DepthGrid &relief,
                                   double stock, double r, int cellsPerInch)
{
    RoughingProof proof;
    proof.block.grid = MakeReliefGrid(relief.SizeX(), relief.SizeY(), r, cellsPerInch);
    const ReliefGrid &grid = proof.block.grid;
    proof.block.z.assign(size_t(grid.Cells()), 0.0f);
    std::vector<double> z(size_t(grid.Cells()), 0.0);
    double x0 = 0;
    double y0 = 0;
    double z0 = 0;
    for (const Move &move : program.moves) {
        const TipSegment s{x0 - program.workZeroX,     y0 - program.workZeroY,
                           z0 - program.workZeroZ,     move.x - program.workZeroX,
                           move.y - program.workZeroY, move.z - program.workZeroZ};
        const int i0 =
            std::max(0, int((std::min(s.x0, s.x1) - r - grid.originX) * grid.cellsPerInch) - 1);
        const int i1 =
            std::min(grid.columns - 1,
                     int((std::max(s.x0, s.x1) + r - grid.originX) * grid.cellsPerInch) + 1);
        const int j0 =
            std::max(0, int((grid.originY - std::max(s.y0, s.y1) - r) * grid.cellsPerInch) - 1);
        const int j1 = std::min(
            grid.rows - 1, int((grid.originY - std::min(s.y0, s.y1) + r) * grid.cellsPerInch) + 1);
        double removed = 0;
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                double &cell = z[size_t(j) * size_t(grid.columns) + size_t(i)];
                const double h = FlatSweepHeight(s, grid.CellX(i), grid.CellY(j), r);
                if (h < cell) {
                    removed = std::max(removed, cell - h);
                    cell = h;
                }
            }
        }
        if (move.rapid) {
            proof.deepestRapidCut = std::max(proof.deepestRapidCut, removed);
        } else {
            if (removed > proof.deepestFeedCut) {
                proof.deepestFeedCut = removed;
                proof.deepestFeedLine = move.line;
            }
            const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0, s.z1 - s.z0);
            proof.feedLength += length;
            if (removed < 0.0001) {
                proof.idleFeedLength += length;
            }
        }
        x0 = move.x;
        y0 = move.y;
        z0 = move.z;
    }
    for (int j = 0; j < grid.rows; ++j) {
        for (int i = 0; i < grid.columns; ++i) {
            const double cell = z[size_t(j) * size_t(grid.columns) + size_t(i)];
            proof.block.z[size_t(j) * size_t(grid.columns) + size_t(i)] = float(cell);
            // The pixels whose closed rectangle holds the cell's centre.
            const double x = grid.CellX(i);
            const double y = grid.CellY(j);
            for (int pj = 0; pj < relief.Height(); ++pj) {
                const Box row = relief.PixelBox(0, pj);
                if (y < row.bottom || y > row.top) {
                    continue;
                }
                for (int pi = 0; pi < relief.Width(); ++pi) {
                    const Box pixel = relief.PixelBox(pi, pj);
                    if (x >= pixel.left && x <= pixel.right) {
                        // Above the block's top nothing is protected: it was never there.
                        proof.belowProtected = std::max(
                            proof.belowProtected, std::min(0.0, relief.Z(pi, pj) + stock) - cell);
                    }
                }
            }
        }
    }
    return proof;
}
