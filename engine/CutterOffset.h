#pragma once
// The cutter footprint corrections: a ring of 31 samples at the cutter's radius.

#include "engine/EngineState.h"
#include "engine/PictureRaster.h"

// The smallest of DepthFraction (the centre sample) and the ring samples.
float EndMillOffset(const EngineState &s, const PictureRaster &picture);

// DepthFraction, or the depth fraction of the ring sample whose depth plus the cutter radius
// lies furthest below the centre's depth (inches), when any does.
float BallMillOffset(const EngineState &s, const PictureRaster &picture);
