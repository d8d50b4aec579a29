#include "dropcutter/SegmentBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Block bounds are taken this much (inches) nearer than worked out: a distance from rounded
// coordinates to a block may come out a few units in the last place beyond the same distance to
// a pixel inside it, and a bound must never fall below what one of its pixels gives.
constexpr double kBoundSlack = 1e-9;

// A block waiting to be looked at, and the most it can give to either bound.
struct Block {
    double upper, lower;
    int level, bi, bj;
    bool operator<(const Block &other) const { return upper < other.upper; }
};

// The tip height at distance d (clamped at 0) from the axis, for a block's bound.
double TipAt(const Cutter &cutter, double z, double d)
{
    d = std::max(0.0, d - kBoundSlack);
    return PixelTipHeight(cutter, z, d * d);
}

} // namespace

HeightBounds SegmentHeightBoundsFast(const HeightPyramid &pyramid, const Cutter &cutter, double x0,
                                     double y0, double x1, double y1, double slack)
{
    HeightBounds bounds{kNone, kNone};
    const DepthGrid &grid = pyramid.Grid();
    if (grid.Empty() || !(cutter.radius >= 0))
        return bounds;
    const double r = cutter.radius;
    const Box box{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
    // The pixels the plain version looks at, and no others.
    const PixelWindow w = PixelsNear(grid, box, r + slack);
    if (w.i0 > w.i1 || w.j0 > w.j1)
        return bounds;
    // What a pixel gives, exactly as the plain version works it out.
    const auto visit = [&](int i, int j) {
        const Box pixel = grid.PixelBox(i, j);
        const double z = grid.Z(i, j);
        const double near2 = SegmentGapSquared(pixel, x0, y0, x1, y1);
        if (slack == 0) {
            bounds.upper = std::max(bounds.upper, PixelTipHeight(cutter, z, near2));
        } else {
            const double nearest = std::max(0.0, std::sqrt(near2) - slack);
            bounds.upper = std::max(bounds.upper, PixelTipHeight(cutter, z, nearest * nearest));
        }
        const double farthest =
            std::sqrt(std::max(PointGapSquared(pixel, x0, y0), PointGapSquared(pixel, x1, y1))) +
            slack;
        bounds.lower = std::max(bounds.lower, PixelTipHeight(cutter, z, farthest * farthest));
    };
    // Blocks of the window, highest upper bound first; a block is set aside once neither of its
    // bounds can raise the values found (a pixel that only equals them changes nothing).
    std::vector<Block> blocks;
    const auto offer = [&](int level, int bi, int bj) {
        const Box b = pyramid.BlockBox(level, bi, bj);
        const double z = pyramid.Highest(level, bi, bj);
        const double upper =
            TipAt(cutter, z, std::sqrt(SegmentGapSquared(b, x0, y0, x1, y1)) - slack);
        const double lower = TipAt(
            cutter, z,
            std::sqrt(std::max(PointGapSquared(b, x0, y0), PointGapSquared(b, x1, y1))) + slack);
        if (!(upper > bounds.upper) && !(lower > bounds.lower))
            return;
        blocks.push_back({upper, lower, level, bi, bj});
        std::push_heap(blocks.begin(), blocks.end());
    };
    // Start at blocks about the size of the window, so there are few of them.
    const int span = std::max(w.i1 - w.i0, w.j1 - w.j0) + 1;
    int level = 0;
    while (level + 1 < pyramid.Levels() && (1 << level) * 4 < span)
        ++level;
    for (int bj = w.j0 >> level; bj <= (w.j1 >> level); ++bj)
        for (int bi = w.i0 >> level; bi <= (w.i1 >> level); ++bi)
            offer(level, bi, bj);
    while (!blocks.empty()) {
        std::pop_heap(blocks.begin(), blocks.end());
        const Block b = blocks.back();
        blocks.pop_back();
        if (!(b.upper > bounds.upper) && !(b.lower > bounds.lower))
            continue;
        if (b.level == 0) {
            visit(b.bi, b.bj);
            continue;
        }
        for (int dj = 0; dj < 2; ++dj) {
            for (int di = 0; di < 2; ++di) {
                const int ci = 2 * b.bi + di, cj = 2 * b.bj + dj;
                const int low = b.level - 1;
                // Only the window's pixels: blocks of the level below that meet it.
                if (ci > (w.i1 >> low) || cj > (w.j1 >> low) || ci < (w.i0 >> low) ||
                    cj < (w.j0 >> low) || ci >= pyramid.Width(low) || cj >= pyramid.Height(low))
                    continue;
                offer(low, ci, cj);
            }
        }
    }
    return bounds;
}
