#pragma once
// An arc (G2/G3) as a GRBL 1.1 controller runs it: the checks that refuse it and the straight
// segments it is cut into, in millimetres and 32-bit floats as the controller computes them.

#include <cstdint>

// The words of one arc line, in millimetres and machine coordinates (index 0 X, 1 Y, 2 Z).
struct GrblArcWords {
    float start[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    int plane = 17; // 17 XY, 18 ZX, 19 YZ
    bool clockwise = false;
    bool axisWord[3] = {false, false, false}; // which of X Y Z the line names
    bool radiusForm = false;
    float radius = 0;                           // R, when radiusForm
    bool offsetWord[3] = {false, false, false}; // which of I J K the line names
    float offset[3] = {0, 0, 0};                // I J K, from the start to the centre
};

// An arc the controller accepted: its centre as an offset from the start, and its radius.
struct GrblArc {
    float offset[3] = {0, 0, 0};
    float radius = 0;
    int axis0 = 0, axis1 = 1, linear = 2; // the plane's two axes and the one across it
    bool clockwise = false;
};

// GRBL's error numbers for the arcs it refuses.
constexpr int kGrblNoAxisWords = 26;
constexpr int kGrblNoAxisWordsInPlane = 32;
constexpr int kGrblInvalidTarget = 33;
constexpr int kGrblArcRadiusError = 34;
constexpr int kGrblNoOffsetsInPlane = 35;

// Checks the arc as the controller does. Returns 0 and fills arc, or the error number
// GRBL 1.1 answers the line with (the line is then not run at all).
int CheckGrblArc(const GrblArcWords &words, GrblArc &arc);

// Why GRBL gives that error, for a message ("the arc's radius differs between its ends").
const char *GrblArcErrorText(int error);

// The most segments the controller's counter holds for one arc.
constexpr uint32_t kMostArcSegments = 65535;

// The number of straight segments the controller cuts the arc into, with the arc tolerance
// ($12, mm), and the angle it turns (radians, counter-clockwise positive).
struct GrblArcSpan {
    float angle = 0;
    uint32_t segments = 1;
};
GrblArcSpan SpanOfGrblArc(const GrblArc &arc, const float start[3], const float target[3],
                          float toleranceMm);

// Calls point(p) with the end point of every segment but the last (mm, a const float[3]), exactly
// as the controller computes them; the last segment ends at target itself.
template <typename Point>
void SegmentGrblArc(const GrblArc &arc, const float start[3], const float target[3],
                    float toleranceMm, Point point);

// ---------------------------------------------------------------------------------------------

void RotateGrblArcVector(const GrblArc &arc, float thetaPerSegment, uint32_t i, uint32_t &count,
                         float cosT, float sinT, float &r0, float &r1);

template <typename Point>
void SegmentGrblArc(const GrblArc &arc, const float start[3], const float target[3],
                    float toleranceMm, Point point)
{
    const GrblArcSpan span = SpanOfGrblArc(arc, start, target, toleranceMm);
    if (span.segments > 1) {
        const int a0 = arc.axis0, a1 = arc.axis1, lin = arc.linear;
        const float center0 = start[a0] + arc.offset[a0];
        const float center1 = start[a1] + arc.offset[a1];
        float r0 = -arc.offset[a0];
        float r1 = -arc.offset[a1];
        const float theta = span.angle / float(span.segments);
        const float linearPerSegment = (target[lin] - start[lin]) / float(span.segments);
        // The controller's small-angle rotation: cos ~ 1 - t²/2, sin ~ t - t³/6.
        float cosT = 2.0f - theta * theta;
        const float sinT = theta * 0.16666667f * (cosT + 4.0f);
        cosT *= 0.5f;
        float p[3] = {start[0], start[1], start[2]};
        uint32_t count = 0;
        for (uint32_t i = 1; i < span.segments; ++i) {
            RotateGrblArcVector(arc, theta, i, count, cosT, sinT, r0, r1);
            p[a0] = center0 + r0;
            p[a1] = center1 + r1;
            p[lin] += linearPerSegment;
            point(static_cast<const float *>(p));
        }
    }
}
