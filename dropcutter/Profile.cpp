#include "dropcutter/Profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// The grid seen from a line: "along" pixels follow the line, "across" pixels lie beside it.
// Along an X line the along index is the column and the across index the row; along a Y line
// the along index counts rows from the bottom (along = H - 1 - row) and the across index is the
// column. Edges are taken from the grid's own formulas, so distances match DropCutterPlain's.
struct LineView {
    const DepthGrid &grid;
    bool alongX;
    int alongCount() const { return alongX ? grid.Width() : grid.Height(); }
    int acrossCount() const { return alongX ? grid.Height() : grid.Width(); }
    // Low edge of along pixel a (a = alongCount() gives the high edge of the last one).
    double AlongEdge(int a) const
    {
        return alongX ? grid.ColumnLeft(a) : grid.RowBottom(grid.Height() - 1 - a);
    }
    double AcrossLow(int c) const { return alongX ? grid.RowBottom(c) : grid.ColumnLeft(c); }
    double AcrossHigh(int c) const
    {
        return alongX ? grid.RowBottom(c - 1) : grid.ColumnLeft(c + 1);
    }
    double Z(int a, int c) const
    {
        return alongX ? grid.Z(a, c) : grid.Z(c, grid.Height() - 1 - a);
    }
};

double Gap(double low, double high, double v)
{
    return SpanGap(low, high, v, v);
}

} // namespace

void ProfilePlain(const DepthGrid &grid, const Cutter &cutter, const AxisLine &line,
                  const std::vector<double> &s, std::vector<double> &h)
{
    h.resize(s.size());
    for (size_t p = 0; p < s.size(); ++p) {
        h[p] = line.alongX ? DropCutterPlain(grid, cutter, s[p], line.at)
                           : DropCutterPlain(grid, cutter, line.at, s[p]);
    }
}

void ProfileFast(const DepthGrid &grid, const Cutter &cutter, const AxisLine &line,
                 const std::vector<double> &s, std::vector<double> &h)
{
    h.assign(s.size(), kNone);
    if (grid.Empty() || !(cutter.radius >= 0) || s.empty())
        return;
    const LineView view{grid, line.alongX};
    const int alongCount = view.alongCount();
    const double r = cutter.radius;
    const double r2 = r * r;
    const bool ball = cutter.shape == CutterShape::Ball;

    std::vector<double> edges(size_t(alongCount) + 1);
    for (int a = 0; a <= alongCount; ++a)
        edges[size_t(a)] = view.AlongEdge(a);

    // The rows beside the line within reach, nearest first: for the ball, the nearest rows set a
    // high mark early that lets the farther ones be skipped.
    struct Beside {
        int index;
        double gap2;
    };
    std::vector<Beside> beside;
    for (int c = 0; c < view.acrossCount(); ++c) {
        const double gap = Gap(view.AcrossLow(c), view.AcrossHigh(c), line.at);
        if (gap * gap <= r2)
            beside.push_back({c, gap * gap});
    }
    std::stable_sort(beside.begin(), beside.end(),
                     [](const Beside &a, const Beside &b) { return a.gap2 < b.gap2; });

    std::vector<double> z(static_cast<size_t>(alongCount));
    // The window's pixels that no later, higher pixel hides, highest first: a queue in
    // highest[head, tail) (every pixel enters it at most once per row).
    std::vector<int> highest(static_cast<size_t>(alongCount) + 1);
    for (const Beside &row : beside) {
        for (int a = 0; a < alongCount; ++a)
            z[size_t(a)] = view.Z(a, row.index);
        const double dy2 = row.gap2;
        // The highest tip height any pixel of this row can ask for: one right beside the axis.
        const double nearRise = std::sqrt(r2 - dy2);
        const auto reaches = [&](int a, double x) {
            const double gap = Gap(edges[size_t(a)], edges[size_t(a) + 1], x);
            return gap * gap + dy2 <= r2;
        };
        // The window [lo, hi) of pixels within reach slides along as x grows.
        int lo = 0, hi = 0;
        size_t head = 0, tail = 0;
        for (size_t p = 0; p < s.size(); ++p) {
            const double x = s[p];
            while (hi < alongCount) {
                if (reaches(hi, x)) {
                    while (tail > head && z[size_t(highest[tail - 1])] <= z[size_t(hi)])
                        --tail;
                    highest[tail++] = hi;
                    ++hi;
                } else if (x > edges[size_t(hi) + 1]) {
                    // Left behind before it came within reach (the row is far from the line).
                    ++hi;
                    lo = hi;
                    head = tail = 0;
                } else {
                    break;
                }
            }
            while (lo < hi && x > edges[size_t(lo) + 1] && !reaches(lo, x)) {
                if (tail > head && highest[head] == lo)
                    ++head;
                ++lo;
            }
            if (tail == head)
                continue;
            const double top = z[size_t(highest[head])];
            if (!ball) {
                h[p] = std::max(h[p], top);
                continue;
            }
            if (top - r + nearRise <= h[p])
                continue;
            double best = h[p];
            for (int a = lo; a < hi; ++a) {
                const double za = z[size_t(a)];
                if (za - r + nearRise <= best)
                    continue;
                const double gap = Gap(edges[size_t(a)], edges[size_t(a) + 1], x);
                best = std::max(best, za - r + std::sqrt(r2 - (gap * gap + dy2)));
            }
            h[p] = best;
        }
    }
}

std::vector<double> IntervalMaxima(const DepthGrid &grid, const Cutter &cutter,
                                   const AxisLine &line, const std::vector<double> &s, bool fast)
{
    if (s.size() < 2)
        return {};
    // The points to evaluate: the ends of every interval and the pixel edges inside it, in
    // order; first[k] is the index of s[k] among them.
    std::vector<double> points;
    std::vector<size_t> first(s.size());
    const LineView view{grid, line.alongX};
    const int alongCount = grid.Empty() ? -1 : view.alongCount();
    int a = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        if (k > 0) {
            while (a <= alongCount && !(view.AlongEdge(a) > s[k - 1]))
                ++a;
            while (a <= alongCount && view.AlongEdge(a) < s[k]) {
                points.push_back(view.AlongEdge(a));
                ++a;
            }
        }
        first[k] = points.size();
        points.push_back(s[k]);
    }
    std::vector<double> h;
    if (fast)
        ProfileFast(grid, cutter, line, points, h);
    else
        ProfilePlain(grid, cutter, line, points, h);
    std::vector<double> maxima(s.size() - 1);
    for (size_t k = 0; k + 1 < s.size(); ++k)
        maxima[k] = *std::max_element(h.begin() + ptrdiff_t(first[k]),
                                      h.begin() + ptrdiff_t(first[k + 1]) + 1);
    return maxima;
}
