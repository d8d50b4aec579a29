#include "toolpath/GrblArc.h"

#include <cmath>

// Every value here is a 32-bit float, as on the controller, where double is single precision
// too: the constants carry an f so that no step is computed wider than the firmware computes it.

namespace {

// Arcs of less than this (radians) are taken for a whole turn.
constexpr float kAngularTravelEpsilon = 5e-7f;
// Every 13th point is computed exactly; the 12 between by the small-angle rotation.
constexpr uint32_t kArcCorrection = 12;
constexpr float kTwoPi = 6.28318530717958647692f;

float Hypot(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

void PlaneAxes(int plane, GrblArc &arc)
{
    switch (plane) {
    case 18:
        arc.axis0 = 2, arc.axis1 = 0, arc.linear = 1;
        break;
    case 19:
        arc.axis0 = 1, arc.axis1 = 2, arc.linear = 0;
        break;
    default:
        arc.axis0 = 0, arc.axis1 = 1, arc.linear = 2;
    }
}

} // namespace

int CheckGrblArc(const GrblArcWords &w, GrblArc &arc)
{
    PlaneAxes(w.plane, arc);
    arc.clockwise = w.clockwise;
    const int a0 = arc.axis0, a1 = arc.axis1;
    if (!w.axisWord[0] && !w.axisWord[1] && !w.axisWord[2]) {
        return kGrblNoAxisWords;
    }
    if (!w.axisWord[a0] && !w.axisWord[a1]) {
        return kGrblNoAxisWordsInPlane;
    }
    float x = w.target[a0] - w.start[a0];
    float y = w.target[a1] - w.start[a1];
    for (float &o : arc.offset) {
        o = 0;
    }
    if (w.radiusForm) {
        if (w.target[0] == w.start[0] && w.target[1] == w.start[1] && w.target[2] == w.start[2]) {
            return kGrblInvalidTarget; // a whole circle cannot be given by its radius
        }
        // The same point in the plane but another height: the controller would divide by a
        // zero distance; no centre follows from it.
        if (x == 0 && y == 0) {
            return kGrblInvalidTarget;
        }
        float r = w.radius;
        float h = 4.0f * r * r - x * x - y * y;
        if (h < 0) {
            return kGrblArcRadiusError;
        }
        h = -std::sqrt(h) / Hypot(x, y);
        if (!w.clockwise) {
            h = -h;
        }
        if (r < 0) {
            h = -h; // the longer way round
            r = -r;
        }
        arc.offset[a0] = 0.5f * (x - y * h);
        arc.offset[a1] = 0.5f * (y + x * h);
        arc.radius = r;
        return 0;
    }
    if (!w.offsetWord[a0] && !w.offsetWord[a1]) {
        return kGrblNoOffsetsInPlane;
    }
    for (int k = 0; k < 3; ++k) {
        arc.offset[k] = w.offset[k];
    }
    x -= arc.offset[a0];
    y -= arc.offset[a1];
    const float targetRadius = Hypot(x, y);
    arc.radius = Hypot(arc.offset[a0], arc.offset[a1]);
    const float deltaR = std::fabs(targetRadius - arc.radius);
    if (deltaR > 0.005f && (deltaR > 0.5f || deltaR > 0.001f * arc.radius)) {
        return kGrblInvalidTarget;
    }
    return 0;
}

const char *GrblArcErrorText(int error)
{
    switch (error) {
    case kGrblNoAxisWords:
        return "an arc without an axis word";
    case kGrblNoAxisWordsInPlane:
        return "an arc without an axis word in its plane";
    case kGrblInvalidTarget:
        return "an arc whose end does not lie on its circle, or a whole circle given by R";
    case kGrblArcRadiusError:
        return "an arc whose radius is too small for the distance between its ends";
    case kGrblNoOffsetsInPlane:
        return "an arc without a centre offset (I, J, K) in its plane";
    default:
        return "an arc GRBL refuses";
    }
}

GrblArcSpan SpanOfGrblArc(const GrblArc &arc, const float start[3], const float target[3],
                          float toleranceMm)
{
    const int a0 = arc.axis0, a1 = arc.axis1;
    const float center0 = start[a0] + arc.offset[a0];
    const float center1 = start[a1] + arc.offset[a1];
    const float r0 = -arc.offset[a0];
    const float r1 = -arc.offset[a1];
    const float rt0 = target[a0] - center0;
    const float rt1 = target[a1] - center1;
    GrblArcSpan span;
    span.angle = std::atan2(r0 * rt1 - r1 * rt0, r0 * rt0 + r1 * rt1);
    if (arc.clockwise) {
        if (span.angle >= -kAngularTravelEpsilon) {
            span.angle -= kTwoPi;
        }
    } else if (span.angle <= kAngularTravelEpsilon) {
        span.angle += kTwoPi;
    }
    const float r = arc.radius;
    const float segments = std::floor(std::fabs(0.5f * span.angle * r) /
                                      std::sqrt(toleranceMm * (2.0f * r - toleranceMm)));
    // The controller counts segments in 16 bits; a count it cannot hold is capped, not wrapped.
    if (!(segments >= 1)) {
        span.segments = 1; // no segment inside: one straight move to the target
    } else {
        span.segments = segments >= float(kMostArcSegments) ? kMostArcSegments : uint32_t(segments);
    }
    return span;
}

void RotateGrblArcVector(const GrblArc &arc, float thetaPerSegment, uint32_t i, uint32_t &count,
                         float cosT, float sinT, float &r0, float &r1)
{
    if (count < kArcCorrection) {
        const float ri = r0 * sinT + r1 * cosT;
        r0 = r0 * cosT - r1 * sinT;
        r1 = ri;
        ++count;
        return;
    }
    // The exact vector: the start vector turned by i segments.
    const float angle = float(i) * thetaPerSegment;
    const float cosTi = std::cos(angle);
    const float sinTi = std::sin(angle);
    const float o0 = arc.offset[arc.axis0];
    const float o1 = arc.offset[arc.axis1];
    r0 = -o0 * cosTi + o1 * sinTi;
    r1 = -o0 * sinTi - o1 * cosTi;
    count = 0;
}
