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

// The heights of a window that start links of the next one: at its farthest step the lowest, the
// middle and the highest; at each earlier step the lowest and the highest. More find hardly any
// longer link on real pictures and cost time on every step.
constexpr size_t kFarthestStarts = 3;
constexpr size_t kEarlierStarts = 2;
// Earlier steps of a link that the next link may start from, as fractions of the link's advance
// back from its end: the next link often reaches farther from a point before the end than from
// the end (on a steady slope, from the top of the band a little way back), and most often from
// one close to the end. A quarter and a sixteenth back write 2-3 % fewer lines on photographs
// than a quarter alone, at about the same time; a half as well saves 1 % more at a sixth more.
constexpr int64_t kEarlierParts[] = {4, 16};
constexpr size_t kMostCones =
    kFarthestStarts + kEarlierStarts * (sizeof(kEarlierParts) / sizeof(kEarlierParts[0]));

// A point the path can reach with a given number of links, and the index of the point of the
// window before it that it is reached from.
struct Reached {
    int64_t step;
    int64_t z;
    int32_t parent;
};

// The points reachable with one link more than the window before: heights at the farthest step,
// and a few at earlier steps.
using Window = std::vector<Reached>;

// The straight lines from one start point over the steps scanned so far: the range of slopes
// (ticks per step) that keeps within every band.
struct Cone {
    int32_t start; // index into the window the link starts from
    int64_t a;     // the step it starts at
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

// The spans of the open cones at one step; empty ones left out.
struct Spans {
    std::array<Span, kMostCones> span;
    size_t count = 0;
};

// The lowest and the highest height from which the next link can start at one step of a link,
// and where they come from.
struct Onward {
    bool any = false;
    int64_t lo = 0, hi = 0;
    int32_t loStart = 0, hiStart = 0;
};

// The heights reachable at step from spans, lowest first: each height from the first span that
// holds it.
void AddEndWindow(Spans spans, int64_t step, Window &window)
{
    std::stable_sort(spans.span.begin(), spans.span.begin() + std::ptrdiff_t(spans.count),
                     [](const Span &a, const Span &b) { return a.lo < b.lo; });
    const size_t first = window.size();
    for (size_t i = 0; i < spans.count; ++i) {
        const Span &span = spans.span[i];
        const int64_t from =
            window.size() == first ? span.lo : std::max(span.lo, window.back().z + 1);
        for (int64_t z = from; z <= span.hi; ++z)
            window.push_back({step, z, span.start});
    }
}

// The cones that start the next link from window: evenly chosen heights within their bands.
std::vector<Cone> StartingCones(const Window &window, const std::vector<int64_t> &ticksLo,
                                const std::vector<int64_t> &ticksHi)
{
    std::vector<Cone> cones;
    const int64_t farthest = window.back().step;
    for (size_t i = 0; i < window.size();) {
        const int64_t step = window[i].step;
        std::vector<int32_t> within;
        for (; i < window.size() && window[i].step == step; ++i) {
            if (window[i].z >= ticksLo[size_t(step)] && window[i].z <= ticksHi[size_t(step)])
                within.push_back(int32_t(i));
        }
        const size_t most = step == farthest ? kFarthestStarts : kEarlierStarts;
        const size_t count = std::min(most, within.size());
        for (size_t k = 0; k < count; ++k) {
            const int32_t at = within[count == 1 ? 0 : k * (within.size() - 1) / (count - 1)];
            cones.push_back({at, step, double(window[size_t(at)].z)});
        }
    }
    return cones;
}

// The search for the path over one move's bands. The path is found link by link: a window holds
// grid points the path can reach with one more link (every height at the farthest step it
// reaches, and the lowest and highest at a few steps before), each with the point it came from,
// so a link's end is chosen for the links after it, not only for itself (over a crest the best
// end of a segment lies high in the band, in a valley low, and sometimes before the farthest
// step). The path is then read back from the end.
class PathSearch {
public:
    PathSearch(const std::vector<Band> &bands, double ticksPerInch)
        : bands_(bands), ticksPerInch_(ticksPerInch), n_(int64_t(bands.size()))
    {
        // Every band's grid heights, worked out once: links look at a band more than once.
        const int64_t unbounded = std::numeric_limits<int64_t>::max();
        ticksLo_.assign(size_t(n_) + 1, -unbounded);
        ticksHi_.assign(size_t(n_) + 1, unbounded);
        for (int64_t k = 0; k < n_; ++k) {
            ticksLo_[size_t(k)] = TicksAtOrAbove(bands[size_t(k)].low, ticksPerInch);
            ticksHi_[size_t(k)] = TicksAtOrBelow(bands[size_t(k)].high, ticksPerInch);
        }
        // 1 / d for the distances along the move.
        for (size_t d = inverse_.size(); d < size_t(n_) + 2; ++d)
            inverse_.push_back(1.0 / double(d));
    }

    std::vector<BandVertex> Fit(int64_t startZ, std::optional<int64_t> endZ)
    {
        std::vector<Window> windows{{{0, startZ, -1}}};
        while (windows.back().back().step < n_) {
            const Window &from = windows.back();
            std::vector<Cone> cones = StartingCones(from, ticksLo_, ticksHi_);
            Window next = cones.empty() ? VerticalMove(from) : NextLink(from, cones);
            windows.push_back(std::move(next));
        }
        return ReadBack(windows, endZ);
    }

private:
    // Where the scan of one link got to: the first step a cone starts at, the farthest end some
    // cone reaches at a grid height and the farthest from which the next link goes on without a
    // vertical move (-1 when none), and the slots holding their spans.
    struct Scan {
        int64_t first = 0;
        int64_t bestEnd = -1, smoothEnd = -1;
        size_t best = 0, smooth = 1;
    };

    // No height reached lies within the band that follows it: a vertical move at the farthest
    // point into that band (to evenly chosen heights of it when it is wide), from the nearest
    // height reached there.
    Window VerticalMove(const Window &from) const
    {
        const int64_t farthest = from.back().step;
        const int64_t bandLo = ticksLo_[size_t(farthest)], bandHi = ticksHi_[size_t(farthest)];
        Window up;
        const int64_t count = std::min<int64_t>(bandHi - bandLo + 1, kFarthestStarts);
        for (int64_t k = 0; k < count; ++k) {
            const int64_t z = count == 1 ? bandLo : bandLo + k * (bandHi - bandLo) / (count - 1);
            size_t nearest = from.size() - 1;
            for (size_t i = 0; i < from.size(); ++i) {
                if (from[i].step == farthest &&
                    std::llabs(from[i].z - z) < std::llabs(from[nearest].z - z))
                    nearest = i;
            }
            up.push_back({farthest, z, int32_t(nearest)});
        }
        return up;
    }

    // The window one link on from the window whose farthest step is farthest, through cones.
    Window NextLink(const Window &from, std::vector<Cone> &cones)
    {
        const int64_t farthest = from.back().step;
        const Scan scan = ScanLink(cones, farthest);
        // A vertical move costs a line as a new link does: end where the next one can go on
        // without it, when there is such an end; from a few steps before it too.
        Window next;
        const int64_t end = scan.smoothEnd > 0 ? scan.smoothEnd : scan.bestEnd;
        if (end < 0) {
            // Cannot happen with bands at least a tick wide; go on from the lowest height within
            // the band at the next point rather than loop.
            next.push_back({farthest + 1, ticksLo_[size_t(farthest)], 0});
            return next;
        }
        for (int64_t part : kEarlierParts) {
            const int64_t step = end - (end - farthest) / part;
            if (step <= farthest || step >= end || (!next.empty() && next.back().step >= step))
                continue;
            if (size_t(step - scan.first) >= onwardAt_.size())
                continue;
            const Onward &at = onwardAt_[size_t(step - scan.first)];
            if (!at.any)
                continue;
            next.push_back({step, at.lo, at.loStart});
            if (at.hi != at.lo)
                next.push_back({step, at.hi, at.hiStart});
        }
        std::stable_sort(next.begin(), next.end(),
                         [](const Reached &x, const Reached &y) { return x.step < y.step; });
        AddEndWindow(scan.smoothEnd > 0 ? slots_[scan.smooth] : slots_[scan.best], end, next);
        return next;
    }

    // Extends the link interval by interval, keeping each start's cone of slopes that stays
    // within every band so far; remembers the farthest end some cone reaches at a grid height,
    // and the farthest one from which the next link goes on without a vertical move.
    Scan ScanLink(std::vector<Cone> &cones, int64_t farthest)
    {
        Scan scan;
        scan.first = farthest;
        for (const Cone &cone : cones)
            scan.first = std::min(scan.first, cone.a);
        // Indexed by step - first, filled as the scan goes.
        onwardAt_.assign(1, Onward{});
        for (int64_t k = scan.first; k < n_; ++k) {
            Narrow(cones, k);
            // A cone that stays open long past the last end with a grid height is not searched
            // to its end: the link ends where it last fitted.
            if (cones.empty() ||
                (scan.bestEnd > 0 && k - scan.bestEnd > 4 * (scan.bestEnd - farthest) + 256))
                break;
            // The spans at the farthest end reached and at the farthest smooth one, and two for
            // the step at hand: four slots, so no step copies them.
            size_t r = 0;
            while (r == scan.best || r == scan.smooth)
                ++r;
            size_t o = r + 1;
            while (o == scan.best || o == scan.smooth)
                ++o;
            Spans &reached = slots_[r], &onward = slots_[o];
            reached.count = onward.count = 0;
            Onward &here = onwardAt_.emplace_back();
            // Before the farthest step of the window no link ends and none of the next starts.
            if (k + 1 <= farthest)
                continue;
            Reach(cones, k, reached, onward, here);
            if (reached.count > 0) {
                scan.bestEnd = k + 1;
                scan.best = r;
            }
            if (onward.count > 0) {
                scan.smoothEnd = k + 1;
                scan.smooth = o;
            }
        }
        return scan;
    }

    // Narrows every cone started by step k to the slopes that keep within band k; closes those
    // left with none.
    void Narrow(std::vector<Cone> &cones, int64_t k) const
    {
        const double low = bands_[size_t(k)].low * ticksPerInch_;
        const double high = bands_[size_t(k)].high * ticksPerInch_;
        const double *inverse = inverse_.data();
        size_t open = 0;
        for (size_t i = 0; i < cones.size(); ++i) {
            const Cone cone = cones[i];
            if (cone.a > k) {
                cones[open++] = cone;
                continue;
            }
            // Worked on in locals and stored whole: no load of a half-written cone.
            const double lowRise = low - cone.z, highRise = high - cone.z;
            double lowSlope = cone.lowSlope, highSlope = cone.highSlope;
            if (k > cone.a) {
                const double toStart = inverse[size_t(k - cone.a)];
                lowSlope = std::max(lowSlope, lowRise * toStart);
                highSlope = std::min(highSlope, highRise * toStart);
            }
            const double toEnd = inverse[size_t(k + 1 - cone.a)];
            lowSlope = std::max(lowSlope, lowRise * toEnd);
            highSlope = std::min(highSlope, highRise * toEnd);
            if (lowSlope <= highSlope)
                cones[open++] = {cone.start, cone.a, cone.z, lowSlope, highSlope};
        }
        cones.resize(open);
    }

    // The grid heights the open cones reach at step k + 1, and those of them within band k + 1
    // (from which the next link goes on), with the lowest and highest of these.
    void Reach(const std::vector<Cone> &cones, int64_t k, Spans &reached, Spans &onward,
               Onward &here) const
    {
        for (const Cone &cone : cones) {
            if (cone.a > k)
                continue;
            const double d = double(k + 1 - cone.a);
            const int64_t lo = Ceiling(cone.z + cone.lowSlope * d - kRounding);
            const int64_t hi = Floor(cone.z + cone.highSlope * d + kRounding);
            if (lo > hi)
                continue;
            reached.span[reached.count++] = {lo, hi, cone.start};
            const Span next{std::max(lo, ticksLo_[size_t(k + 1)]),
                            std::min(hi, ticksHi_[size_t(k + 1)]), cone.start};
            if (next.lo > next.hi)
                continue;
            onward.span[onward.count++] = next;
            if (!here.any || next.lo < here.lo)
                here.lo = next.lo, here.loStart = next.start;
            if (!here.any || next.hi > here.hi)
                here.hi = next.hi, here.hiStart = next.start;
            here.any = true;
        }
    }

    // Reads the path back from the height asked for at the end, or the nearest to it that is
    // reached (the vertical move to it is then short); without one, from the lowest: the cut
    // ends as close to the relief as it may.
    std::vector<BandVertex> ReadBack(const std::vector<Window> &windows,
                                     std::optional<int64_t> endZ) const
    {
        const Window &last = windows.back();
        size_t at = last.size() - 1;
        while (at > 0 && last[at - 1].step == n_)
            --at;
        for (size_t i = at + 1; i < last.size() && endZ; ++i) {
            if (std::llabs(last[i].z - *endZ) < std::llabs(last[at].z - *endZ))
                at = i;
        }
        std::vector<BandVertex> vertices(windows.size() - 1);
        for (size_t w = windows.size() - 1; w > 0; --w) {
            const Reached &r = windows[w][at];
            vertices[w - 1] = {r.step, r.z};
            at = size_t(r.parent);
        }
        return vertices;
    }

    const std::vector<Band> &bands_;
    double ticksPerInch_;
    int64_t n_;
    // Kept from move to move on each thread: a move's bands are long, and these would otherwise
    // be mapped afresh, page by page, for every move.
    static thread_local std::vector<int64_t> ticksLo_, ticksHi_;
    static thread_local std::vector<double> inverse_;
    static thread_local std::vector<Onward> onwardAt_;
    std::array<Spans, 4> slots_;
};

thread_local std::vector<int64_t> PathSearch::ticksLo_, PathSearch::ticksHi_;
thread_local std::vector<double> PathSearch::inverse_{0.0};
thread_local std::vector<Onward> PathSearch::onwardAt_;

} // namespace

std::vector<BandVertex> FitPolyline(const std::vector<Band> &bands, int64_t startZ,
                                    double ticksPerInch, std::optional<int64_t> endZ)
{
    return PathSearch(bands, ticksPerInch).Fit(startZ, endZ);
}
