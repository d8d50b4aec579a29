#include "engine/CutterOffset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/JobValues.h"
#include "engine/PixelMapping.h"

namespace {

constexpr int kRingSamples = 31;
// Room for one more sample, so the coordinate loops run over whole pairs.
constexpr int kRingSlots = 32;

// The ring's angles: a 32-bit angle that starts at 0 and grows by 6.283184 / 30 while it is
// below 6.29. That gives 31 samples, the last just short of a full turn, so the first
// direction is sampled twice; users' programs depend on it, so it is kept. The angles are the
// same for every point, so their cosines and sines are worked out once.
struct Ring {
    alignas(16) double cosine[kRingSlots];
    alignas(16) double sine[kRingSlots];
    Ring()
    {
        float a = 0;
        for (int i = 0; i < kRingSlots; ++i) {
            cosine[i] = std::cos(double(a));
            sine[i] = std::sin(double(a));
            a = static_cast<float>(a + 0.20943946666666668);
        }
    }
};
const Ring kRing;

// Outside every picture.
constexpr int kOutside = -1;

// The pixel column (or row) of one ring coordinate, read exactly as the footprint rule says:
// value = n * quotient (or n - n * quotient for a row) rounded to a single, moved to 0.001 when
// below 0 and to n - 0.001 when beyond n; kOutside when that is not a pixel of the picture.
int ExactIndex(double quotient, int n, bool row)
{
    float value = static_cast<float>(row ? n - n * quotient : n * quotient);
    if (value < 0) {
        value = 0.001f;
    }
    if (value > n) {
        value = static_cast<float>(n - 0.001);
    }
    const int index = PixelIndex(value);
    return index >= 0 && index < n ? index : kOutside;
}

// The ring's coordinates are first estimated with a multiplication where the rule divides.
// An estimate lies within 1e-9 of the exact unrounded value, so wherever it is inside the
// picture and more than 0.02 from a whole number (and the picture is smaller than 2^17 pixels,
// so a single rounds by less than 0.008 there), its whole part is the pixel. Every other sample
// (near a pixel edge, or beyond the picture's edge) is read the exact way.
constexpr double kMargin = 0.02;
constexpr int kMaxFastSize = 1 << 17;
constexpr int kUnsure = -2;

// Pixel indices of estimates, or kUnsure; n is the picture's size along them.
void EstimatedIndices(const double *estimates, int n, int *indices)
{
    const double high = n < kMaxFastSize ? n - kMargin : -1.0;
    for (int i = 0; i < kRingSlots; ++i) {
        const double e = estimates[i];
        const bool within = e >= kMargin && e < high;
        const int whole = static_cast<int>(within ? e : 0.0);
        const double fraction = e - whole;
        const bool sure = within && fraction >= kMargin && fraction <= 1 - kMargin;
        indices[i] = sure ? whole : kUnsure;
    }
}

// The 31 pixel columns (or rows) of the ring's samples around tool along one axis, kOutside
// where a sample lies outside the picture. directions are the ring's cosines (or sines).
void RingIndices(double tool, double r, double size, int n, bool row, const double *directions,
                 int *indices)
{
    const double inverse = 1.0 / size;
    alignas(16) double along[kRingSlots];
    alignas(16) double estimates[kRingSlots];
    for (int i = 0; i < kRingSlots; ++i) {
        along[i] = tool + r * directions[i];
        estimates[i] = row ? n - n * (along[i] * inverse) : n * (along[i] * inverse);
    }
    EstimatedIndices(estimates, n, indices);
    for (int i = 0; i < kRingSamples; ++i) {
        if (indices[i] == kUnsure) {
            indices[i] = ExactIndex(along[i] / size, n, row);
        }
    }
}

// The indices along one axis, worked out again only when what they depend on has changed.
// Along a pass one coordinate of the tool stays the same, and the other takes the same values
// on every second pass, so nearly every point finds both in the cache.
const int *CachedRingIndices(RingIndexCache &cache, float tool, float r, float size, int n,
                             bool row)
{
    if (cache.radius != r || cache.size != size || cache.n != n || cache.entries.empty()) {
        cache.entries = ZeroedArray<RingIndexCache::Entry>(RingIndexCache::kEntries);
        cache.radius = r;
        cache.size = size;
        cache.slotsPerUnit = RingIndexCache::kEntries / double(size);
        cache.n = n;
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &tool, sizeof bits);
    // Slots follow the coordinate across the area, so the points of a pass use neighbouring
    // slots one after another, which the processor's caches follow well.
    const double place = tool * cache.slotsPerUnit;
    const size_t slot =
        place >= 0 && place < double(RingIndexCache::kEntries) ? static_cast<size_t>(place) : 0;
    RingIndexCache::Entry &e = cache.entries[slot];
    if (!e.valid || e.toolBits != bits) {
        RingIndices(tool, r, size, n, row, row ? kRing.sine : kRing.cosine, e.indices);
        e.valid = true;
        e.toolBits = bits;
    }
    return e.indices;
}

// The colours of the 31 ring samples around the tool, in angle order. A sample outside the
// picture has the index kOutside along one axis at least, which reads as outside.
void ReadRing(const EngineState &s, FootprintCache &cache, const PictureRaster &picture,
              int *colors)
{
    const float r = static_cast<float>(CutterRadiusOf(s.CutterDiameter));
    const int *columns =
        CachedRingIndices(cache.columns, s.ToolX, r, s.SizeX, picture.Width(), false);
    const int *rows = CachedRingIndices(cache.rows, s.ToolY, r, s.SizeY, picture.Height(), true);
    picture.Pixels(columns, rows, kRingSamples, colors);
}

// Calls sample(depth) for the ring's samples around ToolX, ToolY of s in angle order, each
// found the plain way: the angle stepped as a 32-bit float, the position divided by the area's
// size, moved inside the picture when it lies beyond an edge, and read as one pixel.
template <typename F>
void ForEachPlainSample(const EngineState &s, const PictureRaster &picture, F sample)
{
    const float r = static_cast<float>(CutterRadiusOf(s.CutterDiameter));
    const int w = picture.Width();
    const int h = picture.Height();
    for (float a = 0; a < 6.29; a = static_cast<float>(a + 0.20943946666666668)) {
        float u = static_cast<float>(w * ((s.ToolX + r * std::cos(double(a))) / s.SizeX));
        float v = static_cast<float>(h - h * ((s.ToolY + r * std::sin(double(a))) / s.SizeY));
        if (u < 0) {
            u = 0.001f;
        }
        if (v < 0) {
            v = 0.001f;
        }
        if (u > w) {
            u = static_cast<float>(w - 0.001);
        }
        if (v > h) {
            v = static_cast<float>(h - 0.001);
        }
        const int x = static_cast<int>(u);
        const int y = static_cast<int>(v);
        const int color = x >= 0 && y >= 0 && x < w && y < h ? picture.Pixel(x, y) : -1;
        sample(static_cast<float>(1 - (color & 0xFF) / 255.0));
    }
}

} // namespace

float EndMillOffset(const EngineState &s, FootprintCache &cache, const PictureRaster &picture)
{
    if (s.DepthFraction <= 0) {
        return s.DepthFraction; // no sample is shallower than the surface
    }
    int colors[kRingSamples];
    ReadRing(s, cache, picture, colors);
    // The lightest sample is the shallowest: depth falls as red rises.
    int lightest = 0;
    for (int color : colors) {
        lightest = std::max(lightest, color & 0xFF);
    }
    return std::min(s.DepthFraction, DepthOfColor(lightest));
}

float BallMillOffset(const EngineState &s, FootprintCache &cache, const PictureRaster &picture)
{
    // How far down a sample's depth plus the cutter radius reaches, for each red level.
    BallReach &reach = cache.ballReach;
    if (reach.cutDepth != s.CutDepth || reach.cutterDiameter != s.CutterDiameter || !reach.valid) {
        const double radius = CutterRadiusOf(s.CutterDiameter);
        for (int red = 0; red < 256; ++red) {
            reach.inches[red] = static_cast<float>(double(DepthOfColor(red)) * s.CutDepth + radius);
        }
        reach.shallowest = *std::min_element(reach.inches, reach.inches + 256);
        reach.cutDepth = s.CutDepth;
        reach.cutterDiameter = s.CutterDiameter;
        reach.valid = true;
    }
    float best = static_cast<float>(double(s.DepthFraction) * s.CutDepth);
    if (!(reach.shallowest < best)) {
        return s.DepthFraction; // no sample can reach above the centre's depth
    }
    int colors[kRingSamples];
    ReadRing(s, cache, picture, colors);
    int winner = -1;
    for (int color : colors) {
        const int red = color & 0xFF;
        const float inches = reach.inches[red];
        const bool deeper = inches < best; // strictly: the earliest sample wins a tie
        winner = deeper ? red : winner;
        best = deeper ? inches : best;
    }
    return winner < 0 ? s.DepthFraction : DepthOfColor(winner);
}

float ReferenceEndMillOffset(const EngineState &s, const PictureRaster &picture)
{
    float result = s.DepthFraction;
    ForEachPlainSample(s, picture, [&](float depth) {
        if (depth < result) {
            result = depth;
        }
    });
    return result;
}

float ReferenceBallMillOffset(const EngineState &s, const PictureRaster &picture)
{
    float result = s.DepthFraction;
    float best = static_cast<float>(double(s.DepthFraction) * s.CutDepth);
    ForEachPlainSample(s, picture, [&](float depth) {
        const float reach =
            static_cast<float>(double(depth) * s.CutDepth + CutterRadiusOf(s.CutterDiameter));
        if (reach < best) {
            result = depth;
            best = reach;
        }
    });
    return result;
}
