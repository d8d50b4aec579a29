#include "relief/CarveInOrder.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "relief/ReliefViews.h"
#include "words/ParallelFor.h"

namespace {

// Rows per band: small enough that the bands share out among threads, large enough that a move
// is looked at by few of them.
constexpr int kBandRows = 64;

constexpr double kInf = std::numeric_limits<double>::infinity();

// A number with four decimals and a full stop, whatever the locale.
std::string Inches(double v)
{
    const long long tenThousandths = std::llround(v * 10000);
    const long long whole = std::llabs(tenThousandths) / 10000;
    const long long part = std::llabs(tenThousandths) % 10000;
    std::string digits = std::to_string(part);
    digits.insert(0, 4 - digits.size(), '0');
    return std::string(tenThousandths < 0 ? "-" : "") + std::to_string(whole) + "." + digits;
}

// The columns i0..i1 of the row at y that the move can reach: those within r (and a cell more)
// of the part of the move that passes within r of the row.
void ColumnsOfRow(const ReliefGrid &g, const TipSegment &s, double r, double y, int &i0, int &i1)
{
    const double n = g.cellsPerInch;
    double xLo = std::min(s.x0, s.x1);
    double xHi = std::max(s.x0, s.x1);
    const double dy = s.y1 - s.y0;
    if (std::fabs(dy) > 1e-12) {
        const double ta = (y - r - s.y0) / dy;
        const double tb = (y + r - s.y0) / dy;
        const double t0 = std::clamp(std::min(ta, tb), 0.0, 1.0);
        const double t1 = std::clamp(std::max(ta, tb), 0.0, 1.0);
        const double xa = s.x0 + t0 * (s.x1 - s.x0);
        const double xb = s.x0 + t1 * (s.x1 - s.x0);
        xLo = std::min(xa, xb);
        xHi = std::max(xa, xb);
    }
    i0 = std::max(0, int(std::floor((xLo - r - g.originX) * n - 0.5)) - 1);
    i1 = std::min(g.columns - 1, int(std::ceil((xHi + r - g.originX) * n - 0.5)) + 1);
}

// No part of the cutter comes lower than the tip's lowest end (less a margin far above any
// rounding of the formulas): a cell already as low as that is left alone without them. A
// roughing layer's passes overlap, and most cells they meet again are such cells.
double LowestOf(const TipSegment &s)
{
    return std::min(s.z0, s.z1) - 1e-9;
}

// Lowers the cells of rows j0..j1 that the move reaches to its cutter surface, cell by cell
// through the swept-volume formulas; returns the most it lowered one by.
double Stamp(const ReliefGrid &g, LargeVector<float> &z, CutterShape shape, double r,
             const TipSegment &s, int j0, int j1)
{
    double removed = 0;
    const double lowest = LowestOf(s);
    for (int j = std::max(j0, 0); j <= std::min(j1, g.rows - 1); ++j) {
        const double y = g.CellY(j);
        int i0 = 0;
        int i1 = -1;
        ColumnsOfRow(g, s, r, y, i0, i1);
        float *row = z.data() + size_t(j) * size_t(g.columns);
        for (int i = i0; i <= i1; ++i) {
            if (row[i] <= lowest)
                continue;
            const double h = shape == CutterShape::Ball ? BallSweepHeight(s, g.CellX(i), y, r)
                                                        : FlatSweepHeight(s, g.CellX(i), y, r);
            if (h < row[i]) {
                removed = std::max(removed, row[i] - h);
                row[i] = static_cast<float>(h);
            }
        }
    }
    return removed;
}

// ---------------------------------------------------------------------------------------------
// The fast version. Almost every move of a raster program runs along X (at one Y) or along Y
// (at one X). For such a move the swept-volume formulas split into parts that depend on the
// column only, on the row only, and a few operations per cell: those parts are worked out once
// per column and once per row, with the very operations the formulas do, so that every cell
// gets the same height to the last bit. Besides, a ball never comes lower over a cell than its
// lowest tip raised by the sphere's rise at the cell's distance from the move: a cell already
// below that (less a margin far above the formulas' rounding) is left alone; and a part of the
// formula that can't lower a cell is not worked out. The flat cutter along X covers one run of
// each row, most of it at one height. Other moves go through the formulas cell by cell. Rows
// don't meet: each band of rows takes the moves in program order on its own thread, and what a
// move removed is the most over the bands, whatever the bands.

// A move prepared once for all bands.
struct Sweep {
    enum class Kind { Other, AlongX, AlongY };
    TipSegment s{};
    Kind kind = Kind::Other;
    double dx = 0, dy = 0, dz = 0, hh = 0, hl = 0, length = 0;
    // The ball's bounds may be used: the move is not steep and its coordinates are moderate, so
    // that the formulas' rounding stays far below kBoundMargin and kTauMargin.
    bool bounded = false;
};

// Below the ball's bound, per inch of radius (and at least this); and beyond the ends of a
// move, inches, before the cylinder's lowest point is taken for off it without the formula.
constexpr double kBoundMargin = 1e-6;
constexpr double kTauMargin = 1e-8;

Sweep Prepare(const TipSegment &s)
{
    Sweep w;
    w.s = s;
    w.dx = s.x1 - s.x0;
    w.dy = s.y1 - s.y0;
    w.dz = s.z1 - s.z0;
    w.hh = w.dx * w.dx + w.dy * w.dy;
    if (w.hh < 1e-24) {
        return w; // a plunge or a lift: the formulas take another way
    }
    w.hl = std::sqrt(w.hh);
    w.length = std::sqrt(w.hh + w.dz * w.dz);
    if (w.dy == 0) {
        w.kind = Sweep::Kind::AlongX;
    } else if (w.dx == 0) {
        w.kind = Sweep::Kind::AlongY;
    }
    const double most = std::max({std::fabs(s.x0), std::fabs(s.x1), std::fabs(s.y0),
                                  std::fabs(s.y1), std::fabs(s.z0), std::fabs(s.z1)});
    w.bounded = most <= 100 && std::fabs(w.dz) <= 4 * w.hl;
    return w;
}

// Per-column values of one move (from its first column), kept by each thread between calls.
struct Columns {
    std::vector<double> a, b, c, d, e, f;
    void Size(int count)
    {
        for (std::vector<double> *v : {&a, &b, &c, &d, &e, &f}) {
            v->resize(size_t(std::max(count, 0)));
        }
    }
};

// Lowers a cell to h where h is below it; keeps the most it lowered one by.
inline void Lower(float &cell, double h, double &removed)
{
    if (h < cell) {
        removed = std::max(removed, cell - h);
        cell = static_cast<float>(h);
    }
}

// Lowers the cells from..to of row above lowest to h, as Lower does each; returns the most it
// lowered one by. Cells are compared as floats, with the largest float not above the higher of
// h and lowest (a float lies above that float exactly when it lies above the higher), four at
// a time.
double LowerTo(float *row, int from, int to, double h, double lowest)
{
    const double above = std::max(h, lowest);
    float limit = static_cast<float>(above);
    if (double(limit) > above) {
        limit = std::nextafter(limit, -std::numeric_limits<float>::infinity());
    }
    const float to32 = static_cast<float>(h);
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    using Four = float __attribute__((vector_size(16)));
    using FourMasks = int __attribute__((vector_size(16)));
    const Four limits = {limit, limit, limit, limit};
    const Four lowered = {to32, to32, to32, to32};
    Four tops = {kNone, kNone, kNone, kNone};
    int i = from;
    for (; i + 3 <= to; i += 4) {
        Four cells;
        std::memcpy(&cells, row + i, sizeof cells);
        const FourMasks lower = cells > limits;
        const FourMasks higher = lower & (cells > tops);
        tops = higher ? cells : tops;
        cells = lower ? lowered : cells;
        std::memcpy(row + i, &cells, sizeof cells);
    }
    float top = std::max(std::max(tops[0], tops[1]), std::max(tops[2], tops[3]));
    for (; i <= to; ++i) {
        if (row[i] > limit) {
            top = std::max(top, row[i]);
            row[i] = to32;
        }
    }
    return top > limit ? double(top) - h : 0.0;
}

// The first i of lo..hi where test(i) holds, test holding from there on; hi + 1 when nowhere.
template <typename Test> int FirstWhere(int lo, int hi, Test test)
{
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (test(mid)) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// The same, starting from a guess near that i: a few steps from a good guess.
template <typename Test> int FirstWhereNear(int lo, int hi, double guess, Test test)
{
    int i = std::isfinite(guess) ? int(std::clamp(guess, double(lo), double(hi) + 1)) : lo;
    for (int step = 0; step < 4; ++step) {
        if (i <= hi && !test(i)) {
            ++i;
        } else if (i > lo && test(i - 1)) {
            --i;
        } else {
            return i;
        }
    }
    return FirstWhere(lo, hi, test);
}

// Lowers the columns i0..i1 of one row that the flat cutter covers while it moves along X (wx dx
// per column from i0, wy dy and the root of the row). The disc covers a cell over the interval
// (along - root) / hh .. (along + root) / hh of the move's parameter, clamped to 0..1, and Z is
// lowest at one of its ends. Both ends move one way along the row, as along does whatever the
// rounding, so the covered cells are one run of the row, found by bisection with the formulas'
// own tests; Z being lowest at the far end (falling) or the near one (rising), only one end is
// worked out, and none where it is clamped to the move's end or start. Those shortcuts give the
// formula's value; where it is zero, whose sign they might not give, the formula itself is used.
void LowerFlatRow(const ReliefGrid &g, float *row, int i0, int i1, const double *wxDx, double wyDy,
                  double root, const Sweep &w, double lowest, double &removed)
{
    const double z0 = w.s.z0;
    const double dz = w.dz;
    const auto a = [&](int i) { return (wxDx[i - i0] + wyDy - root) / w.hh; };
    const auto b = [&](int i) { return (wxDx[i - i0] + wyDy + root) / w.hh; };
    const auto formula = [&](int i) {
        const double t0 = std::max(0.0, a(i));
        const double t1 = std::min(1.0, b(i));
        return std::min(z0 + t0 * dz, z0 + t1 * dz);
    };
    // Near the column where along (wx dx, nearly) reaches v.
    const auto near = [&](double v) {
        return (w.s.x0 + v / w.dx - g.originX) * g.cellsPerInch - 0.5;
    };
    const double hh = w.hh;
    // Covered: b >= 0 and a <= 1; a and b rise along the row when dx does.
    const bool rising = w.dx > 0;
    const int start =
        rising ? FirstWhereNear(i0, i1, near(-root), [&](int i) { return b(i) >= 0; })
               : FirstWhereNear(i0, i1, near(hh + root), [&](int i) { return a(i) <= 1; });
    const int end =
        (rising ? FirstWhereNear(i0, i1, near(hh + root), [&](int i) { return a(i) > 1; })
                : FirstWhereNear(i0, i1, near(-root), [&](int i) { return b(i) < 0; })) -
        1;
    if (end < start) {
        return;
    }
    // Where the lowest end of the interval is clamped (t1 = 1 falling, t0 = 0 rising), Z is the
    // move's end or start: cells clampFrom..clampTo; the others work out that end.
    int clampFrom = start;
    int clampTo = end;
    double clamped = z0 + 0.0;
    if (dz < 0) {
        clamped = z0 + 1.0 * dz;
        const double v = near(hh - root);
        if (rising) {
            clampFrom = FirstWhereNear(start, end, v, [&](int i) { return b(i) >= 1; });
        } else {
            clampTo = FirstWhereNear(start, end, v, [&](int i) { return b(i) < 1; }) - 1;
        }
    } else if (dz > 0) {
        clamped = z0 + 0.0 * dz;
        const double v = near(root);
        if (rising) {
            clampTo = FirstWhereNear(start, end, v, [&](int i) { return a(i) > 0; }) - 1;
        } else {
            clampFrom = FirstWhereNear(start, end, v, [&](int i) { return a(i) <= 0; });
        }
    }
    const auto worked = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (row[i] <= lowest) {
                continue;
            }
            const double h = dz < 0 ? z0 + std::min(1.0, b(i)) * dz : z0 + std::max(0.0, a(i)) * dz;
            Lower(row[i], h != 0 ? h : formula(i), removed);
        }
    };
    clampFrom = std::max(clampFrom, start);
    clampTo = std::min(clampTo, end);
    if (clampFrom > clampTo || clamped == 0) {
        worked(start, end);
        return;
    }
    worked(start, clampFrom - 1);
    worked(clampTo + 1, end);
    removed = std::max(removed, LowerTo(row, clampFrom, clampTo, clamped, lowest));
}

// The flat cutter along X or Y over rows j0..j1 and the columns i0..i1 it reaches (col: the
// thread's per-column values): the disc covers a cell over an interval of the move's
// parameter, and Z is lowest at one of its ends. Returns the most it lowered a cell by.
double StampFlat(const ReliefGrid &g, LargeVector<float> &z, double r, const Sweep &w, int j0,
                 int j1, int i0, int i1, Columns &col)
{
    const TipSegment &s = w.s;
    const double reach = r + kFlatRim;
    const double hhReach = w.hh * reach * reach;
    const double lowest = LowestOf(s);
    const bool alongX = w.kind == Sweep::Kind::AlongX;
    // Per column: wx dx and, along Y, the root of the disc's interval.
    for (int i = i0; i <= i1; ++i) {
        const size_t k = size_t(i - i0);
        const double wx = g.CellX(i) - s.x0;
        col.a[k] = wx * w.dx;
        if (!alongX) {
            // wy dx is a zero: it adds nothing to across, whose square is that of wx dy.
            const double wxDy = wx * w.dy;
            const double disc = hhReach - wxDy * wxDy;
            col.b[k] = disc < 0 ? -1.0 : std::sqrt(disc);
        }
    }
    double removed = 0;
    for (int j = j0; j <= j1; ++j) {
        const double wy = g.CellY(j) - s.y0;
        const double wyDy = wy * w.dy;
        const double wyDx = wy * w.dx;
        double rowRoot = 0;
        if (alongX) {
            // wx dy is a zero: it adds nothing to across, whose square is that of wy dx.
            const double disc = hhReach - wyDx * wyDx;
            if (disc < 0) {
                continue;
            }
            rowRoot = std::sqrt(disc);
        }
        float *row = z.data() + size_t(j) * size_t(g.columns);
        if (alongX) {
            LowerFlatRow(g, row, i0, i1, col.a.data(), wyDy, rowRoot, w, lowest, removed);
            continue;
        }
        for (int i = i0; i <= i1; ++i) {
            if (row[i] <= lowest) {
                continue;
            }
            const size_t k = size_t(i - i0);
            const double root = col.b[k];
            if (root < 0) {
                continue;
            }
            const double along = col.a[k] + wyDy;
            const double t0 = std::max(0.0, (along - root) / w.hh);
            const double t1 = std::min(1.0, (along + root) / w.hh);
            if (t0 > t1) {
                continue;
            }
            Lower(row[i], std::min(s.z0 + t0 * w.dz, s.z0 + t1 * w.dz), removed);
        }
    }
    return removed;
}

// The ball along X or Y, likewise: the spheres at both ends and the cylinder between them.
double StampBall(const ReliefGrid &g, LargeVector<float> &z, double r, const Sweep &w, int j0,
                 int j1, int i0, int i1, Columns &col)
{
    const TipSegment &s = w.s;
    const double r2 = r * r;
    const double z0r = s.z0 + r;
    const double z1r = s.z1 + r;
    const double lowest = LowestOf(s);
    const double floor = std::min(s.z0, s.z1) + r - kBoundMargin * std::max(1.0, r);
    const bool alongX = w.kind == Sweep::Kind::AlongX;
    // Per column: wx squared, vx squared; along X, dz along and along hl; along Y, across's
    // part of zeta (or -1 where the cylinder is out of reach), the bound, and the sphere's
    // half-chord squared and half its inverse (for the bounds below).
    for (int i = i0; i <= i1; ++i) {
        const size_t k = size_t(i - i0);
        const double x = g.CellX(i);
        const double wx = x - s.x0;
        const double vx = x - s.x1;
        col.a[k] = wx * wx;
        col.b[k] = vx * vx;
        if (alongX) {
            // wy dy is a zero: along is wx dx / hl (a zero's sign changes nothing below).
            const double along = (wx * w.dx) / w.hl;
            col.c[k] = w.dz * along;
            col.d[k] = along * w.hl;
        } else {
            // wy dx is a zero: across is wx dy / hl.
            const double across = (wx * w.dy) / w.hl;
            col.c[k] = across * across > r2 ? -1.0 : w.length * std::sqrt(r2 - across * across);
            const double rim = std::sqrt(std::max(0.0, r2 - col.a[k]));
            col.e[k] = w.bounded ? floor - rim : -kInf;
            col.d[k] = rim * rim;
            col.f[k] = 0.5 / rim;
        }
    }
    // A part of the formula (a sphere, the cylinder) whose cheap lower bound lies above a cell
    // can't lower it, nor change what the others lower it to: it is left out. A sphere's
    // sqrt(q) is at most (q + c^2) / 2c for any c, c the sphere's half-chord across the row or
    // column, where it is tight; the cylinder's zeta is nearly its numerator times 1 / hl, and
    // the place of its lowest point on the axis, tau, nearly its numerator times 1 / length: a
    // cylinder whose tau lies clearly off the move is left out as well.
    const double margin = w.bounded ? kBoundMargin * std::max(1.0, r) : kInf;
    const double tauMargin = w.bounded ? kTauMargin : kInf;
    const double inverseHl = 1 / w.hl;
    const double inverseLength = 1 / w.length;
    double removed = 0;
    for (int j = j0; j <= j1; ++j) {
        const double y = g.CellY(j);
        const double wy = y - s.y0;
        const double vy = y - s.y1;
        const double wySq = wy * wy;
        const double vySq = vy * vy;
        // Along X: across, the cylinder's part of zeta, the bound; along Y: along's parts.
        double rowLenC = -1;
        double rowBound = lowest;
        double rowDzAlong = 0;
        double rowAlongHl = 0;
        const double rowRim = std::sqrt(std::max(0.0, r2 - wySq));
        const double rowRimSq = rowRim * rowRim;
        const double rowRimHalf = 0.5 / rowRim;
        if (alongX) {
            const double across = (0.0 - wy * w.dx) / w.hl;
            if (!(across * across > r2)) {
                rowLenC = w.length * std::sqrt(r2 - across * across);
            }
            if (w.bounded) {
                rowBound = std::max(lowest, floor - rowRim);
            }
        } else {
            const double along = (wy * w.dy) / w.hl;
            rowDzAlong = w.dz * along;
            rowAlongHl = along * w.hl;
        }
        float *row = z.data() + size_t(j) * size_t(g.columns);
        for (int i = i0; i <= i1; ++i) {
            const size_t k = size_t(i - i0);
            const float cell = row[i];
            if (cell <= rowBound || (!alongX && cell <= col.e[k])) {
                continue;
            }
            const double above = cell + margin;
            const double rimSq = alongX ? rowRimSq : col.d[k];
            const double rimHalf = alongX ? rowRimHalf : col.f[k];
            double best = kInf;
            const double d0 = col.a[k] + wySq;
            if (d0 <= r2) {
                const double q = r2 - d0;
                if (!(z0r - (q + rimSq) * rimHalf >= above)) {
                    best = z0r - std::sqrt(q);
                }
            }
            const double d1 = col.b[k] + vySq;
            if (d1 <= r2) {
                const double q = r2 - d1;
                if (!(z1r - (q + rimSq) * rimHalf >= above)) {
                    best = std::min(best, z1r - std::sqrt(q));
                }
            }
            const double lenC = alongX ? rowLenC : col.c[k];
            if (lenC >= 0) {
                const double dzAlong = alongX ? col.c[k] : rowDzAlong;
                const double alongHl = alongX ? col.d[k] : rowAlongHl;
                const double numerator = dzAlong - lenC;
                const double zetaNear = numerator * inverseHl;
                const double tauNear = (alongHl + zetaNear * w.dz) * inverseLength;
                if (!(z0r + zetaNear >= above || tauNear < -tauMargin ||
                      tauNear > w.length + tauMargin)) {
                    const double zeta = numerator / w.hl;
                    const double tau = (alongHl + zeta * w.dz) / w.length;
                    if (tau >= 0 && tau <= w.length) {
                        best = std::min(best, z0r + zeta);
                    }
                }
            }
            Lower(row[i], best, removed);
        }
    }
    return removed;
}

double StampFast(const ReliefGrid &g, LargeVector<float> &z, CutterShape shape, double r,
                 const Sweep &w, int j0, int j1)
{
    j0 = std::max(j0, 0);
    j1 = std::min(j1, g.rows - 1);
    if (j1 < j0) {
        return 0;
    }
    if (w.kind == Sweep::Kind::Other) {
        return Stamp(g, z, shape, r, w.s, j0, j1);
    }
    // Along X or Y, the move reaches the same columns from every row.
    int i0 = 0;
    int i1 = -1;
    ColumnsOfRow(g, w.s, r, g.CellY(j0), i0, i1);
    if (i1 < i0) {
        return 0;
    }
    thread_local Columns col;
    col.Size(i1 - i0 + 1);
    return shape == CutterShape::Ball ? StampBall(g, z, r, w, j0, j1, i0, i1, col)
                                      : StampFlat(g, z, r, w, j0, j1, i0, i1, col);
}

// The moves of program as tip segments, and a MoveCut for each with its line, kind and length.
void TipsOf(const ProgramMoves &program, std::vector<TipSegment> &tips, std::vector<MoveCut> &cuts)
{
    // The machine starts at its own zero; the tip's path is taken relative to the work zero.
    double x = -program.workZeroX;
    double y = -program.workZeroY;
    double z = -program.workZeroZ;
    for (const Move &move : program.moves) {
        const TipSegment t{x,
                           y,
                           z,
                           move.x - program.workZeroX,
                           move.y - program.workZeroY,
                           move.z - program.workZeroZ};
        if (!(std::isfinite(t.x1) && std::isfinite(t.y1) && std::isfinite(t.z1))) {
            break;
        }
        tips.push_back(t);
        cuts.push_back(
            {move.line, move.rapid, std::hypot(t.x1 - t.x0, t.y1 - t.y0, t.z1 - t.z0), 0.0});
        x = t.x1;
        y = t.y1;
        z = t.z1;
    }
}

// Carves the moves into field band of rows by band, each band's moves in program order:
// stamp(k, firstRow, lastRow) lowers the band's cells that move k reaches and returns the most
// it lowered one by. Returns that most per move over all bands.
template <typename StampRows>
std::vector<double> CarveBands(const std::vector<TipSegment> &tips, double r, const ReliefGrid &g,
                               int threads, StampRows stamp)
{
    const int bands = (g.rows + kBandRows - 1) / kBandRows;
    // Rows each move can reach, from its Y extent.
    std::vector<std::pair<int, int>> rows(tips.size());
    for (size_t k = 0; k < tips.size(); ++k) {
        const double top = std::max(tips[k].y0, tips[k].y1) + r;
        const double bottom = std::min(tips[k].y0, tips[k].y1) - r;
        const double first = std::floor((g.originY - top) * g.cellsPerInch) - 1;
        const double last = std::ceil((g.originY - bottom) * g.cellsPerInch) + 1;
        rows[k] = {int(std::clamp(first, -1.0, double(g.rows))),
                   int(std::clamp(last, -1.0, double(g.rows)))};
    }
    // The most per band is kept as a float, as the cells are; the most of those is the same
    // whatever the bands.
    std::vector<std::vector<float>> removed(static_cast<size_t>(bands));
    ParallelFor(0, size_t(bands), threads, NeverStop(), [&](size_t b) {
        const int firstRow = int(b) * kBandRows;
        const int lastRow = std::min(g.rows, firstRow + kBandRows) - 1;
        std::vector<float> &mine = removed[b];
        mine.assign(tips.size(), 0.0f);
        for (size_t k = 0; k < tips.size(); ++k) {
            if (rows[k].second < firstRow || rows[k].first > lastRow) {
                continue;
            }
            mine[k] = float(
                stamp(k, std::max(firstRow, rows[k].first), std::min(lastRow, rows[k].second)));
        }
    });
    std::vector<double> most(tips.size(), 0.0);
    for (const std::vector<float> &band : removed) {
        for (size_t k = 0; k < band.size(); ++k) {
            most[k] = std::max(most[k], double(band[k]));
        }
    }
    return most;
}

} // namespace

std::vector<MoveCut> CarveInOrder(const ProgramMoves &program, CutterShape shape, double r,
                                  HeightField &field, int threads)
{
    std::vector<TipSegment> tips;
    std::vector<MoveCut> cuts;
    TipsOf(program, tips, cuts);
    std::vector<Sweep> sweeps(tips.size());
    for (size_t k = 0; k < tips.size(); ++k) {
        sweeps[k] = Prepare(tips[k]);
    }
    const ReliefGrid &g = field.grid;
    const std::vector<double> removed =
        CarveBands(tips, r, g, threads, [&](size_t k, int j0, int j1) {
            return StampFast(g, field.z, shape, r, sweeps[k], j0, j1);
        });
    for (size_t k = 0; k < cuts.size(); ++k) {
        cuts[k].removed = removed[k];
    }
    return cuts;
}

std::vector<MoveCut> CarveInOrderReference(const ProgramMoves &program, CutterShape shape, double r,
                                           HeightField &field, int threads)
{
    std::vector<TipSegment> tips;
    std::vector<MoveCut> cuts;
    TipsOf(program, tips, cuts);
    const ReliefGrid &g = field.grid;
    const std::vector<double> removed =
        CarveBands(tips, r, g, threads, [&](size_t k, int j0, int j1) {
            return Stamp(g, field.z, shape, r, tips[k], j0, j1);
        });
    for (size_t k = 0; k < cuts.size(); ++k) {
        cuts[k].removed = removed[k];
    }
    return cuts;
}

RoughingFigures MeasureRoughing(const HeightField &afterRoughing,
                                const std::vector<MoveCut> &roughCuts,
                                const std::vector<MoveCut> &finishCuts,
                                const std::vector<float> &wanted, double sizeX, double sizeY,
                                double stock)
{
    RoughingFigures f;
    f.stock = stock;
    const ReliefGrid &g = afterRoughing.grid;
    const double cellArea = 1.0 / (double(g.cellsPerInch) * g.cellsPerInch);
    bool any = false;
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            const size_t k = size_t(j) * size_t(g.columns) + size_t(i);
            if (k >= wanted.size() || !CellInArea(g, i, j, sizeX, sizeY) || std::isnan(wanted[k])) {
                continue;
            }
            const double left = double(afterRoughing.z[k]) - wanted[k];
            f.stockSmallest = any ? std::min(f.stockSmallest, left) : left;
            f.stockLargest = any ? std::max(f.stockLargest, left) : left;
            any = true;
            if (left > 2 * stock) {
                f.stockOverTwiceArea += cellArea;
            }
            const double protectedZ = std::min(0.0, double(wanted[k]) + stock);
            f.belowProtected = std::max(f.belowProtected, protectedZ - afterRoughing.z[k]);
        }
    }
    for (const MoveCut &cut : roughCuts) {
        if (cut.rapid) {
            if (cut.removed > kRapidCutTolerance) {
                f.rapidCuts.push_back({cut.line, cut.removed});
            }
            continue;
        }
        if (cut.removed > f.deepestCut) {
            f.deepestCut = cut.removed;
            f.deepestCutLine = cut.line;
        }
        f.feedLength += cut.length;
        if (cut.removed < kRemovesNothing) {
            f.idleFeedLength += cut.length;
        }
    }
    for (const MoveCut &cut : finishCuts) {
        if (cut.removed > f.finishingDeepestCut) {
            f.finishingDeepestCut = cut.removed;
            f.finishingDeepestCutLine = cut.line;
        }
    }
    return f;
}

std::string RoughingReport(const RoughingFigures &f, LengthUnit unit)
{
    const bool mm = unit == LengthUnit::Millimetre;
    // A length: four decimals of an inch, or three of a millimetre; with the unit's name.
    const auto number = [&](double inches) {
        return mm ? FigureNumber(inches, 4, unit) : Inches(inches);
    };
    const auto length = [&](double inches) { return number(inches) + (mm ? " mm" : " in"); };
    std::string text;
    text += "roughing stock left: smallest " + length(f.stockSmallest) + ", largest " +
            length(f.stockLargest) + "\n";
    text +=
        "roughing stock above " + length(2 * f.stock) + ": " +
        (mm ? FigureArea(f.stockOverTwiceArea, 4, unit) : Inches(f.stockOverTwiceArea) + " sq in") +
        "\n";
    text += "roughing below the protected surface: " +
            (f.belowProtected > 1e-6 ? length(f.belowProtected) : std::string("none")) + "\n";
    text += "roughing deepest cut of a move: " + length(f.deepestCut) +
            (f.deepestCutLine > 0 ? " (line " + std::to_string(f.deepestCutLine) + ")" : "") + "\n";
    text += "roughing rapid cuts: " + std::to_string(f.rapidCuts.size()) + "\n";
    for (const RapidCut &cut : f.rapidCuts) {
        text += "roughing rapid cut at line " + std::to_string(cut.line) + ": " +
                length(cut.depth) + "\n";
    }
    const double share = f.feedLength > 0 ? f.idleFeedLength / f.feedLength : 0;
    text += "roughing feed removing nothing: " + std::to_string(std::llround(share * 1000) / 10) +
            "." + std::to_string(std::llround(share * 1000) % 10) + " % (" +
            number(f.idleFeedLength) + " of " + length(f.feedLength) + ")\n";
    text +=
        "finishing deepest cut of a move: " + length(f.finishingDeepestCut) +
        (f.finishingDeepestCutLine > 0 ? " (line " + std::to_string(f.finishingDeepestCutLine) + ")"
                                       : "") +
        "\n";
    return text;
}
