#pragma once
// The pseudo-3D view of a tool position on the millcut preview, and the start marker.

#include "engine/MillCanvas.h"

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
    const Tilt &For(float degrees);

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

// The point of p on a canvas of width x height, turned by 45 degrees and tilted by tilt.
ScreenPoint ProjectPoint(const ProjectionInput &p, const Tilt &tilt, int width, int height);

// The circle at the untilted, depth-free position of the point, then MoveTo and LineTo at
// its drawn position.
void DrawStartMarker(const ScreenPoint &p, MillCanvas &canvas);

// A canvas position: truncated toward zero, held within the int range.
int CanvasPos(double v);
