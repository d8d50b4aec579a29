#include "engine/CutterOffset.h"

#include <algorithm>
#include <cmath>

#include "engine/EvaluatePoint.h"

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

// The colours of the 31 ring samples around the tool, in angle order.
void ReadRing(const EngineState &s, const PictureRaster &picture, int *colors)
{
    const double r = static_cast<float>(s.CutterDiameter * 0.5);
    const int w = picture.Width();
    const int h = picture.Height();
    const double toolX = s.ToolX;
    const double toolY = s.ToolY;
    const double sizeX = s.SizeX;
    const double sizeY = s.SizeY;
    alignas(16) double u[kRingSlots];
    alignas(16) double v[kRingSlots];
    for (int i = 0; i < kRingSlots; ++i) {
        u[i] = w * ((toolX + r * kRing.cosine[i]) / sizeX);
        v[i] = h - h * ((toolY + r * kRing.sine[i]) / sizeY);
    }
    const float uMax = static_cast<float>(w - 0.001);
    const float vMax = static_cast<float>(h - 0.001);
    const float wf = static_cast<float>(w);
    const float hf = static_cast<float>(h);
    int xs[kRingSamples];
    int ys[kRingSamples];
    for (int i = 0; i < kRingSamples; ++i) {
        // Samples beyond an edge read the edge's pixels; exactly on the far edge reads white.
        float fu = static_cast<float>(u[i]);
        float fv = static_cast<float>(v[i]);
        fu = fu < 0 ? 0.001f : fu;
        fv = fv < 0 ? 0.001f : fv;
        fu = fu > wf ? uMax : fu;
        fv = fv > hf ? vMax : fv;
        // Clamped, a coordinate lies between -0.001 and the picture's size, unless it is not a
        // number at all.
        const bool inside = fu == fu && fv == fv && fu >= 0 && fv >= 0;
        const int x = inside ? static_cast<int>(fu) : 0;
        const int y = inside ? static_cast<int>(fv) : 0;
        const bool within = inside && x < w && y < h;
        xs[i] = within ? x : 0;
        ys[i] = within ? y : -1;
    }
    picture.Pixels(xs, ys, kRingSamples, colors);
}

} // namespace

float EndMillOffset(const EngineState &s, const PictureRaster &picture)
{
    if (s.DepthFraction <= 0) {
        return s.DepthFraction; // no sample is shallower than the surface
    }
    int colors[kRingSamples];
    ReadRing(s, picture, colors);
    // The lightest sample is the shallowest: depth falls as red rises.
    int lightest = 0;
    for (int color : colors) {
        lightest = std::max(lightest, color & 0xFF);
    }
    return std::min(s.DepthFraction, DepthOfColor(lightest));
}

float BallMillOffset(const EngineState &s, const PictureRaster &picture)
{
    // How far down a sample's depth plus the cutter radius reaches, for each red level.
    BallReach &reach = s.BallReachTable;
    if (reach.cutDepth != s.CutDepth || reach.cutterDiameter != s.CutterDiameter ||
        !reach.valid) {
        const double radius = s.CutterDiameter * 0.5;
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
    ReadRing(s, picture, colors);
    int winner = -1;
    for (int color : colors) {
        const int red = color & 0xFF;
        if (reach.inches[red] < best) {
            winner = red;
            best = reach.inches[red];
        }
    }
    return winner < 0 ? s.DepthFraction : DepthOfColor(winner);
}
