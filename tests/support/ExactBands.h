#pragma once
// What every feed move of an exact program keeps to, read back from its text: over each tick of
// the output grid the written line lies at or above the highest drop-cutter height of that tick
// (so it enters no pixel's column anywhere), and at most the tolerance above the highest height
// near it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dropcutter/DropCutter.h"
#include "toolpath/Moves.h"

struct ExactBandCheck {
    const DepthGrid *grid = nullptr;
    Cutter cutter;
    double tolerance = 0.001; // inches
    // No cut goes below it where no pixel lies under the cutter, inches.
    double floorZ = -0.2;
    // Ticks of the output grid: 10000 for a program in inches, 25400 in millimetres.
    double ticksPerInch = 10000;
    // Where the program's X0 Y0 lies from the area's lower-left corner, inches.
    double zeroX = 0;
    double zeroY = 0;
};

namespace exact_bands {

// A written coordinate (inches, as read back) as the ticks its text names.
inline int64_t Ticks(double inches, double ticksPerInch)
{
    return std::llround(inches * ticksPerInch);
}

// The highest drop-cutter height (at least floorZ) over the points within slack of the closed
// segment; a pixel that lies within a billionth of an inch of the rim counts as the caller asks
// (rim = -1e-9 leaves it out, +1e-9 takes it in), so that two ways of rounding the distance to a
// pixel touching the rim do not make a finding of nothing.
inline double Highest(const ExactBandCheck &c, double rim, double x0, double y0, double x1,
                      double y1, double slack = 0)
{
    Cutter cutter = c.cutter;
    cutter.radius += rim;
    return std::max(SegmentHeightBounds(*c.grid, cutter, x0, y0, x1, y1, slack).upper, c.floorZ);
}

} // namespace exact_bands

// The first feed move of moves (machine coordinates of a program whose work zero is the
// machine's, as an exact job writes it) that leaves its band, as a readable line; empty when
// every move keeps to it. Over tick k both ends of the written line lie at or above the highest
// height of the tick, and at most the tolerance above the highest height along ticks k - 1 to
// k + 1 or, failing that, within two ticks of them in the plane: a slanted move (the closing move
// of a sweep) is written on grid points within half a tick of its line, and its bounds are taken
// a tick around the chords between such points, so a piece of it may stand up to two ticks from
// where its bound was found. A move in place (a plunge, or a change of height at a grid point) is
// held at its end to the height under it.
inline std::string FirstBandFault(const LargeVector<Move> &moves, const ExactBandCheck &c)
{
    using exact_bands::Highest;
    const double tpi = c.ticksPerInch;
    constexpr double kRounding = 1e-9;
    // Work coordinates of a written value, as the job works them out from the grid.
    const auto x = [&](int64_t t) { return double(t) / tpi + c.zeroX; };
    const auto y = [&](int64_t t) { return double(t) / tpi + c.zeroY; };
    for (size_t m = 1; m < moves.size(); ++m) {
        const Move &a = moves[m - 1], &b = moves[m];
        if (b.rapid)
            continue;
        const int64_t ax = exact_bands::Ticks(a.x, tpi), ay = exact_bands::Ticks(a.y, tpi);
        const int64_t bx = exact_bands::Ticks(b.x, tpi), by = exact_bands::Ticks(b.y, tpi);
        const double az = double(exact_bands::Ticks(a.z, tpi)) / tpi;
        const double bz = double(exact_bands::Ticks(b.z, tpi)) / tpi;
        const std::string where = "line " + std::to_string(b.line) + ": ";
        const int64_t steps = std::max(std::llabs(bx - ax), std::llabs(by - ay));
        if (steps == 0) {
            const double px = x(bx), py = y(by);
            if (bz < Highest(c, 0, px, py, px, py) - kRounding &&
                bz < Highest(c, -1e-9, px, py, px, py) - kRounding)
                return where + "ends below the drop-cutter height under it";
            continue;
        }
        const bool slanted = ax != bx && ay != by;
        // The point k ticks along the written line (k may lie a tick beyond either end).
        const auto at = [&](int64_t k, int64_t from, int64_t to, bool alongX) {
            const double start = alongX ? x(from) : y(from);
            if (!slanted)
                return alongX ? x(from + (to - from) / steps * k)
                              : y(from + (to - from) / steps * k);
            return start + double(k) / double(steps) * double(to - from) / tpi;
        };
        const auto highest = [&](double rim, int64_t k0, int64_t k1, double slack) {
            return Highest(c, rim, at(k0, ax, bx, true), at(k0, ay, by, false),
                           at(k1, ax, bx, true), at(k1, ay, by, false), slack);
        };
        const double aside = 2 / tpi;
        // h[k + 1]: the highest height over tick k of the line, for k = -1 .. steps.
        std::vector<double> h(size_t(steps) + 2);
        for (int64_t k = -1; k <= steps; ++k)
            h[size_t(k + 1)] = highest(0, k, k + 1, 0);
        for (int64_t k = 0; k < steps; ++k) {
            const double low = h[size_t(k + 1)];
            const double near = std::max({h[size_t(k)], low, h[size_t(k + 2)]});
            for (int64_t end : {k, k + 1}) {
                const double z = az + double(end) / double(steps) * (bz - az);
                if (z < low - kRounding && z < highest(-1e-9, k, k + 1, 0) - kRounding)
                    return where + "below the drop-cutter height over tick " + std::to_string(k) +
                           " by " + std::to_string(low - z) + " in";
                // Within the tolerance of the line's own heights near it, or else of the heights
                // two ticks to either side of it.
                if (z > near + c.tolerance + kRounding &&
                    z > highest(1e-9, k - 1, k + 2, aside) + c.tolerance + kRounding)
                    return where + "above the band over tick " + std::to_string(k) + " by " +
                           std::to_string(z - near - c.tolerance) + " in";
            }
        }
    }
    return std::string();
}
