#pragma once
// The tool positions of a raster sweep and its turns, as Make NC has always visited them, for
// every job that follows its passes; and the share of the passes made, for the progress and the
// messages.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/EngineState.h"

enum class Sweep { Horizontal, Vertical };

// The inset of every pass from the edges of the area, inches.
constexpr double kEdgeInset = 0.001;

struct SweepSteps {
    float along;
    float across;
};

// The steps along and across a pass for a cutter of cutterDiameter (inches) and the divisors.
inline SweepSteps StepsOf(float cutterDiameter, int alongDivisor, int acrossDivisor)
{
    return {static_cast<float>(double(cutterDiameter) / alongDivisor),
            static_cast<float>(double(cutterDiameter) / acrossDivisor)};
}

// Most tool positions one sweep may visit; more would keep the window busy for hours.
constexpr double kMaxSweepPositions = 1e9;

// The values of a sweep that a walk reads and writes, wherever the job keeps them. The walk
// reads them afresh at every step, since a turn may have changed them.
struct SweepPlace {
    float &along;     // the tool's position along the pass
    float &across;    // and across the passes
    float &stepAlong; // its sign says the direction of the pass
    const float &stepAcross;
    const float &alongSize;
    const float &acrossSize;
};

// Walks one sweep from the inset corner: passes along, stepping across between them. turn() is
// called at each end of a pass before the next one starts, visit() at each tool position with
// the place's along and across set; either returning false ends the walk, which then returns
// false. The horizontal sweep turns when X falls below 0, the vertical one already when Y falls
// below 0.001, and it visits that turn's first position twice: users' programs depend on both.
template <class Turn, class Visit>
bool WalkSweep(Sweep sweep, const SweepPlace &p, Turn &&turn, Visit &&visit)
{
    const bool horizontal = sweep == Sweep::Horizontal;
    const float lowLimit = horizontal ? 0.0f : static_cast<float>(kEdgeInset);
    const int lowVisits = horizontal ? 1 : 2;
    while (p.across < p.acrossSize || p.along < p.alongSize) {
        if (p.along < lowLimit) {
            if (!turn()) {
                return false;
            }
            p.stepAlong = std::fabs(p.stepAlong);
            p.along = static_cast<float>(kEdgeInset);
            for (int i = 0; i < lowVisits; ++i) {
                if (!visit()) {
                    return false;
                }
            }
            p.across = static_cast<float>(double(p.across) + p.stepAcross);
        }
        if (p.along > p.alongSize) {
            if (!turn()) {
                return false;
            }
            p.stepAlong = -std::fabs(p.stepAlong);
            p.along = static_cast<float>(double(p.alongSize) - kEdgeInset);
            if (!visit()) {
                return false;
            }
            p.across = static_cast<float>(double(p.across) + p.stepAcross);
        }
        if (p.across < p.acrossSize) {
            if (!visit()) {
                return false;
            }
        }
        p.along = static_cast<float>(double(p.along) + p.stepAlong);
    }
    return true;
}

// Where in a sweep a job ended early, for the messages: "in the horizontal sweep at X1.5
// Y0.25", point being the last point written.
inline std::string SweepWhereText(Sweep sweep, std::string_view point)
{
    return std::string("in the ") + (sweep == Sweep::Horizontal ? "horizontal" : "vertical") +
           " sweep at " + std::string(point);
}

// Passes of a sweep that steps across acrossSize by stepAcross, about: for the share made.
inline double EstimatedPasses(float acrossSize, float stepAcross)
{
    const double steps = (std::max(double(acrossSize), kEdgeInset) - kEdgeInset) / stepAcross;
    return std::floor(std::min(steps, kMaxSweepPositions)) + 1;
}

// The share of all wanted passes made: passes finished / passes planned.
class JobProgress {
public:
    // Counts the passes of the sweeps still to come over an area of sizeX x sizeY with the steps
    // of cutterDiameter and the divisors; a job counts again when each sweep starts, since the
    // settings may have changed at a turn.
    void Plan(float sizeX, float sizeY, float cutterDiameter, int alongDivisor, int acrossDivisor,
              bool horizontal, bool vertical)
    {
        const SweepSteps steps = StepsOf(cutterDiameter, alongDivisor, acrossDivisor);
        remaining_ = (horizontal ? EstimatedPasses(sizeY, steps.across) : 0) +
                     (vertical ? EstimatedPasses(sizeX, steps.across) : 0);
    }
    void Plan(const EngineState &s, bool horizontal, bool vertical)
    {
        Plan(s.SizeX, s.SizeY, s.CutterDiameter, s.AlongDivisor, s.AcrossDivisor, horizontal,
             vertical);
    }
    // A sweep has ended after passes passes.
    void Done(int passes) { done_ += passes; }
    // The share made when the running sweep has made passesOfSweep passes.
    double Share(int passesOfSweep) const
    {
        const double total = done_ + remaining_;
        return total > 0 ? std::clamp((done_ + passesOfSweep) / total, 0.0, 1.0) : 1.0;
    }

private:
    double done_ = 0;
    double remaining_ = 0;
};
