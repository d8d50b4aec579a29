#include "exact/Polyline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Rounding in the slope arithmetic is allowed this much (ticks, a millionth of a micro-inch)
// when a grid height is taken for the end of a segment.
constexpr double kRounding = 1e-7;

bool Within(const Band &band, int64_t z, double ticksPerInch)
{
    const double v = double(z) / ticksPerInch;
    return v >= band.low && v <= band.high;
}

} // namespace

int64_t TicksAtOrAbove(double z, double ticksPerInch)
{
    int64_t t = static_cast<int64_t>(std::ceil(z * ticksPerInch));
    while (double(t) / ticksPerInch < z)
        ++t;
    while (double(t - 1) / ticksPerInch >= z)
        --t;
    return t;
}

int64_t TicksAtOrBelow(double z, double ticksPerInch)
{
    int64_t t = static_cast<int64_t>(std::floor(z * ticksPerInch));
    while (double(t) / ticksPerInch > z)
        --t;
    while (double(t + 1) / ticksPerInch <= z)
        ++t;
    return t;
}

int64_t StartHeight(const Band &band, double ticksPerInch)
{
    return TicksAtOrAbove(band.low, ticksPerInch);
}

std::vector<BandVertex> FitPolyline(const std::vector<Band> &bands, int64_t startZ,
                                    double ticksPerInch)
{
    std::vector<BandVertex> vertices;
    const int64_t n = int64_t(bands.size());
    int64_t a = 0;
    int64_t z = startZ;
    while (a < n) {
        // Extend the segment from (a, z) interval by interval, keeping the range of slopes that
        // stays within every band so far; remember the farthest end with a grid height.
        double lowSlope = -std::numeric_limits<double>::infinity();
        double highSlope = std::numeric_limits<double>::infinity();
        int64_t bestEnd = -1, bestZ = 0;
        // The farthest end from which the next segment starts without a vertical move.
        int64_t smoothEnd = -1, smoothZ = 0;
        for (int64_t k = a; k < n; ++k) {
            const double low = bands[size_t(k)].low * ticksPerInch;
            const double high = bands[size_t(k)].high * ticksPerInch;
            for (int64_t at : {k, k + 1}) {
                if (at == a)
                    continue;
                const double d = double(at - a);
                lowSlope = std::max(lowSlope, (low - double(z)) / d);
                highSlope = std::min(highSlope, (high - double(z)) / d);
            }
            // A cone that stays open long past the last end with a grid height is not searched to
            // its end: the segment ends where it last fitted.
            if (lowSlope > highSlope || (bestEnd > 0 && k - bestEnd > 4 * (bestEnd - a) + 256))
                break;
            const double d = double(k + 1 - a);
            int64_t lo = static_cast<int64_t>(std::ceil(double(z) + lowSlope * d - kRounding));
            int64_t hi = static_cast<int64_t>(std::floor(double(z) + highSlope * d + kRounding));
            if (lo > hi)
                continue;
            // Of the heights that end here, prefer one inside the next band (no vertical move),
            // and the lowest: the cut stays as close to the relief as it may.
            int64_t chosen = lo;
            if (k + 1 < n) {
                const Band &next = bands[size_t(k + 1)];
                const int64_t nextLo = TicksAtOrAbove(next.low, ticksPerInch);
                const int64_t nextHi = TicksAtOrBelow(next.high, ticksPerInch);
                if (std::max(lo, nextLo) <= std::min(hi, nextHi)) {
                    chosen = std::max(lo, nextLo);
                    smoothEnd = k + 1;
                    smoothZ = chosen;
                } else {
                    chosen = nextLo > hi ? hi : lo;
                }
            }
            bestEnd = k + 1;
            bestZ = chosen;
        }
        // A vertical move costs a line as a new segment does: end where the next one can go on
        // without it, when there is such an end.
        if (smoothEnd > 0 && bestEnd < n) {
            bestEnd = smoothEnd;
            bestZ = smoothZ;
        }
        if (bestEnd < 0) {
            // Cannot happen with bands at least a tick wide; end at the next point within the
            // band rather than loop.
            bestEnd = a + 1;
            bestZ = TicksAtOrAbove(bands[size_t(a)].low, ticksPerInch);
        }
        vertices.push_back({bestEnd, bestZ});
        a = bestEnd;
        z = bestZ;
        if (a < n && !Within(bands[size_t(a)], z, ticksPerInch)) {
            const Band &next = bands[size_t(a)];
            z = double(z) / ticksPerInch < next.low ? TicksAtOrAbove(next.low, ticksPerInch)
                                                     : TicksAtOrBelow(next.high, ticksPerInch);
            vertices.push_back({a, z});
        }
    }
    return vertices;
}
