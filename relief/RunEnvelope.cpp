// The fast way of carving a raster program into the height field, a run of moves at a time.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "relief/SweptMoves.h"
#include "words/ParallelFor.h"

namespace {

// A raster program is made of runs of moves along X at one Y (and along Y at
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

// The moves of segments[from, to) below the top: the runs along X, along Y, and the moves that
// are not part of one.
struct RasterRuns {
    std::vector<Run> alongX;
    std::vector<Run> alongY;
    std::vector<int> others;
};

RasterRuns FindRuns(const Segments &segments, size_t from, size_t to, const ReliefGrid &g)
{
    RasterRuns runs;
    Run run;
    bool open = false;
    double endS = 0;
    double endZ = 0;
    auto close = [&] {
        if (open) {
            (run.axis == 0 ? runs.alongX : runs.alongY).push_back(run);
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
            runs.others.push_back(int(k));
            continue;
        }
        const bool backward = s1 < s0;
        if (!open || run.axis != a || run.cross != c || run.backward != backward || endS != s0 ||
            endZ != t.z0) {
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
    return runs;
}

// What the cutter reaches as it crosses the line its pass lies on, and how many lines a thread
// takes at once.
struct RunReach {
    double r = 0;
    bool ball = false;
    // Where the flat disc's rim counts as under the cutter; the ball's surface meets its rim
    // at the height of its centre, so it needs no allowance.
    double reach = 0;
    int threads = 1;

    explicit RunReach(const SimulationSettings &settings)
        : r(settings.cutterRadius), ball(settings.cutter == CutterShape::Ball),
          reach(ball ? r : r + kEdge), threads(ThreadCount(settings.threads))
    {
    }
    int BandLines(int lines) const { return std::max(4, lines / std::max(1, threads * 16)); }
};

// The rows: runs along X and the other moves; false when stopped.
bool ApplyRows(const Segments &segments, const RasterRuns &runs, const RunReach &cut,
               const ReliefGrid &g, const SimulationSettings &settings, LargeVector<float> &z,
               SimulationControl *control, int64_t weight)
{
    const double r = cut.r;
    const double reach = cut.reach;
    const bool ball = cut.ball;
    const double n = g.cellsPerInch;
    const int threads = cut.threads;
    const int rowBand = cut.BandLines(g.rows);
    const int rowBands = (g.rows + rowBand - 1) / rowBand;
    const BandLists xLists =
        ListByBand(int(runs.alongX.size()), rowBand, rowBands, [&](int k, int &lo, int &hi) {
            const double y = runs.alongX[size_t(k)].cross;
            lo = std::max(0, FirstCell((g.originY - y - reach) * n, g.rows));
            hi = std::min(g.rows - 1, LastCell((g.originY - y + reach) * n, g.rows));
        });
    const BandLists otherLists =
        ListByBand(int(runs.others.size()), rowBand, rowBands, [&](int k, int &lo, int &hi) {
            const CellBox box = ReachOf(g, segments.Tip(size_t(runs.others[size_t(k)])), r);
            lo = box.i0 <= box.i1 ? box.j0 : 0;
            hi = box.i0 <= box.i1 ? box.j1 : -1;
        });
    return ForEachBand(rowBands, threads, control, weight, [&](int b) {
        const int j0 = b * rowBand;
        const int j1 = std::min(g.rows, j0 + rowBand) - 1;
        thread_local RunVertices vertices;
        for (int q = xLists.start[size_t(b)]; q < xLists.start[size_t(b) + 1]; ++q) {
            if (StopAsked(control)) {
                return;
            }
            const Run &run = runs.alongX[size_t(xLists.items[size_t(q)])];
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
            const TipSegment t =
                segments.Tip(size_t(runs.others[size_t(otherLists.items[size_t(q)])]));
            StampMove(g, z, settings.cutter, r, t, j0, j1);
        }
    });
}

// The columns: runs along Y, done on a copy of a band of columns laid out column by column, so
// that a column is one piece of memory as a row is; false when stopped.
bool ApplyColumns(const Segments &segments, const RasterRuns &runs, const RunReach &cut,
                  const ReliefGrid &g, LargeVector<float> &z, SimulationControl *control,
                  int64_t weight)
{
    const double r = cut.r;
    const double reach = cut.reach;
    const bool ball = cut.ball;
    const double n = g.cellsPerInch;
    const int threads = cut.threads;
    const int colBand = cut.BandLines(g.columns);
    const int colBands = (g.columns + colBand - 1) / colBand;
    const BandLists yLists =
        ListByBand(int(runs.alongY.size()), colBand, colBands, [&](int k, int &lo, int &hi) {
            const double x = runs.alongY[size_t(k)].cross;
            lo = std::max(0, FirstCell((x - reach - g.originX) * n, g.columns));
            hi = std::min(g.columns - 1, LastCell((x + reach - g.originX) * n, g.columns));
        });
    return ForEachBand(colBands, threads, control, weight, [&](int b) {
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
            const Run &run = runs.alongY[size_t(yLists.items[size_t(q)])];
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
}

} // namespace

bool ApplyFast(const Segments &segments, size_t from, size_t to, const ReliefGrid &g,
               const SimulationSettings &settings, LargeVector<float> &z,
               SimulationControl *control, int64_t weight)
{
    const RasterRuns runs = FindRuns(segments, from, to, g);
    const RunReach cut(settings);
    const int64_t third = weight / 2;
    if (!ApplyRows(segments, runs, cut, g, settings, z, control, third)) {
        return false;
    }
    if (runs.alongY.empty()) {
        if (control) {
            control->done.fetch_add(weight - third);
        }
        return true;
    }
    return ApplyColumns(segments, runs, cut, g, z, control, weight - third);
}
