#pragma once
// The pseudo-3D view of a tool position on the millcut preview, and the start marker.

#include <cmath>

#include "engine/MillCanvas.h"

// The preview turns the area by 45 degrees and converts degrees at 57.3 to the radian: this is
// the program's own convention, kept because it fixes where every point lands, not a typo for pi.
inline constexpr double kDegreesPerRadian = 57.3;
inline const double kCosTurn = std::cos(45.0 / kDegreesPerRadian);
inline const double kSinTurn = std::sin(45.0 / kDegreesPerRadian);

// What the projection reads of a tool position: inches, and the depth as a fraction of CutDepth.
struct ProjectionInput {
    float toolX;
    float toolY;
    float sizeX;
    float sizeY;
    float depthFraction;
    float cutDepth;
};

// The cosine and sine of the preview's tilt.
struct Tilt {
    double cosine = 1;
    double sine = 0;
};

// The tilt's cosine and sine for a tilt in degrees, worked out again only when the tilt changes.
class TiltCache {
public:
    const Tilt &For(float degrees)
    {
        if (degrees != degrees_) {
            const double t = degrees / kDegreesPerRadian;
            degrees_ = degrees;
            tilt_.cosine = std::cos(t);
            tilt_.sine = std::sin(t);
        }
        return tilt_;
    }

private:
    float degrees_ = 0;
    Tilt tilt_;
};

// Where a point lands on the preview, canvas pixels: x and y as drawn, z the depth's drop and
// flatY the row of the untilted, depth-free position.
struct ScreenPoint {
    float x;
    float y;
    float z;
    float flatY;
};

// The point of p on a canvas of width x height, turned by 45 degrees and tilted by tilt. (Inline:
// every tool position of a job comes through here.)
inline ScreenPoint ProjectPoint(const ProjectionInput &p, const Tilt &tilt, int width, int height)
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

// The circle at the untilted, depth-free position of the point, then MoveTo and LineTo at
// its drawn position.
void DrawStartMarker(const ScreenPoint &p, MillCanvas &canvas);

// A canvas position: truncated toward zero, held within the int range.
int CanvasPos(double v);
