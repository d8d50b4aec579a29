/*
 * Draws the start marker, passing each coordinate through a conversion that cannot overflow an
 * int.
 */
#include "engine/ProjectPoint.h"

#include <climits>
#include <cmath>

int CanvasPos(double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) {
        return INT_MIN;
    }
    if (v >= 2147483647.0) {
        return INT_MAX;
    }
    if (v <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

void DrawStartMarker(const ScreenPoint &p, MillCanvas &canvas)
{
    canvas.Ellipse(CanvasPos(p.x - 16.0), CanvasPos(p.flatY - 16.0), CanvasPos(p.x + 16.0),
                   CanvasPos(p.flatY + 16.0));
    canvas.MoveTo(CanvasPos(p.x), CanvasPos(p.y));
    canvas.LineTo(CanvasPos(p.x), CanvasPos(p.y));
}
