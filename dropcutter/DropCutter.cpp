#include "dropcutter/DropCutter.h"

#include <algorithm>

namespace {

// The pixel index whose span holds coordinate v of an axis of `count` pixels over `size` inches,
// clamped to [-1, count]: the window is widened by one on each side, so that a rounding of
// v * count / size never leaves out a pixel that the exact distance test accepts.
int ClampedIndex(double v, int count, double size)
{
    const double index = std::floor(v * count / size);
    if (!(index > -1))
        return -1;
    if (index > count)
        return count;
    return static_cast<int>(index);
}

// Calls visit(i, j) for every pixel that may lie within reach of box: a few more than the
// exact distance test accepts, never fewer.
template <typename Visit>
void ForEachPixelNear(const DepthGrid &grid, const Box &box, double reach, Visit visit)
{
    const PixelWindow w = PixelsNear(grid, box, reach);
    for (int j = w.j0; j <= w.j1; ++j)
        for (int i = w.i0; i <= w.i1; ++i)
            visit(i, j);
}

} // namespace

PixelWindow PixelsNear(const DepthGrid &grid, const Box &box, double reach)
{
    const int W = grid.Width(), H = grid.Height();
    PixelWindow w;
    w.i0 = std::max(0, ClampedIndex(box.left - reach, W, grid.SizeX()) - 1);
    w.i1 = std::min(W - 1, ClampedIndex(box.right + reach, W, grid.SizeX()) + 1);
    // Rows count downward from the top edge.
    w.j0 = std::max(0, ClampedIndex(grid.SizeY() - (box.top + reach), H, grid.SizeY()) - 1);
    w.j1 = std::min(H - 1, ClampedIndex(grid.SizeY() - (box.bottom - reach), H, grid.SizeY()) + 1);
    return w;
}

double DropCutterPlain(const DepthGrid &grid, const Cutter &cutter, const Box &axis)
{
    double h = -std::numeric_limits<double>::infinity();
    if (grid.Empty() || !(cutter.radius >= 0))
        return h;
    ForEachPixelNear(grid, axis, cutter.radius, [&](int i, int j) {
        const double d2 = BoxGapSquared(grid.PixelBox(i, j), axis);
        h = std::max(h, PixelTipHeight(cutter, grid.Z(i, j), d2));
    });
    return h;
}

HeightBounds SegmentHeightBounds(const DepthGrid &grid, const Cutter &cutter, double x0, double y0,
                                 double x1, double y1, double slack)
{
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    HeightBounds bounds{kNone, kNone};
    if (grid.Empty() || !(cutter.radius >= 0))
        return bounds;
    const double r = cutter.radius;
    const Box box{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
    ForEachPixelNear(grid, box, r + slack, [&](int i, int j) {
        const Box pixel = grid.PixelBox(i, j);
        const double z = grid.Z(i, j);
        const double near2 = SegmentGapSquared(pixel, x0, y0, x1, y1);
        if (slack == 0) {
            bounds.upper = std::max(bounds.upper, PixelTipHeight(cutter, z, near2));
        } else {
            const double nearest = std::max(0.0, std::sqrt(near2) - slack);
            bounds.upper = std::max(bounds.upper, PixelTipHeight(cutter, z, nearest * nearest));
        }
        // Within reach of both ends (and so of the whole segment, the distance being convex
        // along it) with slack to spare: every point of the path reaches it.
        const double farthest =
            std::sqrt(std::max(PointGapSquared(pixel, x0, y0), PointGapSquared(pixel, x1, y1))) +
            slack;
        bounds.lower = std::max(bounds.lower, PixelTipHeight(cutter, z, farthest * farthest));
    });
    return bounds;
}
