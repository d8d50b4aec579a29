#pragma once
// The picture's levels as the relief and the exact job read them: a depth map at full precision.

#include "dropcutter/DepthGrid.h"

class Picture;

// Every pixel's level, row 0 at the top: a depth map's own 16-bit levels (maxLevel 65535),
// otherwise the red byte of each pixel (maxLevel 255). Empty (0 x 0) for an empty picture.
DepthLevels DepthLevelsOf(const Picture &picture);

// A depth map's own 16-bit levels, as the exact job carves them; empty for any other picture,
// whose levels the job reads from its pixels.
DepthLevels DepthMapLevelsOf(const Picture &picture);
