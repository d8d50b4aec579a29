#pragma once
// SegmentHeightBounds through the pyramid of block maxima: the same two values, bit for bit, at
// a cost that grows with the pixels that can decide them (those near the segment and high
// enough), not with the area of the segment's bounding box.

#include "dropcutter/DropCutter.h"
#include "dropcutter/HeightPyramid.h"

HeightBounds SegmentHeightBoundsFast(const HeightPyramid &pyramid, const Cutter &cutter, double x0,
                                     double y0, double x1, double y1, double slack);
