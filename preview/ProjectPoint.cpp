/*
 * Maps a tool position to preview pixels: scaled about the canvas centre, turned, tilted together
 * with its depth, then compressed per axis. ProjectPoint leaves its results in EngineState and
 * DrawStartMarker reads them there, so the point must be projected first. CanvasPos turns those
 * results into int coordinates.
 */
#include "preview/ProjectPoint.h"

#include <climits>
#include <cmath>

namespace {
// The preview turns the area by 45 degrees and converts degrees at 57.3 to the radian: this is
// the program's own convention, kept because it fixes where every point lands, not a typo for pi.
constexpr double kDegreesPerRadian = 57.3;
const double kTurn = 45.0 / kDegreesPerRadian;
const double kCosTurn = std::cos(kTurn);
const double kSinTurn = std::sin(kTurn);
} // namespace

int CanvasPos(double v)
{
    // Casting NaN or an out-of-range double to int is undefined behaviour, so those values are
    // settled before the cast.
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

void ProjectPoint(EngineState &s, int width, int height)
{
    const int halfW = width / 2;
    const int halfH = height / 2;
    const float scaledX = static_cast<float>(width * (double(s.ToolX) / s.SizeX));
    const float x0 = static_cast<float>(double(scaledX) - halfW);
    const float scaledY = static_cast<float>(height * (double(s.ToolY) / s.SizeY));
    const float y0 = static_cast<float>(halfH - double(scaledY));
    s.ScreenZ = static_cast<float>(-(double(height) * s.DepthFraction * s.CutDepth));

    const float rx = static_cast<float>(kCosTurn * x0 + kSinTurn * y0);
    const float ry = static_cast<float>(kCosTurn * y0 - kSinTurn * x0);

    // TiltCos and TiltSin belong to the angle in TiltCached: the three must change together, or
    // stale values get used.
    if (s.TiltDegrees != s.TiltCached) {
        const double t = s.TiltDegrees / kDegreesPerRadian;
        s.TiltCached = s.TiltDegrees;
        s.TiltCos = std::cos(t);
        s.TiltSin = std::sin(t);
    }
    const float sy = static_cast<float>(s.TiltCos * ry - s.TiltSin * s.ScreenZ);

    s.ScreenX = static_cast<float>(halfW + rx / 1.3);
    s.ScreenY = static_cast<float>(halfH + sy / 1.6);
    // At 1600 x 1200, ToolX = SizeX with ToolY = SizeY / 2 gives x0 = 800, y0 = 0, ry about -566
    // and FlatScreenY about 317.
    s.FlatScreenY = static_cast<float>(halfH + ry * 0.5);
}

void DrawStartMarker(const EngineState &s, MillCanvas &canvas)
{
    canvas.Ellipse(CanvasPos(s.ScreenX - 16.0), CanvasPos(s.FlatScreenY - 16.0),
                   CanvasPos(s.ScreenX + 16.0), CanvasPos(s.FlatScreenY + 16.0));
    canvas.MoveTo(CanvasPos(s.ScreenX), CanvasPos(s.ScreenY));
    canvas.LineTo(CanvasPos(s.ScreenX), CanvasPos(s.ScreenY));
}
