// A line's words carried out: what the controller would refuse, where the move ends, and the
// modes and position it leaves.
#include <cmath>

#include "toolpath/GrblArc.h"
#include "toolpath/ProgramReader.h"
#include "toolpath/ProgramWords.h"
#include "words/Units.h"

namespace {

// No machine travels this far; a coordinate beyond it is a damaged file, not a position.
constexpr double kFarthestInches = 100000;
// A dwell longer than this (about eleven days) is no pause a job is meant to make, and a sum of
// such dwells stays a finite time.
constexpr double kLongestDwellSeconds = 1000000;

} // namespace

// What a line asks for, in its own units and modes; nothing changes until it is accepted.
struct ProgramReader::LineModes {
    bool inches = false;
    double toInches = 1;
    int motion = 0;
    bool relative = false;
    int plane = 17;
    double feed = 0;
    bool axisWords = false;
    bool g92 = false;
    bool toolLengthWord = false;
    // The axis words belong to G92 or G43.1 when the line has one, else to the motion.
    bool moves = false;
    bool arc = false;
    bool arcWords = false;
};

// An arc as the controller cuts it: its own numbers, millimetres in single precision.
struct ProgramReader::LineArc {
    GrblArc grblArc;
    float startMm[3] = {0, 0, 0};
    float targetMm[3] = {0, 0, 0};
};

// The parts of a line's reading marked always_inline are compiled into one body with it, as a
// single function would be: the reader runs once for each of up to a million lines, and calls
// with a line's words as arguments cost it a fifth of its time.
bool ProgramReader::Execute(const Words &w, std::string_view line)
{
    // A line the controller refuses changes nothing: not a mode, not a position.
    if (w.refusal != 0) {
        return Skip(w.refusalKind, w.refusalText);
    }
    LineModes m;
    m.axisWords = w.hasAxis[0] || w.hasAxis[1] || w.hasAxis[2];
    m.g92 = w.nonModal == 92;
    if (m.g92 && w.motion != -1 && w.motion != 80) {
        return Fail("G92 and a motion on one line", line);
    }
    m.inches = w.units != -1 ? w.units == 20 : inches_;
    m.toInches = m.inches ? 1.0 : 1.0 / kMmPerInch;
    m.motion = w.motion != -1 ? w.motion : motion_;
    m.relative = w.distance != -1 ? w.distance == 91 : relative_;
    m.plane = w.plane != -1 ? w.plane : plane_;
    m.feed = w.hasF ? w.f * m.toInches : feed_;
    m.toolLengthWord = w.toolLength == 431;
    m.moves = m.axisWords && !m.g92 && !m.toolLengthWord && m.motion != 80;
    m.arc = (m.motion == 2 || m.motion == 3) && (m.moves || (w.motion == 2 || w.motion == 3));
    m.arcWords = w.hasOffset[0] || w.hasOffset[1] || w.hasOffset[2] || w.hasR;
    if (const char *refusal = Refusal(w, m)) {
        return Skip(ControllerWarningKind::RefusedLine, refusal);
    }
    if (w.hasP && w.nonModal == 4 && w.p > kLongestDwellSeconds) {
        return Fail("a dwell longer than any job", line);
    }
    if (m.axisWords && m.motion == 80) {
        Warn(ControllerWarningKind::AxisWordsUnderG80,
             "GRBL 1.1 rejects axis words while G80 is in force (error 31)" +
                 std::string(m.g92 ? ", so this G92 is not carried out and the work zero is not "
                                     "set"
                                   : ""));
    }

    // Where the motion ends, in machine inches.
    double target[3] = {x_, y_, z_};
    if (m.moves && !MoveTarget(w, m, line, target)) {
        return false;
    }
    LineArc arc;
    if (m.arc) {
        if (!(m.feed > 0)) {
            return Fail("a feed move with no feed in force", line);
        }
        bool refused = false;
        if (!PlanArc(w, m, target, line, arc, refused)) {
            return refused;
        }
    }
    // Accepted: the words take effect in the order a controller carries them out.
    TakeModes(w, m);
    return TakeMotion(w, m, target, arc, line);
}

bool ProgramReader::Skip(ControllerWarningKind kind, const std::string &text)
{
    Warn(kind, text + ", and skips the line");
    return true;
}

[[gnu::always_inline]] inline const char *ProgramReader::Refusal(const Words &w,
                                                                 const LineModes &m) const
{
    if (m.g92 && m.toolLengthWord) {
        return "GRBL 1.1 refuses G92 and G43.1 on one line (error 24)";
    }
    if (m.toolLengthWord && (w.hasAxis[0] || w.hasAxis[1] || !w.hasAxis[2])) {
        return "GRBL 1.1 takes G43.1 with a Z word alone (error 37)";
    }
    if (w.nonModal == 4 && !w.hasP) {
        return "GRBL 1.1 refuses a dwell without its time P (error 28)";
    }
    if ((w.hasP && w.nonModal != 4) || (m.arcWords && !m.arc) ||
        (w.hasR && m.arcWords && m.arc && (w.hasOffset[0] || w.hasOffset[1] || w.hasOffset[2]))) {
        return "GRBL 1.1 refuses words the line does not use (error 36)";
    }
    if (w.hasP && w.p < 0) {
        return "GRBL 1.1 refuses a negative dwell time (error 4)";
    }
    // A dwell beyond any job is a damaged file (Execute), whatever else the line has.
    if (w.hasP && w.nonModal == 4 && w.p > kLongestDwellSeconds) {
        return nullptr;
    }
    if (w.hasT && w.t > 255) {
        return "GRBL 1.1 refuses tool numbers above 255 (error 38)";
    }
    return nullptr;
}

[[gnu::always_inline]] inline bool ProgramReader::MoveTarget(const Words &w, const LineModes &m,
                                                             std::string_view line,
                                                             double target[3])
{
    const double offset[3] = {offsetX_, offsetY_, offsetZ_ + toolLength_};
    for (int axis = 0; axis < 3; ++axis) {
        if (w.hasAxis[axis]) {
            const double v = w.axis[axis] * m.toInches;
            target[axis] = m.relative ? target[axis] + v : v + offset[axis];
            if (std::fabs(target[axis]) > kFarthestInches) {
                return Fail("a coordinate beyond any machine", line);
            }
        }
    }
    if (m.motion != 0 && !(m.feed > 0)) {
        return Fail("a feed move with no feed in force", line);
    }
    return true;
}

bool ProgramReader::PlanArc(const Words &w, const LineModes &m, const double target[3],
                            std::string_view line, LineArc &arc, bool &refused)
{
    // The controller's own numbers: millimetres in single precision.
    GrblArcWords words;
    const double position[3] = {x_, y_, z_};
    for (int k = 0; k < 3; ++k) {
        words.start[k] = arc.startMm[k] = float(position[k] * kMmPerInch);
        words.target[k] = arc.targetMm[k] = float(target[k] * kMmPerInch);
        words.axisWord[k] = w.hasAxis[k];
        words.offsetWord[k] = w.hasOffset[k];
        if (std::fabs(w.offset[k] * m.toInches) > kFarthestInches ||
            std::fabs(w.r * m.toInches) > kFarthestInches) {
            return Fail("an arc larger than any machine", line);
        }
        words.offset[k] = m.inches ? float(w.offset[k]) * kMmPerInchFloat : float(w.offset[k]);
    }
    words.plane = m.plane;
    words.clockwise = m.motion == 2;
    words.radiusForm = w.hasR;
    words.radius = m.inches ? float(w.r) * kMmPerInchFloat : float(w.r);
    if (const int error = CheckGrblArc(words, arc.grblArc); error != 0) {
        refused = Skip(ControllerWarningKind::RefusedArc, std::string("GRBL 1.1 refuses ") +
                                                              GrblArcErrorText(error) + " (error " +
                                                              std::to_string(error) + ")");
        return false;
    }
    // Every segment end lies on the circle: within its radius of the centre.
    for (const int k : {arc.grblArc.axis0, arc.grblArc.axis1}) {
        const double centre = double(arc.startMm[k]) + double(arc.grblArc.offset[k]);
        if ((std::fabs(centre) + double(arc.grblArc.radius)) / kMmPerInch > kFarthestInches) {
            return Fail("an arc larger than any machine", line);
        }
    }
    return true;
}

// Feed, speed, spindle, coolant, dwell, plane, units, tool length, distance mode and motion mode.
[[gnu::always_inline]] inline void ProgramReader::TakeModes(const Words &w, const LineModes &m)
{
    inches_ = m.inches;
    feed_ = m.feed;
    // A controller finishes every move before it changes the spindle or the coolant.
    if (w.hasS) {
        if (spindle_ != 5 && w.s != speed_) {
            stopPending_ = true;
        }
        speed_ = w.s;
    }
    if (w.spindle != -1) {
        if (w.spindle != spindle_) {
            stopPending_ = true;
        }
        spindle_ = w.spindle;
    }
    if (w.coolant != -1) {
        if (w.coolant != coolant_) {
            stopPending_ = true;
        }
        coolant_ = w.coolant;
    }
    if (w.nonModal == 4) {
        // The controller empties its buffer, then waits.
        stopPending_ = true;
        pendingDwell_ += w.p;
    }
    plane_ = m.plane;
    if (w.toolLength != -1) {
        toolLength_ = m.toolLengthWord ? w.axis[2] * m.toInches : 0;
    }
    relative_ = m.relative;
    motion_ = m.motion;
}

// Then G92, the motion and the program end.
[[gnu::always_inline]] inline bool ProgramReader::TakeMotion(const Words &w, const LineModes &m,
                                                             const double target[3],
                                                             const LineArc &arc,
                                                             std::string_view line)
{
    if (m.g92) {
        if (!m.axisWords) {
            return Fail("G92 without an axis word", line);
        }
        double *machine[3] = {&x_, &y_, &z_};
        double *offset[3] = {&offsetX_, &offsetY_, &offsetZ_};
        for (int axis = 0; axis < 3; ++axis) {
            if (w.hasAxis[axis]) {
                const double v = w.axis[axis] * m.toInches;
                if (std::fabs(v) > kFarthestInches) {
                    return Fail("a coordinate beyond any machine", line);
                }
                *offset[axis] = *machine[axis] - v;
            }
        }
        if (!zeroSet_) {
            zeroSet_ = true;
            result_.program.workZeroX = offsetX_;
            result_.program.workZeroY = offsetY_;
            result_.program.workZeroZ = offsetZ_;
        }
        stopPending_ = true;
    } else if (w.nonModal == 921) {
        offsetX_ = offsetY_ = offsetZ_ = 0;
        stopPending_ = true;
    } else if (m.arc) {
        SegmentGrblArc(arc.grblArc, arc.startMm, arc.targetMm, arcToleranceMm_,
                       [&](const float *p) {
                           AddMove(double(p[0]) / kMmPerInch, double(p[1]) / kMmPerInch,
                                   double(p[2]) / kMmPerInch, false);
                       });
        AddMove(target[0], target[1], target[2], false);
    } else if (m.moves) {
        AddMove(target[0], target[1], target[2], m.motion == 0);
    } else if (m.axisWords && m.motion == 80 && !m.toolLengthWord) {
        return Fail("axis words with no motion in force (G80)", line);
    }
    if (w.end != -1) {
        stopPending_ = true;
        result_.program.endsWithStop = true;
        // Program end puts the controller back into its starting modes.
        spindle_ = 5;
        coolant_ = 9;
        motion_ = 1;
        plane_ = 17;
        relative_ = false;
    }
    return true;
}
