#include "toolpath/MachiningTime.h"

#include <algorithm>
#include <cmath>

#include "words/Units.h"

// The controller works in single precision, millimetres, mm/min and mm/min²; the rules below
// keep its roundings where they decide anything (whole steps, the junction limits), so the
// figures follow the firmware's rather than an idealised machine's.

namespace {

constexpr float kLargeValue = 1.0e38f;
// GRBL's floor for any feed, mm/min.
constexpr float kMinimumFeed = 1.0f;

} // namespace

// A move as the planner buffer holds it.
struct PlannerBlock {
    float mm;          // length along the rounded steps
    float stepsPerMm;  // steps of the busiest axis per mm of the move
    float accel;       // mm/min²
    float nominal;     // mm/min
    float maxEntrySqr; // (mm/min)²
};

namespace {

// The smallest of limit[k] / |unit[k]| over the axes the move uses, from the inverses of
// the limits: one division instead of three.
float LimitByAxes(const float inverseLimit[3], const float unit[3])
{
    const float most = std::max(
        std::max(std::fabs(unit[0]) * inverseLimit[0], std::fabs(unit[1]) * inverseLimit[1]),
        std::fabs(unit[2]) * inverseLimit[2]);
    return most > 0 ? 1.0f / most : kLargeValue;
}

// lround of a single: halves away from zero. A single plus one half is exact in a double, so
// this is lround without the library call.
int32_t RoundToStep(float steps)
{
    // Far beyond any machine's travel; keeps the conversion defined for any settings (NaN
    // too, which only settings outside a machine's ranges can give).
    if (std::isnan(steps)) {
        return 0;
    }
    const double d = std::clamp(double(steps), -1e9, 1e9);
    return int32_t(d >= 0 ? std::floor(d + 0.5) : std::ceil(d - 0.5));
}

// Minutes for a block entered at v0 and left at v1 (mm/min, both reachable: the plan sees to
// that), with cruise at the nominal speed where there is room for it.
double BlockMinutes(const PlannerBlock &b, double v0, double v1)
{
    const double a = b.accel;
    const double inverseA = 1.0 / a;
    const double vn = b.nominal;
    const double length = b.mm;
    const double nominalSqr = vn * vn;
    const double accelDistance = (nominalSqr - v0 * v0) * 0.5 * inverseA;
    const double decelDistance = (nominalSqr - v1 * v1) * 0.5 * inverseA;
    if (accelDistance + decelDistance <= length) {
        return (2 * vn - v0 - v1) * inverseA + (length - accelDistance - decelDistance) / vn;
    }
    // A triangle: the peak where the two ramps meet.
    const double peak =
        std::max(std::sqrt(a * length + 0.5 * (v0 * v0 + v1 * v1)), std::max(v0, v1));
    return (2 * peak - v0 - v1) * inverseA;
}

// GRBL cuts a move into segments of 10 ms, longer where one would hold less than 1.25 steps.
constexpr double kSegmentSeconds = 0.01;
constexpr double kStepsPerSegmentAtLeast = 1.25;
// Segments the stepper prepares ahead of the one it runs (a buffer of six, one kept free).
constexpr int kSegmentsAhead = 5;

// A move from rest to rest on its own: where it is after t seconds.
struct RestToRest {
    double a;      // mm/s²
    double top;    // highest speed, mm/s
    double ramp;   // seconds of each ramp
    double cruise; // seconds at the top speed
    double length; // mm
    double Total() const { return 2 * ramp + cruise; }
    double Speed(double t) const
    {
        if (t < ramp) {
            return a * t;
        }
        if (t < ramp + cruise) {
            return top;
        }
        return std::max(0.0, a * (Total() - t));
    }
    double Distance(double t) const
    {
        if (t < ramp) {
            return 0.5 * a * t * t;
        }
        const double rampLength = 0.5 * a * ramp * ramp;
        if (t < ramp + cruise) {
            return rampLength + top * (t - ramp);
        }
        const double left = std::max(0.0, Total() - t);
        return length - 0.5 * a * left * left;
    }
};

RestToRest AloneFromRest(const PlannerBlock &b)
{
    RestToRest p;
    p.a = b.accel / 3600.0;
    p.length = b.mm;
    const double nominal = b.nominal / 60.0;
    const double peak = std::sqrt(p.a * p.length);
    if (peak <= nominal) {
        p.top = peak;
        p.ramp = peak / p.a;
        p.cruise = 0;
    } else {
        p.top = nominal;
        p.ramp = nominal / p.a;
        p.cruise = (p.length - nominal * nominal / p.a) / nominal;
    }
    return p;
}

// Where the segment that starts at t (at mm along the move) ends: 10 ms on, or as many 10 ms
// as it takes to hold the minimum length, but not beyond the end of the move.
double NextSegmentEnd(const RestToRest &p, double t, double at, double minimum)
{
    const double total = p.Total();
    double end = t;
    // The steps are added one by one, as the controller does. A machine within the settings'
    // ranges needs at most a few thousand; past this many the settings are absurd, and the
    // search goes on by halves so that it ends whatever they are.
    constexpr int kSteppedSegments = 100000;
    for (int i = 0; i < kSteppedSegments; ++i) {
        end += kSegmentSeconds;
        if (!(end < total && p.Distance(end) - at < minimum)) {
            return end;
        }
    }
    double low = end;
    double high = total;
    if (!(p.Distance(high) - at >= minimum)) {
        return high;
    }
    for (int i = 0; i < 200 && high - low > kSegmentSeconds; ++i) {
        const double middle = 0.5 * (low + high);
        (p.Distance(middle) - at < minimum ? low : high) = middle;
    }
    return high;
}

} // namespace

// GRBL's planner and its stepper's segments, a move at a time.
struct GrblPlanner::Impl {
    explicit Impl(const MachineSettings &m)
    {
        for (int k = 0; k < 3; ++k) {
            stepsPerMm_[k] = float(m.stepsPerMm[k]);
            inverseMaxRate_[k] = 1.0f / float(m.maxRateMmPerMin[k]);
            inverseAccel_[k] = 1.0f / float(m.accelMmPerS2[k] * 60 * 60);
        }
        junctionDeviation_ = float(m.junctionDeviationMm);
    }

    // The controller empties its buffer, then waits (G4).
    void Dwell(double seconds)
    {
        FinishChain();
        minutes_ += seconds / 60.0;
        estimate_.dwellSeconds += seconds;
    }

    void Add(const Move &move)
    {
        if (move.dwellBefore > 0) {
            Dwell(double(move.dwellBefore));
        }
        if (move.stopBefore) {
            stopPending_ = true;
        }
        int32_t target[3];
        float unit[3];
        bool moves = false;
        for (int k = 0; k < 3; ++k) {
            const double inches = k == 0 ? move.x : k == 1 ? move.y : move.z;
            const float mm = float(inches * kMmPerInch);
            target[k] = RoundToStep(mm * stepsPerMm_[k]);
            const int32_t delta = target[k] - position_[k];
            moves = moves || delta != 0;
            unit[k] = float(delta) / stepsPerMm_[k];
        }
        if (!moves) {
            return;
        }
        if (stopPending_) {
            FinishChain();
            stopPending_ = false;
        }
        PlannerBlock b;
        const float magnitude =
            std::sqrt(unit[0] * unit[0] + unit[1] * unit[1] + unit[2] * unit[2]);
        const float inverse = 1.0f / magnitude;
        for (float &u : unit) {
            u *= inverse;
        }
        b.mm = magnitude;
        int32_t stepEvents = 0;
        for (int k = 0; k < 3; ++k) {
            stepEvents = std::max(stepEvents, std::abs(target[k] - position_[k]));
        }
        b.stepsPerMm = float(stepEvents) / magnitude;
        b.accel = LimitByAxes(inverseAccel_, unit);
        const float rapidRate = LimitByAxes(inverseMaxRate_, unit);
        float nominal = rapidRate;
        if (!move.rapid) {
            const float feed = float(move.feed * kMmPerInch);
            nominal = std::min(feed, rapidRate);
            estimate_.feedOnlySeconds += 60.0 * double(magnitude) / std::max(double(feed), 1e-9);
            estimate_.feedLengthMm += magnitude;
        } else {
            estimate_.rapidSeconds += 60.0 * double(magnitude) / double(rapidRate);
            estimate_.rapidLengthMm += magnitude;
        }
        b.nominal = nominal > kMinimumFeed ? nominal : kMinimumFeed;

        float maxJunctionSqr = 0;
        if (chainStarted_) {
            float cosTheta = 0;
            float junction[3];
            for (int k = 0; k < 3; ++k) {
                cosTheta -= previousUnit_[k] * unit[k];
                junction[k] = unit[k] - previousUnit_[k];
            }
            if (cosTheta > 0.999999f) {
                maxJunctionSqr = 0; // a reversal: to rest
            } else if (cosTheta < -0.999999f) {
                maxJunctionSqr = kLargeValue; // straight on
            } else {
                const float jm = std::sqrt(junction[0] * junction[0] + junction[1] * junction[1] +
                                           junction[2] * junction[2]);
                const float ji = 1.0f / jm;
                for (float &j : junction) {
                    j *= ji;
                }
                const float junctionAccel = LimitByAxes(inverseAccel_, junction);
                const float sinHalf = float(std::sqrt(0.5 * (1.0 - double(cosTheta))));
                maxJunctionSqr =
                    std::max(0.0f, float(double(junctionAccel * junctionDeviation_ * sinHalf) /
                                         (1.0 - double(sinHalf))));
            }
        }
        // The first move after a stop starts from rest.
        float maxEntrySqr = b.nominal > previousNominal_ ? previousNominal_ * previousNominal_
                                                         : b.nominal * b.nominal;
        if (maxEntrySqr > maxJunctionSqr) {
            maxEntrySqr = maxJunctionSqr;
        }
        b.maxEntrySqr = maxEntrySqr;
        previousNominal_ = b.nominal;
        std::copy(unit, unit + 3, previousUnit_);
        std::copy(target, target + 3, position_);
        chainStarted_ = true;
        ++estimate_.blocks;

        if (startupSlots_ > 0 && count_ == 0) {
            // Starting from rest, the controller begins each move as it arrives and prepares
            // its segments before the next line is read: a move whose segments all fit runs
            // on its own, to rest, and the next starts from rest as well.
            b.maxEntrySqr = 0;
            if (StartAlone(b)) {
                return;
            }
        }
        ring_[(first_ + count_) % kRing] = b;
        ++count_;
        if (count_ == kPlannerLookAhead) {
            RunFirst();
        }
    }

    MachiningEstimate Finish()
    {
        FinishChain();
        estimate_.seconds = minutes_ * 60.0 + idleLocks_ * kIdleLockSeconds;
        return estimate_;
    }

private:
    static constexpr int kRing = 16;

    // Prepares segments of b planned on its own from rest while there is room for them.
    // Returns true when all of it ran so; else what was prepared has run, b holds the rest of
    // the move and its speed, and the start is over.
    bool StartAlone(PlannerBlock &b)
    {
        const RestToRest p = AloneFromRest(b);
        const double total = p.Total();
        const double minimum = kStepsPerSegmentAtLeast / b.stepsPerMm;
        double t = 0;
        double at = 0;
        while (startupSlots_ > 0) {
            double end = NextSegmentEnd(p, t, at, minimum);
            --startupSlots_;
            t = std::min(end, total);
            at = p.Distance(t);
            if (end >= total) {
                minutes_ += total / 60.0;
                return true;
            }
        }
        startupSlots_ = 0;
        minutes_ += t / 60.0;
        const double v = p.Speed(t) * 60.0;
        entrySqr_ = float(v * v);
        entrySpeed_ = v;
        b.mm = float(b.mm - at);
        return false;
    }

    // The controller empties its buffer: every move held runs, the last one to rest.
    void FinishChain()
    {
        while (count_ > 0) {
            RunFirst();
        }
        if (chainStarted_) {
            ++idleLocks_;
        }
        chainStarted_ = false;
        entrySqr_ = 0;
        entrySpeed_ = 0;
        startupSlots_ = kSegmentsAhead;
    }

    // Runs the first block held, planned with the others held behind it, the last to rest.
    void RunFirst()
    {
        const PlannerBlock &b = ring_[first_];
        float exitSqr = 0;
        if (count_ > 1) {
            // The backward pass from rest at the end of the last block held gives the next
            // block the entry min over k of (max entry of k + 2·a·L of the blocks between), and
            // 2·a·L of all of them for the final rest. Read forward it can stop as soon as the
            // blocks passed alone allow more than the least found: the later terms only grow.
            double best = 1e300;
            double passed = 0;
            int i = 1;
            for (; i < count_; ++i) {
                const PlannerBlock &c = ring_[(first_ + i) % kRing];
                best = std::min(best, passed + double(c.maxEntrySqr));
                passed += 2 * double(c.accel) * double(c.mm);
                if (passed >= best) {
                    break;
                }
            }
            if (i == count_) {
                best = std::min(best, passed);
            }
            // Forward: no faster than this block can accelerate to.
            const double reachable = double(entrySqr_) + 2 * double(b.accel) * double(b.mm);
            exitSqr = float(std::min(best, reachable));
        }
        const double exitSpeed = std::sqrt(double(exitSqr));
        minutes_ += BlockMinutes(b, entrySpeed_, exitSpeed);
        entrySqr_ = exitSqr;
        entrySpeed_ = exitSpeed;
        first_ = (first_ + 1) % kRing;
        --count_;
    }

    float stepsPerMm_[3];
    float inverseMaxRate_[3];
    float inverseAccel_[3];
    float junctionDeviation_;

    int32_t position_[3] = {0, 0, 0};
    float previousUnit_[3] = {0, 0, 0};
    float previousNominal_ = 0;
    bool stopPending_ = false;
    bool chainStarted_ = false;
    int startupSlots_ = kSegmentsAhead;

    PlannerBlock ring_[kRing];
    int first_ = 0;
    int count_ = 0;
    float entrySqr_ = 0;
    double entrySpeed_ = 0;

    double minutes_ = 0;
    int64_t idleLocks_ = 0;
    MachiningEstimate estimate_;
};

GrblPlanner::GrblPlanner(const MachineSettings &machine) : impl_(std::make_unique<Impl>(machine)) {}

GrblPlanner::~GrblPlanner() = default;

void GrblPlanner::Add(const Move &move)
{
    impl_->Add(move);
}

MachiningEstimate GrblPlanner::Finish(double endDwellSeconds)
{
    if (endDwellSeconds > 0) {
        impl_->Dwell(endDwellSeconds);
    }
    return impl_->Finish();
}

MachiningEstimate EstimateMachiningTime(const ProgramMoves &program, const MachineSettings &machine)
{
    GrblPlanner planner(machine);
    for (const Move &move : program.moves) {
        planner.Add(move);
    }
    return planner.Finish(program.endDwellSeconds);
}
