#pragma once
// The cutter footprint corrections: a ring of 31 samples at the cutter's radius.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/EngineState.h"
#include "engine/PictureRaster.h"
#include "engine/ZeroedArray.h"

// Depth plus cutter radius (inches) of each red level, for the ball mill, for one depth and
// cutter.
struct BallReach {
    bool valid = false;
    float cutDepth = 0;
    float cutterDiameter = 0;
    float inches[256];
    float shallowest = 0; // the smallest of them
};

// The cutter ring's pixel indices along one axis, by tool coordinate, for one radius, area
// size and picture size.
struct RingIndexCache {
    static constexpr size_t kEntries = 8192;
    // All zero bytes: empty.
    struct Entry {
        bool valid;
        uint32_t toolBits;
        int indices[32];
    };
    float radius = 0;
    float size = 0;
    double slotsPerUnit = 0;
    int n = -1;
    ZeroedArray<Entry> entries;
};

// What the footprint corrections keep from one point to the next: values derived from the job's
// values and the picture's size, each worked out again when what it depends on changes, so a
// fresh cache gives the same results.
struct FootprintCache {
    RingIndexCache columns;
    RingIndexCache rows;
    BallReach ballReach;
};

// The smallest of DepthFraction (the centre sample) and the ring samples, read at ToolX, ToolY
// of s; fills cache as it goes.
float EndMillOffset(const EngineState &s, FootprintCache &cache, const PictureRaster &picture);

// DepthFraction, or the depth fraction of the ring sample whose depth plus the cutter radius
// lies furthest below the centre's depth (inches), when any does; fills cache as it goes.
float BallMillOffset(const EngineState &s, FootprintCache &cache, const PictureRaster &picture);

// The same two rules read plainly, one sample at a time, exactly as they are written: the rules
// of record that the faster readings above are held to. They keep nothing between points.
float ReferenceEndMillOffset(const EngineState &s, const PictureRaster &picture);
float ReferenceBallMillOffset(const EngineState &s, const PictureRaster &picture);
