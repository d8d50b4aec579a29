#pragma once
// The written path along one straight move: the fewest vertices on the output grid that keep the
// cut within a band over every interval of the move.

#include <cstdint>
#include <optional>
#include <vector>

// Coordinates of the output grid: the program writes four decimals, so a tick is 0.0001 inch.
// A program in millimetres writes three, a tick of 0.001 mm: 25400 ticks to the inch.
constexpr double kTicksPerInch = 10000;

// What the cut must keep to over one interval of a move: z >= low everywhere in it (the cutter
// enters no pixel's column) and z <= high (it stays within the tolerance). Inches.
struct Band {
    double low;
    double high;
};

// One vertex of a move's polyline: step is the output grid point along the move (0 at its
// start), z the height in ticks.
struct BandVertex {
    int64_t step;
    int64_t z;
};

// The lowest tick at or above z inches and the highest at or below it, on a grid of ticksPerInch.
int64_t TicksAtOrAbove(double z, double ticksPerInch = kTicksPerInch);
int64_t TicksAtOrBelow(double z, double ticksPerInch = kTicksPerInch);

// Fits the path over a move of bands.size() unit steps, bands[k] holding from step k to step
// k + 1, starting at height startZ (ticks), which must lie within bands[0]. The path is made of
// straight segments between grid points, as few as the bands allow, and of vertical moves at a
// grid point where the band changes by more than a segment can follow (both heights then lie
// within the bands on either side of that point). Returns the vertices after the start, in
// order; the last one is at step bands.size(), at height endZ when the path can end there with
// as few segments (else as near to it as it can), or without endZ at the lowest it can. Each band
// must be at least one tick wide. The heights are ticks of a grid of ticksPerInch.
std::vector<BandVertex> FitPolyline(const std::vector<Band> &bands, int64_t startZ,
                                    double ticksPerInch = kTicksPerInch,
                                    std::optional<int64_t> endZ = std::nullopt);

// The height (ticks) the path may start at over bands[0]: the lowest allowed one.
int64_t StartHeight(const Band &band, double ticksPerInch = kTicksPerInch);
