#pragma once
// The drop-cutter: the lowest height at which a flat end mill or a ball, lowered along its axis,
// enters no pixel's column (the pixel's closed rectangle and everything below its Z).

#include <algorithm>
#include <cmath>
#include <limits>

#include "dropcutter/DepthGrid.h"
#include "words/Cutter.h"

// How far the closed span [low, high] lies from the closed span [from, to]; 0 where they meet.
// (Plain comparisons: the values are never NaN, and the library's fmax is a call.)
inline double SpanGap(double low, double high, double from, double to)
{
    const double below = low - to, above = from - high;
    const double gap = below > above ? below : above;
    return gap > 0.0 ? gap : 0.0;
}

// The squared distance between two closed boxes (0 where they touch or overlap).
inline double BoxGapSquared(const Box &a, const Box &b)
{
    const double dx = SpanGap(a.left, a.right, b.left, b.right);
    const double dy = SpanGap(a.bottom, a.top, b.bottom, b.top);
    return dx * dx + dy * dy;
}

// The squared distance from the point (x, y) to a closed box, and from the segment (x0, y0)-(x1,
// y1) to it: 0 where they meet, else the nearest of the segment's ends to the box and the box's
// corners to the segment.
inline double PointGapSquared(const Box &b, double x, double y)
{
    return BoxGapSquared(b, Box{x, x, y, y});
}

inline double SegmentGapSquared(const Box &b, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - b.left, b.right - x0, y0 - b.bottom, b.top - y0};
    double t0 = 0, t1 = 1;
    bool meets = true;
    for (int k = 0; k < 4 && meets; ++k) {
        if (p[k] == 0) {
            meets = q[k] >= 0;
        } else if (p[k] < 0) {
            t0 = std::max(t0, q[k] / p[k]);
        } else {
            t1 = std::min(t1, q[k] / p[k]);
        }
    }
    if (meets && t0 <= t1)
        return 0;
    double best = std::min(PointGapSquared(b, x0, y0), PointGapSquared(b, x1, y1));
    const double length2 = dx * dx + dy * dy;
    const double corners[4][2] = {
        {b.left, b.bottom}, {b.left, b.top}, {b.right, b.bottom}, {b.right, b.top}};
    for (const auto &c : corners) {
        const double t = length2 > 0
                             ? std::clamp(((c[0] - x0) * dx + (c[1] - y0) * dy) / length2, 0.0, 1.0)
                             : 0.0;
        const double ex = x0 + t * dx - c[0], ey = y0 + t * dy - c[1];
        best = std::min(best, ex * ex + ey * ey);
    }
    return best;
}

// A pixel this far beyond the rim (inches) still counts as within reach: a distance worked out
// from rounded coordinates may come out a few units in the last place beyond a rim that touches
// the pixel exactly, and the simulation counts a cell centre on the rim as under the cutter.
constexpr double kRimSlack = 1e-9;

// The tip height that a pixel of top z at squared distance d2 from the axis asks of the cutter;
// -infinity when it lies beyond the radius (and kRimSlack). A flat end mill rests on z; a ball
// of radius r rests on the rectangle's nearest point, so its tip is at z - r + sqrt(r*r - d2)
// (z - r on the rim and beyond it within the slack).
inline double PixelTipHeight(const Cutter &cutter, double z, double d2)
{
    const double reach = cutter.radius + kRimSlack;
    if (!(d2 <= reach * reach))
        return -std::numeric_limits<double>::infinity();
    if (cutter.shape == CutterShape::Flat)
        return z;
    const double r2 = cutter.radius * cutter.radius;
    return z - cutter.radius + (d2 < r2 ? std::sqrt(r2 - d2) : 0.0);
}

// The pixels, columns i0..i1 and rows j0..j1, that may lie within reach of box: a few more than
// the exact distance test accepts, never fewer (empty when i0 > i1 or j0 > j1).
struct PixelWindow {
    int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
};
PixelWindow PixelsNear(const DepthGrid &grid, const Box &box, double reach);

// The plain drop-cutter, the reference the fast version is held to: every pixel near the axis is
// looked at. axis is where the cutter's axis may be, a point or an axis-aligned segment given as
// a box with no width or height; the result is the tip height that keeps the cutter out of every
// pixel's column wherever on it the axis stands (for a segment: the highest height along it),
// inches; -infinity when no pixel lies within the radius.
double DropCutterPlain(const DepthGrid &grid, const Cutter &cutter, const Box &axis);

inline double DropCutterPlain(const DepthGrid &grid, const Cutter &cutter, double x, double y)
{
    return DropCutterPlain(grid, cutter, Box{x, x, y, y});
}

// What a path that keeps within slack inches of the segment from (x0, y0) to (x1, y1) asks of
// the cutter: upper is at least the highest drop-cutter height anywhere on such a path, lower at
// most the lowest; -infinity where no pixel counts. With slack 0, upper is exactly the highest
// height along the segment itself. Plain: every pixel near the segment is looked at.
struct HeightBounds {
    double upper;
    double lower;
};
HeightBounds SegmentHeightBounds(const DepthGrid &grid, const Cutter &cutter, double x0, double y0,
                                 double x1, double y1, double slack);
