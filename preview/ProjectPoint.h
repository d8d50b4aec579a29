#pragma once
// The pseudo-3D view of a tool position on the millcut preview, and the start marker.

#include "engine/EngineState.h"
#include "engine/MillCanvas.h"

// Sets ScreenX, ScreenY, FlatScreenY and ScreenZ of s (canvas pixels) from ToolX, ToolY,
// SizeX, SizeY, DepthFraction, CutDepth and TiltDegrees, on a canvas of width x height.
void ProjectPoint(EngineState &s, int width, int height);

// The circle at the untilted, depth-free position of the point, then MoveTo and LineTo at
// its drawn position.
void DrawStartMarker(const EngineState &s, MillCanvas &canvas);

// A canvas position: truncated toward zero, held within the int range.
int CanvasPos(double v);
