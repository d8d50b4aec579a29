#include "relief/HeightField.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "relief/SweptMoves.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double SafeLength(double v)
{
    return std::isfinite(v) && v > 0 ? v : 0.0;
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

// Moves fewer than this between two rapids that must be checked are stamped one by one.
constexpr size_t kSmallRange = 2048;

} // namespace

double StampMove(const ReliefGrid &g, LargeVector<float> &z, CutterShape cutter, double r,
                 const TipSegment &s, int firstRow, int lastRow)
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
