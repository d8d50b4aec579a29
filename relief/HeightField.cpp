#include "relief/HeightField.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "words/ParallelFor.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// The flat cutter's edge: a cell centre exactly on the rim of the disc counts as under it. The
// few parts in a billion keep the fast and the plain version agreeing on such cells, whatever
// rounding each takes on the way.
constexpr double kEdge = kFlatRim;
// Cell ranges are found from real positions; this much of a cell is added on both sides so that
// no cell on the border between two pieces is lost to rounding.
constexpr double kCellSlack = 1e-7;

double SafeLength(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

// Index of the first cell whose centre lies at or beyond a (in cells from the buffer's edge),
// and of the last one at or before b, clamped to [lo - 1, hi + 1] so that huge positions stay
// in the int range.
int FirstCell(double a, int n)
{
    const double c = std::ceil(a - 0.5 - kCellSlack);
    return static_cast<int>(std::clamp(c, -1.0, double(n)));
}
int LastCell(double b, int n)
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

double CutterHeight(CutterShape cutter, const TipSegment &s, double x, double y, double r)
{
    return cutter == CutterShape::Ball ? BallSweepHeight(s, x, y, r) : FlatSweepHeight(s, x, y, r);
}

// The cells of grid that the cutter can reach while it sweeps s: columns i0..i1, rows j0..j1
// (empty when i0 > i1 or j0 > j1).
struct CellBox {
    int i0, i1, j0, j1;
};
CellBox ReachOf(const ReliefGrid &g, const TipSegment &s, double r)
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

// The columns of row j that the cutter can reach while it sweeps s: those within r of the part
// of the move that passes within r of the row, so that a long diagonal move costs its own
// footprint and not its bounding box.
void ColumnsInRow(const ReliefGrid &g, const TipSegment &s, double r, int j, int &i0, int &i1)
{
    const double reach = r + kEdge;
    const double y = g.CellY(j);
    double xLo = std::min(s.x0, s.x1);
    double xHi = std::max(s.x0, s.x1);
    const double dy = s.y1 - s.y0;
    if (dy != 0) {
        const double ta = std::clamp((y - reach - s.y0) / dy, 0.0, 1.0);
        const double tb = std::clamp((y + reach - s.y0) / dy, 0.0, 1.0);
        const double xa = s.x0 + (s.x1 - s.x0) * ta;
        const double xb = s.x0 + (s.x1 - s.x0) * tb;
        xLo = std::max(xLo, std::min(xa, xb));
        xHi = std::min(xHi, std::max(xa, xb));
    }
    const double n = g.cellsPerInch;
    i0 = std::max(i0, FirstCell((xLo - reach - g.originX) * n, g.columns));
    i1 = std::min(i1, LastCell((xHi + reach - g.originX) * n, g.columns));
}

// Lowers the cells the move reaches, in rows firstRow..lastRow, to its cutter surface; returns
// the most it lowered a cell by (0 when it removed nothing).
double StampMove(const ReliefGrid &g, LargeVector<float> &z, CutterShape cutter, double r,
                 const TipSegment &s, int firstRow = 0, int lastRow = INT_MAX)
{
    const CellBox box = ReachOf(g, s, r);
    double removed = 0;
    for (int j = std::max(box.j0, firstRow); j <= std::min(box.j1, lastRow); ++j) {
        const double y = g.CellY(j);
        float *row = z.data() + size_t(j) * size_t(g.columns);
        int i0 = box.i0;
        int i1 = box.i1;
        ColumnsInRow(g, s, r, j, i0, i1);
        for (int i = i0; i <= i1; ++i) {
            const double h = CutterHeight(cutter, s, g.CellX(i), y, r);
            if (h < row[i]) {
                removed = std::max(removed, row[i] - h);
                row[i] = static_cast<float>(h);
            }
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------------------------
// The fast version. A raster program is made of runs of moves along X at one Y (and along Y at
// one X). In a row of cells the cutter moving along such a run has one cross-section all along:
// a disc becomes a segment of half-width rho, a sphere a circle of radius rho. The run becomes a
// 2-D polyline in (along, Z) swept by that segment or circle, whose lower envelope is cheap:
// - the segment: the lowest Z of the polyline within rho of the cell, that is the polyline at
//   the two ends of the window or a vertex inside it (a sliding-window minimum);
// - the circle: each move's line shifted by rho along its downward normal, and at each vertex
//   the arc between the normals of the moves on either side (empty where the path bends down).
// Runs along Y are done the same way, one column of cells at a time, on a copy of a band of
// columns laid out column by column. Every other move is stamped cell by cell with the exact
// swept-volume formulas.

// A run of moves along one axis: moves first..last of the program, each starting where the one
// before ended, all in one direction (moves that repeat their start point may lie between).
struct Run {
    double cross = 0; // Y of a run along X, X of a run along Y
    int first = 0;
    int last = 0;
    int axis = 0; // 0 along X, 1 along Y
    bool backward = false;
};

// The vertices of one run, laid out by the thread that does it, in increasing order along the
// axis: position along the line of cells in cells (cell i's centre at i), tip Z in inches; per
// vertex but the last, the move to the next vertex: its unit direction in (along, Z), inches,
// and its slope in inches of Z per cell.
struct RunVertices {
    std::vector<double> s, z, ux, uz, slope;
    int count = 0;

    // Lays out the vertices of run over the cells of g, replacing those of the run before.
    void Lay(const Segments &segments, const Run &run, const ReliefGrid &g)
    {
        const double n = g.cellsPerInch;
        auto along = [&](double x, double y) {
            return run.axis == 0 ? x - g.originX : g.originY - y;
        };
        std::vector<double> *arrays[] = {&s, &z, &ux, &uz, &slope};
        const size_t most = size_t(run.last - run.first) + 2;
        for (auto *v : arrays) {
            v->resize(most);
        }
        // First inches along the axis (kept in ux) and Z; then cells and the moves' directions.
        const TipSegment t0 = segments.Tip(size_t(run.first));
        ux[0] = along(t0.x0, t0.y0);
        z[0] = t0.z0;
        count = 1;
        for (int k = run.first; k <= run.last; ++k) {
            const TipSegment t = segments.Tip(size_t(k));
            if (t.x0 == t.x1 && t.y0 == t.y1 && t.z0 == t.z1) {
                continue;
            }
            ux[size_t(count)] = along(t.x1, t.y1);
            z[size_t(count)] = t.z1;
            ++count;
        }
        if (run.backward) {
            std::reverse(ux.begin(), ux.begin() + count);
            std::reverse(z.begin(), z.begin() + count);
        }
        for (int k = 0; k < count; ++k) {
            s[size_t(k)] = ux[size_t(k)] * n - 0.5;
        }
        for (int k = 0; k + 1 < count; ++k) {
            const double ds = ux[size_t(k) + 1] - ux[size_t(k)];
            const double dz = z[size_t(k) + 1] - z[size_t(k)];
            const double length = std::sqrt(ds * ds + dz * dz);
            ux[size_t(k)] = ds / length;
            uz[size_t(k)] = dz / length;
            slope[size_t(k)] = dz / (ds * n);
        }
        ux[size_t(count) - 1] = 1;
        uz[size_t(count) - 1] = 0;
        slope[size_t(count) - 1] = 0;
    }
};

// The cells i0..i1 (0..n-1) whose centres lie in [a, b], positions in cells; a few millionths
// of a cell more on both sides, so that no cell on the border of two pieces is lost to
// rounding. Positions far outside the buffer are clamped first, so they stay in the int range.
struct CellRange {
    int i0, i1;
};
inline CellRange CellsIn(double a, double b, int n)
{
    constexpr double kSlack = 1e-6;
    const double lo = std::min(std::max(a - kSlack, -2.0), n + 2.0);
    const double hi = std::min(std::max(b + kSlack, -2.0), n + 2.0);
    // Shifted to positive values, truncation is floor.
    return {std::max(0, int(lo + 4.0) - 3), std::min(n - 1, int(hi + 4.0) - 4)};
}

// Lowers cells i0..i1 of row to base + (x - a) * slope, x the cell's position clamped to
// [a, b] (in cells).
inline void LowerToLine(float *row, CellRange c, double a, double b, double base, double slope)
{
    for (int i = c.i0; i <= c.i1; ++i) {
        const double x = std::min(b, std::max(a, double(i)));
        row[i] = std::min(row[i], static_cast<float>(base + (x - a) * slope));
    }
}

// A line of cells (a row, or a column laid out in one piece) that a run reaches, and the
// cutter's cross-section over it: the half-width of the flat cutter's segment, or the radius of
// the ball's circle, in inches and in cells.
struct RunLine {
    float *cells;
    double rho;
    double rhoCells;
    double rho2; // rho * rho
};

// Lowers each line (n cells) to the lower envelope of the run swept by a flat cross-section.
// That is the lowest Z of the run within rho of the cell: at a vertex in the window that is a
// low point of the run, or at an end of the window where the run falls toward the window's
// inside (a rising move shifted right by rho, a falling one shifted left). The vertices are the
// outer loop: which pieces a vertex and its move give depends on them alone, so each choice is
// made once for all the lines.
void FlatRunLines(const RunVertices &rs, const RunLine *lines, int count, int n)
{
    const double *s = rs.s.data();
    const double *z = rs.z.data();
    const int last = rs.count - 1;
    for (int k = 0; k <= last; ++k) {
        const bool lowBefore = k == 0 || z[k] <= z[k - 1];
        const bool lowAfter = k == last || z[k] <= z[k + 1];
        if (lowBefore && lowAfter) {
            const float zk = static_cast<float>(z[k]);
            for (const RunLine *l = lines; l != lines + count; ++l) {
                const CellRange c = CellsIn(s[k] - l->rhoCells, s[k] + l->rhoCells, n);
                float *row = l->cells;
                for (int i = c.i0; i <= c.i1; ++i) {
                    row[i] = std::min(row[i], zk);
                }
            }
        }
        if (k == last) {
            break;
        }
        const double slope = rs.slope[size_t(k)];
        if (slope >= 0) {
            for (const RunLine *l = lines; l != lines + count; ++l) {
                const double a = s[k] + l->rhoCells;
                const double b = s[k + 1] + l->rhoCells;
                LowerToLine(l->cells, CellsIn(a, b, n), a, b, z[k], slope);
            }
        }
        if (slope <= 0) {
            for (const RunLine *l = lines; l != lines + count; ++l) {
                const double a = s[k] - l->rhoCells;
                const double b = s[k + 1] - l->rhoCells;
                LowerToLine(l->cells, CellsIn(a, b, n), a, b, z[k], slope);
            }
        }
    }
}

// Lowers each line to the lower envelope of the run swept by a ball whose cross-section there
// is a circle of radius rho, centred r above the tip; vertices outer, as above.
void BallRunLines(const RunVertices &rs, double r, double cellsPerInch, const RunLine *lines,
                  int count, int n)
{
    const double *s = rs.s.data();
    const double *z = rs.z.data();
    const double h2 = 1.0 / (cellsPerInch * cellsPerInch);
    const int last = rs.count - 1;
    for (int k = 0; k <= last; ++k) {
        const double centre = z[k] + r;
        // The arc between the downward normals of the moves before and after the vertex.
        const double uzBefore = k == 0 ? -1.0 : rs.uz[size_t(k - 1)];
        const double uzAfter = k == last ? 1.0 : rs.uz[size_t(k)];
        if (uzAfter > uzBefore) {
            for (const RunLine *l = lines; l != lines + count; ++l) {
                const CellRange c =
                    CellsIn(s[k] + l->rhoCells * uzBefore, s[k] + l->rhoCells * uzAfter, n);
                float *row = l->cells;
                for (int i = c.i0; i <= c.i1; ++i) {
                    const double dx = i - s[k];
                    const double zc = centre - std::sqrt(std::max(0.0, l->rho2 - dx * dx * h2));
                    row[i] = std::min(row[i], static_cast<float>(zc));
                }
            }
        }
        if (k == last) {
            break;
        }
        // The move's line shifted by rho along its downward normal (uz, -ux).
        const double uz = rs.uz[size_t(k)];
        const double ux = rs.ux[size_t(k)];
        const double slope = rs.slope[size_t(k)];
        for (const RunLine *l = lines; l != lines + count; ++l) {
            const double a = s[k] + l->rhoCells * uz;
            const double b = s[k + 1] + l->rhoCells * uz;
            LowerToLine(l->cells, CellsIn(a, b, n), a, b, centre - l->rho * ux, slope);
        }
    }
}

// The lines first..last that the cutter reaches when the run's axis lies at cross, their cells
// at line(index) and their positions across at position(index); and then the run's envelope
// on them.
template <typename LineAt, typename PositionAt>
void DoRun(const RunVertices &vertices, double cross, int first, int last, bool ball, double r,
           double reach, double cellsPerInch, int n, LineAt line, PositionAt position)
{
    thread_local std::vector<RunLine> lines;
    lines.clear();
    for (int j = first; j <= last; ++j) {
        const double e = position(j) - cross;
        const double rho2 = reach * reach - e * e;
        if (rho2 < 0) {
            continue;
        }
        const double rho = std::sqrt(rho2);
        lines.push_back({line(j), rho, rho * cellsPerInch, rho * rho});
    }
    if (ball) {
        BallRunLines(vertices, r, cellsPerInch, lines.data(), int(lines.size()), n);
    } else {
        FlatRunLines(vertices, lines.data(), int(lines.size()), n);
    }
}

// Per band of lines (rows or columns), the items that reach it: a list per band.
struct BandLists {
    std::vector<int> start; // band b's items are items[start[b] .. start[b + 1])
    std::vector<int> items;
};
template <typename Reach> BandLists ListByBand(int count, int bandLines, int bands, Reach reach)
{
    BandLists lists;
    lists.start.assign(size_t(bands) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> fill;
        if (pass == 1) {
            for (int b = 0; b < bands; ++b) {
                lists.start[size_t(b) + 1] += lists.start[size_t(b)];
            }
            lists.items.resize(size_t(lists.start[size_t(bands)]));
            fill.assign(lists.start.begin(), lists.start.end() - 1);
        }
        for (int k = 0; k < count; ++k) {
            int lo = 0;
            int hi = -1;
            reach(k, lo, hi);
            if (lo > hi) {
                continue;
            }
            for (int b = lo / bandLines; b <= hi / bandLines; ++b) {
                if (pass == 0) {
                    ++lists.start[size_t(b) + 1];
                } else {
                    lists.items[size_t(fill[size_t(b)]++)] = k;
                }
            }
        }
    }
    return lists;
}

// Runs work(band) for bands 0..bands-1 on up to threads threads, adding each band's share of
// weight to control's done; false when stopped. An exception of a band (out of memory) stops the
// others and is thrown again here.
template <typename Work>
bool ForEachBand(int bands, int threads, SimulationControl *control, int64_t weight, Work work)
{
    std::atomic<int64_t> doneBands{0};
    const bool whole = ParallelFor(
        0, size_t(bands), std::min(threads, bands), [control] { return StopAsked(control); },
        [&](size_t b) {
            work(int(b));
            if (control) {
                const int64_t d = doneBands.fetch_add(1) + 1;
                const int64_t before = weight * (d - 1) / bands;
                control->done.fetch_add(weight * d / bands - before);
            }
        });
    return whole && !StopAsked(control);
}

// Applies the moves of segments[from, to) to z, the fast way.
bool ApplyFast(const Segments &segments, size_t from, size_t to, const ReliefGrid &g,
               const SimulationSettings &settings, LargeVector<float> &z,
               SimulationControl *control, int64_t weight)
{
    const double r = settings.cutterRadius;
    const bool ball = settings.cutter == CutterShape::Ball;
    // Where the flat disc's rim counts as under the cutter; the ball's surface meets its rim
    // at the height of its centre, so it needs no allowance.
    const double reach = ball ? r : r + kEdge;
    const double n = g.cellsPerInch;

    // The runs, and the moves that are not part of one.
    std::vector<Run> alongX;
    std::vector<Run> alongY;
    std::vector<int> others;
    {
        Run run;
        bool open = false;
        double endS = 0;
        double endZ = 0;
        auto close = [&] {
            if (open) {
                (run.axis == 0 ? alongX : alongY).push_back(run);
            }
            open = false;
        };
        for (size_t k = from; k < to; ++k) {
            const TipSegment t = segments.Tip(k);
            if (std::min(t.z0, t.z1) >= 0) {
                close(); // above the block
                continue;
            }
            if (t.x0 == t.x1 && t.y0 == t.y1 && t.z0 == t.z1 && k > 0) {
                continue; // a repeated point: the move before ended there
            }
            int a = -1;
            double s0 = 0;
            double s1 = 0;
            double c = 0;
            if (t.y0 == t.y1 && t.x0 != t.x1) {
                a = 0;
                s0 = t.x0 - g.originX;
                s1 = t.x1 - g.originX;
                c = t.y0;
            } else if (t.x0 == t.x1 && t.y0 != t.y1) {
                a = 1;
                s0 = g.originY - t.y0;
                s1 = g.originY - t.y1;
                c = t.x0;
            }
            if (a < 0) {
                close();
                others.push_back(int(k));
                continue;
            }
            const bool backward = s1 < s0;
            if (!open || run.axis != a || run.cross != c || run.backward != backward ||
                endS != s0 || endZ != t.z0) {
                close();
                run.axis = a;
                run.cross = c;
                run.backward = backward;
                run.first = int(k);
                open = true;
            }
            run.last = int(k);
            endS = s1;
            endZ = t.z1;
        }
        close();
    }

    const int threads = ThreadCount(settings.threads);
    auto bandLinesFor = [&](int lines) { return std::max(4, lines / std::max(1, threads * 16)); };

    // Rows: runs along X and the other moves.
    const int rowBand = bandLinesFor(g.rows);
    const int rowBands = (g.rows + rowBand - 1) / rowBand;
    const BandLists xLists =
        ListByBand(int(alongX.size()), rowBand, rowBands, [&](int k, int &lo, int &hi) {
            const double y = alongX[size_t(k)].cross;
            lo = std::max(0, FirstCell((g.originY - y - reach) * n, g.rows));
            hi = std::min(g.rows - 1, LastCell((g.originY - y + reach) * n, g.rows));
        });
    const BandLists otherLists =
        ListByBand(int(others.size()), rowBand, rowBands, [&](int k, int &lo, int &hi) {
            const CellBox box = ReachOf(g, segments.Tip(size_t(others[size_t(k)])), r);
            lo = box.i0 <= box.i1 ? box.j0 : 0;
            hi = box.i0 <= box.i1 ? box.j1 : -1;
        });
    const int64_t third = weight / 2;
    bool ok = ForEachBand(rowBands, threads, control, third, [&](int b) {
        const int j0 = b * rowBand;
        const int j1 = std::min(g.rows, j0 + rowBand) - 1;
        thread_local RunVertices vertices;
        for (int q = xLists.start[size_t(b)]; q < xLists.start[size_t(b) + 1]; ++q) {
            if (StopAsked(control)) {
                return;
            }
            const Run &run = alongX[size_t(xLists.items[size_t(q)])];
            vertices.Lay(segments, run, g);
            DoRun(
                vertices, run.cross, j0, j1, ball, r, reach, n, g.columns,
                [&](int j) { return z.data() + size_t(j) * size_t(g.columns); },
                [&](int j) { return g.CellY(j); });
        }
        for (int q = otherLists.start[size_t(b)]; q < otherLists.start[size_t(b) + 1]; ++q) {
            if (StopAsked(control)) {
                return;
            }
            const TipSegment t = segments.Tip(size_t(others[size_t(otherLists.items[size_t(q)])]));
            StampMove(g, z, settings.cutter, r, t, j0, j1);
        }
    });
    if (!ok) {
        return false;
    }
    if (alongY.empty()) {
        if (control) {
            control->done.fetch_add(weight - third);
        }
        return true;
    }

    // Columns: runs along Y, done on a copy of a band of columns laid out column by column, so
    // that a column is one piece of memory as a row is.
    const int colBand = bandLinesFor(g.columns);
    const int colBands = (g.columns + colBand - 1) / colBand;
    const BandLists yLists =
        ListByBand(int(alongY.size()), colBand, colBands, [&](int k, int &lo, int &hi) {
            const double x = alongY[size_t(k)].cross;
            lo = std::max(0, FirstCell((x - reach - g.originX) * n, g.columns));
            hi = std::min(g.columns - 1, LastCell((x + reach - g.originX) * n, g.columns));
        });
    ok = ForEachBand(colBands, threads, control, weight - third, [&](int b) {
        const int qa = yLists.start[size_t(b)];
        const int qb = yLists.start[size_t(b) + 1];
        if (qa == qb) {
            return;
        }
        const int i0 = b * colBand;
        const int i1 = std::min(g.columns, i0 + colBand) - 1;
        const int width = i1 - i0 + 1;
        const size_t rows = size_t(g.rows);
        // The band's columns, each laid out in one piece while its runs are done, and put back
        // into the rows at the end.
        thread_local std::vector<float> band;
        thread_local RunVertices vertices;
        band.resize(size_t(width) * rows);
        for (size_t j = 0; j < rows; ++j) {
            const float *row = z.data() + j * size_t(g.columns) + size_t(i0);
            for (int c = 0; c < width; ++c) {
                band[size_t(c) * rows + j] = row[c];
            }
        }
        for (int q = qa; q < qb && !StopAsked(control); ++q) {
            const Run &run = alongY[size_t(yLists.items[size_t(q)])];
            vertices.Lay(segments, run, g);
            DoRun(
                vertices, run.cross, i0, i1, ball, r, reach, n, g.rows,
                [&](int i) { return band.data() + size_t(i - i0) * rows; },
                [&](int i) { return g.CellX(i); });
        }
        for (size_t j = 0; j < rows; ++j) {
            float *row = z.data() + j * size_t(g.columns) + size_t(i0);
            for (int c = 0; c < width; ++c) {
                row[c] = band[size_t(c) * rows + j];
            }
        }
    });
    if (!ok) {
        return false;
    }
    return ok;
}

// Moves fewer than this between two rapids that must be checked are stamped one by one.
constexpr size_t kSmallRange = 2048;

} // namespace

ReliefGrid MakeReliefGrid(double sizeX, double sizeY, double cutterRadius, int cellsPerInch)
{
    ReliefGrid g;
    const double r = SafeLength(cutterRadius);
    const double w = SafeLength(sizeX) + 2 * r;
    const double h = SafeLength(sizeY) + 2 * r;
    g.cellsPerInch = std::max(1, cellsPerInch);
    auto count = [&](double length) {
        const double c = std::floor(length * g.cellsPerInch + 0.5);
        return static_cast<int>(std::clamp(c, 1.0, 2e9));
    };
    g.columns = count(w);
    g.rows = count(h);
    g.originX = -r;
    g.originY = SafeLength(sizeY) + r;
    return g;
}

int DefaultCellsPerInch(int pictureWidth, double sizeX, double sizeY, double cutterRadius)
{
    int n = 200;
    if (pictureWidth > 0 && std::isfinite(sizeX) && sizeX > 0) {
        n = std::max(
            n, static_cast<int>(std::clamp(std::floor(pictureWidth / sizeX + 0.5), 1.0, 1e6)));
    }
    // Fine enough to show what the cutter leaves between two passes.
    if (std::isfinite(cutterRadius) && cutterRadius > 0) {
        n = std::max(n, static_cast<int>(
                            std::clamp(std::ceil(kCellsAcrossRadius / cutterRadius), 1.0, 1e6)));
    }
    // The cell count falls as n falls: halve down to a fitting density, then step back up.
    int lo = 1;
    int hi = n;
    if (MakeReliefGrid(sizeX, sizeY, cutterRadius, hi).Cells() <= kDefaultMaxCells) {
        return hi;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (MakeReliefGrid(sizeX, sizeY, cutterRadius, mid).Cells() <= kDefaultMaxCells) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

double FlatSweepHeight(const TipSegment &s, double x, double y, double r)
{
    const double reach = r + kEdge;
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    const double wx = x - s.x0;
    const double wy = y - s.y0;
    const double hh = dx * dx + dy * dy;
    if (hh < 1e-24) {
        return wx * wx + wy * wy <= reach * reach ? std::min(s.z0, s.z1) : kInf;
    }
    // The disc covers (x, y) while the tip's distance from it is at most the radius: an
    // interval of the move's parameter t; Z is linear in t, so its lowest is at an end.
    const double along = wx * dx + wy * dy;
    const double across = wx * dy - wy * dx;
    const double disc = hh * reach * reach - across * across;
    if (disc < 0) {
        return kInf;
    }
    const double root = std::sqrt(disc);
    const double t0 = std::max(0.0, (along - root) / hh);
    const double t1 = std::min(1.0, (along + root) / hh);
    if (t0 > t1) {
        return kInf;
    }
    const double dz = s.z1 - s.z0;
    return std::min(s.z0 + t0 * dz, s.z0 + t1 * dz);
}

double BallSweepHeight(const TipSegment &s, double x, double y, double r)
{
    // The ball's centre runs r above the tip; the swept solid is a capsule: the spheres at both
    // ends and the cylinder between them.
    double best = kInf;
    const double r2 = r * r;
    const double wx = x - s.x0;
    const double wy = y - s.y0;
    const double d0 = wx * wx + wy * wy;
    if (d0 <= r2) {
        best = s.z0 + r - std::sqrt(r2 - d0);
    }
    const double vx = x - s.x1;
    const double vy = y - s.y1;
    const double d1 = vx * vx + vy * vy;
    if (d1 <= r2) {
        best = std::min(best, s.z1 + r - std::sqrt(r2 - d1));
    }
    const double dx = s.x1 - s.x0;
    const double dy = s.y1 - s.y0;
    const double hh = dx * dx + dy * dy;
    if (hh < 1e-24) {
        return best;
    }
    const double hl = std::sqrt(hh);
    const double dz = s.z1 - s.z0;
    const double length = std::sqrt(hh + dz * dz);
    const double along = (wx * dx + wy * dy) / hl;
    const double across = (wx * dy - wy * dx) / hl;
    if (across * across > r2) {
        return best;
    }
    // Lowest point of the infinite cylinder over (x, y), relative to the first centre, and its
    // place along the axis; it belongs to the capsule when that place lies on the segment.
    const double zeta = (dz * along - length * std::sqrt(r2 - across * across)) / hl;
    const double tau = (along * hl + zeta * dz) / length;
    if (tau >= 0 && tau <= length) {
        best = std::min(best, s.z0 + r + zeta);
    }
    return best;
}

bool SimulateRelief(const ProgramMoves &program, const ReliefGrid &grid,
                    const SimulationSettings &settings, HeightField &result,
                    SimulationControl *control)
{
    result.grid = grid;
    result.rapidCuts.clear();
    result.z.assign(size_t(grid.Cells()), 0.0f);
    const Segments segments(program);
    const double r = SafeLength(settings.cutterRadius);
    SimulationSettings s = settings;
    s.cutterRadius = r;
    if (control) {
        control->total.fetch_add(int64_t(segments.size()) * 3);
    }
    // A rapid that goes below the top may cut: the surface the moves before it left is
    // finished first, so that it can be compared.
    auto apply = [&](size_t from, size_t to) {
        if (to <= from) {
            return true;
        }
        const int64_t weight = int64_t(to - from) * 3;
        if (to - from >= kSmallRange) {
            return ApplyFast(segments, from, to, grid, s, result.z, control, weight);
        }
        for (size_t k = from; k < to; ++k) {
            if (StopAsked(control)) {
                return false;
            }
            const TipSegment t = segments.Tip(k);
            if (std::min(t.z0, t.z1) < 0) {
                StampMove(grid, result.z, s.cutter, r, t);
            }
        }
        if (control) {
            control->done.fetch_add(weight);
        }
        return true;
    };
    size_t from = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        if (!segments[k].rapid) {
            continue;
        }
        const TipSegment t = segments.Tip(k);
        if (std::min(t.z0, t.z1) >= -kRapidCutTolerance) {
            continue;
        }
        if (!apply(from, k)) {
            return false;
        }
        const double removed = StampMove(grid, result.z, s.cutter, r, t);
        if (removed > kRapidCutTolerance) {
            result.rapidCuts.push_back({segments[k].line, removed});
        }
        if (control) {
            control->done.fetch_add(3);
        }
        from = k + 1;
    }
    return apply(from, segments.size());
}

HeightField SimulateReliefReference(const ProgramMoves &program, const ReliefGrid &grid,
                                    CutterShape cutter, double cutterRadius)
{
    HeightField result;
    result.grid = grid;
    result.z.assign(size_t(grid.Cells()), 0.0f);
    const double r = SafeLength(cutterRadius);
    const Segments segments(program);
    for (size_t k = 0; k < segments.size(); ++k) {
        const double removed = StampMove(grid, result.z, cutter, r, segments.Tip(k));
        if (segments[k].rapid && removed > kRapidCutTolerance) {
            result.rapidCuts.push_back({segments[k].line, removed});
        }
    }
    return result;
}

std::string CoarseGridNote(const ReliefGrid &grid, double cutterRadius)
{
    const double across = cutterRadius * grid.cellsPerInch;
    if (!(cutterRadius > 0) || across >= kFewestCellsAcrossRadius) {
        return std::string();
    }
    // In tenths, written out by hand: the figures use the full stop in every locale.
    const long tenths = std::lround(across * 10);
    const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    return "The grid is coarse for this cutter: " + text + " cells across its radius, fewer than " +
           std::to_string(kFewestCellsAcrossRadius) +
           "; the figures show less than the cutter leaves.\n";
}
