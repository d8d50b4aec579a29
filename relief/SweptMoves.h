#pragma once
// What the two ways of carving the moves into the height field share (HeightField.cpp stamps
// them one by one, RunEnvelope.cpp does the raster's runs at once): the moves as tip segments,
// the cells a move reaches, and the one-by-one stamp both fall back on.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "relief/HeightField.h"

// The flat cutter's edge: a cell centre exactly on the rim of the disc counts as under it. The
// few parts in a billion keep the fast and the plain version agreeing on such cells, whatever
// rounding each takes on the way.
constexpr double kEdge = kFlatRim;
// Cell ranges are found from real positions; this much of a cell is added on both sides so that
// no cell on the border between two pieces is lost to rounding.
constexpr double kCellSlack = 1e-7;

// Index of the first cell whose centre lies at or beyond a (in cells from the buffer's edge),
// and of the last one at or before b, clamped to [lo - 1, hi + 1] so that huge positions stay
// in the int range.
inline int FirstCell(double a, int n)
{
    const double c = std::ceil(a - 0.5 - kCellSlack);
    return static_cast<int>(std::clamp(c, -1.0, double(n)));
}
inline int LastCell(double b, int n)
{
    const double c = std::floor(b - 0.5 + kCellSlack);
    return static_cast<int>(std::clamp(c, -1.0, double(n)));
}

// The moves as tip segments in work coordinates, each from the previous end (the first from
// the machine's start point). Moves from the first with a coordinate that is not finite on are
// left out.
class Segments {
public:
    explicit Segments(const ProgramMoves &program) : program_(program)
    {
        count_ = 0;
        for (const Move &m : program.moves) {
            if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.z)) {
                break;
            }
            ++count_;
        }
    }
    size_t size() const { return count_; }
    TipSegment Tip(size_t k) const
    {
        const ProgramMoves &p = program_;
        const Move &b = p.moves[k];
        TipSegment t;
        if (k == 0) {
            t.x0 = -p.workZeroX;
            t.y0 = -p.workZeroY;
            t.z0 = -p.workZeroZ;
        } else {
            const Move &a = p.moves[k - 1];
            t.x0 = a.x - p.workZeroX;
            t.y0 = a.y - p.workZeroY;
            t.z0 = a.z - p.workZeroZ;
        }
        t.x1 = b.x - p.workZeroX;
        t.y1 = b.y - p.workZeroY;
        t.z1 = b.z - p.workZeroZ;
        return t;
    }
    const Move &operator[](size_t k) const { return program_.moves[k]; }

private:
    const ProgramMoves &program_;
    size_t count_;
};

inline double CutterHeight(CutterShape cutter, const TipSegment &s, double x, double y, double r)
{
    return cutter == CutterShape::Ball ? BallSweepHeight(s, x, y, r) : FlatSweepHeight(s, x, y, r);
}

// The cells of grid that the cutter can reach while it sweeps s: columns i0..i1, rows j0..j1
// (empty when i0 > i1 or j0 > j1).
struct CellBox {
    int i0, i1, j0, j1;
};
inline CellBox ReachOf(const ReliefGrid &g, const TipSegment &s, double r)
{
    const double reach = r + kEdge;
    const double n = g.cellsPerInch;
    CellBox box;
    box.i0 = std::max(0, FirstCell((std::min(s.x0, s.x1) - reach - g.originX) * n, g.columns));
    box.i1 = std::min(g.columns - 1,
                      LastCell((std::max(s.x0, s.x1) + reach - g.originX) * n, g.columns));
    box.j0 = std::max(0, FirstCell((g.originY - std::max(s.y0, s.y1) - reach) * n, g.rows));
    box.j1 = std::min(g.rows - 1, LastCell((g.originY - std::min(s.y0, s.y1) + reach) * n, g.rows));
    return box;
}

// Lowers the cells the move reaches, in rows firstRow..lastRow, to its cutter surface; returns
// the most it lowered a cell by (0 when it removed nothing).
double StampMove(const ReliefGrid &g, LargeVector<float> &z, CutterShape cutter, double r,
                 const TipSegment &s, int firstRow = 0, int lastRow = INT_MAX);

// Applies the moves of segments[from, to) to z, the fast way (RunEnvelope.cpp); false when
// stopped. Adds weight to the control's work done as it goes.
bool ApplyFast(const Segments &segments, size_t from, size_t to, const ReliefGrid &g,
               const SimulationSettings &settings, LargeVector<float> &z,
               SimulationControl *control, int64_t weight);
