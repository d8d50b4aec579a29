#include "exact/Polyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Rounding in the slope arithmetic is allowed this much (ticks, a millionth of a micro-inch)
// when a grid height is taken for the end of a segment.
constexpr double kRounding = 1e-7;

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

namespace {

// At most this many heights of a window start segments of the next link, evenly chosen: the
// lowest, the highest and the middle one. More find hardly any longer link on real pictures
// (a window is as wide as the band, ten ticks at 0.001 inch) and cost time on every step.
constexpr size_t kMostStarts = 3;

// A height the path can reach at a step with a given number of links, and the height of the
// window before it that it is reached from.
struct Reached {
    int64_t z;
    int32_t parent;
};

// The heights reachable at one step of the move with one link more than the window before.
struct Window {
    int64_t step;
    std::vector<Reached> heights;
};

// The straight lines from one start height over the steps scanned so far: the range of slopes
// (ticks per step) that keeps within every band.
struct Cone {
    int32_t start; // index into the window the link starts from
    double z;
    double lowSlope = -std::numeric_limits<double>::infinity();
    double highSlope = std::numeric_limits<double>::infinity();
};

// ceil and floor of a height in ticks, inline (the library's are calls without SSE 4.1).
int64_t Ceiling(double v)
{
    const int64_t t = static_cast<int64_t>(v);
    return double(t) < v ? t + 1 : t;
}

int64_t Floor(double v)
{
    const int64_t t = static_cast<int64_t>(v);
    return double(t) > v ? t - 1 : t;
}

// The grid heights a cone reaches at one end of the link, and the start it comes from.
struct Span {
    int64_t lo, hi;
    int32_t start;
};

// The spans of the open cones at distance d, kept to [bandLo, bandHi]; empty ones left out.
struct Spans {
    std::array<Span, kMostStarts> span;
    size_t count = 0;
};

// The heights reachable from spans, lowest first: each height from the first span that holds it.
std::vector<Reached> EndWindow(Spans spans)
{
    std::stable_sort(spans.span.begin(), spans.span.begin() + std::ptrdiff_t(spans.count),
                     [](const Span &a, const Span &b) { return a.lo < b.lo; });
    std::vector<Reached> heights;
    for (size_t i = 0; i < spans.count; ++i) {
        const Span &span = spans.span[i];
        const int64_t from = heights.empty() ? span.lo : std::max(span.lo, heights.back().z + 1);
        for (int64_t z = from; z <= span.hi; ++z)
            heights.push_back({z, span.start});
    }
    return heights;
}

} // namespace

std::vector<BandVertex> FitPolyline(const std::vector<Band> &bands, int64_t startZ,
                                    double ticksPerInch, std::optional<int64_t> endZ)
{
    // The path is found link by link: a window holds every grid height the path can have at the
    // farthest step one more link reaches, each with the height it came from, so a link's end
    // is chosen for the links after it, not only for itself (over a crest the best end of a
    // segment lies high in the band, in a valley low). The path is then read back from the end.
    const int64_t n = int64_t(bands.size());
    const int64_t unbounded = std::numeric_limits<int64_t>::max();
    // Every band's grid heights, worked out once: links look at a band more than once.
    std::vector<int64_t> ticksLo(size_t(n) + 1, -unbounded), ticksHi(size_t(n) + 1, unbounded);
    for (int64_t k = 0; k < n; ++k) {
        ticksLo[size_t(k)] = TicksAtOrAbove(bands[size_t(k)].low, ticksPerInch);
        ticksHi[size_t(k)] = TicksAtOrBelow(bands[size_t(k)].high, ticksPerInch);
    }
    const auto bandTicks = [&](int64_t k, int64_t &lo, int64_t &hi) {
        lo = ticksLo[size_t(k)];
        hi = ticksHi[size_t(k)];
    };
    std::vector<Window> windows{{0, {{startZ, -1}}}};
    while (windows.back().step < n) {
        const Window &from = windows.back();
        const int64_t a = from.step;
        int64_t bandLo, bandHi;
        bandTicks(a, bandLo, bandHi);
        std::vector<Cone> cones;
        for (size_t i = 0; i < from.heights.size(); ++i) {
            if (from.heights[i].z >= bandLo && from.heights[i].z <= bandHi)
                cones.push_back({int32_t(i), double(from.heights[i].z)});
        }
        if (cones.empty()) {
            // No height reached here lies within the band that follows: a vertical move at this
            // point into that band (to evenly chosen heights of it when it is wide), from the
            // nearest height reached.
            Window up{a, {}};
            const int64_t count = std::min<int64_t>(bandHi - bandLo + 1, kMostStarts);
            for (int64_t k = 0; k < count; ++k) {
                const int64_t z =
                    count == 1 ? bandLo : bandLo + k * (bandHi - bandLo) / (count - 1);
                int32_t nearest = 0;
                for (size_t i = 1; i < from.heights.size(); ++i) {
                    if (std::llabs(from.heights[i].z - z) <
                        std::llabs(from.heights[size_t(nearest)].z - z))
                        nearest = int32_t(i);
                }
                up.heights.push_back({z, nearest});
            }
            windows.push_back(std::move(up));
            continue;
        }
        if (cones.size() > kMostStarts) {
            std::vector<Cone> chosen;
            for (size_t k = 0; k < kMostStarts; ++k)
                chosen.push_back(cones[k * (cones.size() - 1) / (kMostStarts - 1)]);
            cones = std::move(chosen);
        }
        // Extend the link interval by interval, keeping each start's cone of slopes that stays
        // within every band so far; remember the farthest end some cone reaches at a grid height,
        // and the farthest one from which the next link goes on without a vertical move.
        const int32_t firstStart = cones.front().start;
        int64_t bestEnd = -1, smoothEnd = -1;
        // The spans at the farthest end reached and at the farthest smooth one, and two for the
        // step at hand: four slots, so no step copies them.
        std::array<Spans, 4> slots;
        size_t best = 0, smooth = 1;
        for (int64_t k = a; k < n; ++k) {
            const double low = bands[size_t(k)].low * ticksPerInch;
            const double high = bands[size_t(k)].high * ticksPerInch;
            const double toEnd = 1.0 / double(k + 1 - a);
            const double toStart = k > a ? 1.0 / double(k - a) : 0.0;
            size_t open = 0;
            for (size_t i = 0; i < cones.size(); ++i) {
                // Worked on in locals and stored whole: no load of a half-written cone.
                const double lowRise = low - cones[i].z, highRise = high - cones[i].z;
                double lowSlope = cones[i].lowSlope, highSlope = cones[i].highSlope;
                if (k > a) {
                    lowSlope = std::max(lowSlope, lowRise * toStart);
                    highSlope = std::min(highSlope, highRise * toStart);
                }
                lowSlope = std::max(lowSlope, lowRise * toEnd);
                highSlope = std::min(highSlope, highRise * toEnd);
                if (lowSlope <= highSlope)
                    cones[open++] = {cones[i].start, cones[i].z, lowSlope, highSlope};
            }
            cones.resize(open);
            // A cone that stays open long past the last end with a grid height is not searched
            // to its end: the link ends where it last fitted.
            if (cones.empty() || (bestEnd > 0 && k - bestEnd > 4 * (bestEnd - a) + 256))
                break;
            size_t r = 0;
            while (r == best || r == smooth)
                ++r;
            size_t o = r + 1;
            while (o == best || o == smooth)
                ++o;
            Spans &reached = slots[r], &onward = slots[o];
            reached.count = onward.count = 0;
            const double d = double(k + 1 - a);
            for (const Cone &cone : cones) {
                const int64_t lo = Ceiling(cone.z + cone.lowSlope * d - kRounding);
                const int64_t hi = Floor(cone.z + cone.highSlope * d + kRounding);
                if (lo > hi)
                    continue;
                reached.span[reached.count++] = {lo, hi, cone.start};
                const Span next{std::max(lo, ticksLo[size_t(k + 1)]),
                                std::min(hi, ticksHi[size_t(k + 1)]), cone.start};
                if (next.lo <= next.hi)
                    onward.span[onward.count++] = next;
            }
            if (reached.count > 0) {
                bestEnd = k + 1;
                best = r;
            }
            if (onward.count > 0) {
                smoothEnd = k + 1;
                smooth = o;
            }
        }
        // A vertical move costs a line as a new link does: end where the next one can go on
        // without it, when there is such an end.
        if (smoothEnd > 0) {
            windows.push_back({smoothEnd, EndWindow(slots[smooth])});
        } else if (bestEnd > 0) {
            windows.push_back({bestEnd, EndWindow(slots[best])});
        } else {
            // Cannot happen with bands at least a tick wide; go on from the lowest height within
            // the band at the next point rather than loop.
            windows.push_back({a + 1, {{bandLo, firstStart}}});
        }
    }
    // Read the path back from the height asked for at the end, or the nearest to it that is
    // reached (the vertical move to it is then short); without one, from the lowest: the cut
    // ends as close to the relief as it may.
    const std::vector<Reached> &last = windows.back().heights;
    int32_t at = 0;
    for (size_t i = 1; i < last.size() && endZ; ++i) {
        if (std::llabs(last[i].z - *endZ) < std::llabs(last[size_t(at)].z - *endZ))
            at = int32_t(i);
    }
    std::vector<BandVertex> vertices(windows.size() - 1);
    for (size_t w = windows.size() - 1; w > 0; --w) {
        const Reached &r = windows[w].heights[size_t(at)];
        vertices[w - 1] = {windows[w].step, r.z};
        at = r.parent;
    }
    return vertices;
}
