#include "engine/CutterOffset.h"

#include <cmath>

#include "engine/EvaluatePoint.h"

namespace {

// The ring's angles: a 32-bit angle that starts at 0 and grows by 6.283184 / 30 while it is
// below 6.29. That gives 31 samples, the last just short of a full turn, so the first
// direction is sampled twice; users' programs depend on it, so it is kept.
struct Ring {
    static constexpr int kSamples = 31;
    double cosine[kSamples];
    double sine[kSamples];
    int count = 0;
    Ring()
    {
        float a = 0;
        while (double(a) < 6.29 && count < kSamples) {
            cosine[count] = std::cos(double(a));
            sine[count] = std::sin(double(a));
            ++count;
            a = static_cast<float>(a + 0.20943946666666668);
        }
    }
};
const Ring kRing;

// Calls sample(w) with the depth fraction of every ring sample, in angle order.
template <typename Sample>
void SampleRing(const EngineState &s, const PictureRaster &picture, Sample sample)
{
    const float r = static_cast<float>(s.CutterDiameter * 0.5);
    const int w = picture.Width();
    const int h = picture.Height();
    const float uMax = static_cast<float>(w - 0.001);
    const float vMax = static_cast<float>(h - 0.001);
    for (int i = 0; i < kRing.count; ++i) {
        float u = static_cast<float>(w * ((s.ToolX + r * kRing.cosine[i]) / s.SizeX));
        float v = static_cast<float>(h - h * ((s.ToolY + r * kRing.sine[i]) / s.SizeY));
        // Samples beyond an edge read the edge's pixels; exactly on the far edge reads white.
        if (u < 0) {
            u = 0.001f;
        }
        if (v < 0) {
            v = 0.001f;
        }
        if (u > w) {
            u = uMax;
        }
        if (v > h) {
            v = vMax;
        }
        sample(DepthOfColor(SamplePicture(picture, u, v)));
    }
}

} // namespace

float EndMillOffset(const EngineState &s, const PictureRaster &picture)
{
    float result = s.DepthFraction;
    SampleRing(s, picture, [&](float w) {
        if (w < result) {
            result = w;
        }
    });
    return result;
}

float BallMillOffset(const EngineState &s, const PictureRaster &picture)
{
    float best = static_cast<float>(double(s.DepthFraction) * s.CutDepth);
    float result = s.DepthFraction;
    SampleRing(s, picture, [&](float w) {
        const float reach = static_cast<float>(double(w) * s.CutDepth + s.CutterDiameter * 0.5);
        if (reach < best) {
            result = w;
            best = reach;
        }
    });
    return result;
}
