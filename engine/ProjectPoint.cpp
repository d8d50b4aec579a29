#include "engine/ProjectPoint.h"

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

const Tilt &TiltCache::For(float degrees)
{
    if (degrees != degrees_) {
        const double t = degrees / kDegreesPerRadian;
        degrees_ = degrees;
        tilt_.cosine = std::cos(t);
        tilt_.sine = std::sin(t);
    }
    return tilt_;
}

int CanvasPos(double v)
{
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

ScreenPoint ProjectPoint(const ProjectionInput &p, const Tilt &tilt, int width, int height)
{
    const int halfW = width / 2;
    const int halfH = height / 2;
    const float scaledX = static_cast<float>(width * (double(p.toolX) / p.sizeX));
    const float x0 = static_cast<float>(double(scaledX) - halfW);
    const float scaledY = static_cast<float>(height * (double(p.toolY) / p.sizeY));
    const float y0 = static_cast<float>(halfH - double(scaledY));
    ScreenPoint screen;
    screen.z = static_cast<float>(-(double(height) * p.depthFraction * p.cutDepth));

    const float rx = static_cast<float>(kCosTurn * x0 + kSinTurn * y0);
    const float ry = static_cast<float>(kCosTurn * y0 - kSinTurn * x0);
    const float sy = static_cast<float>(tilt.cosine * ry - tilt.sine * screen.z);

    screen.x = static_cast<float>(halfW + rx / 1.3);
    screen.y = static_cast<float>(halfH + sy / 1.6);
    screen.flatY = static_cast<float>(halfH + ry * 0.5);
    return screen;
}

void DrawStartMarker(const ScreenPoint &p, MillCanvas &canvas)
{
    canvas.Ellipse(CanvasPos(p.x - 16.0), CanvasPos(p.flatY - 16.0), CanvasPos(p.x + 16.0),
                   CanvasPos(p.flatY + 16.0));
    canvas.MoveTo(CanvasPos(p.x), CanvasPos(p.y));
    canvas.LineTo(CanvasPos(p.x), CanvasPos(p.y));
}
