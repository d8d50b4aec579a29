#pragma once
// How long a controller takes for a program: GRBL 1.1's motion planner, computed move by move.

#include <cstdint>
#include <memory>

#include "toolpath/MachineSettings.h"
#include "toolpath/Moves.h"

struct MachiningEstimate {
    // GRBL's planner: ramps, junction speeds and look-ahead; its idle lock at every full stop.
    double seconds = 0;
    // The common estimate: the length of the feed moves over their feed, no ramps.
    double feedOnlySeconds = 0;
    // The rapid moves at the machine's top speed along them, no ramps.
    double rapidSeconds = 0;
    double feedLengthMm = 0;
    double rapidLengthMm = 0;
    // Moves the controller plans (those of no whole step on any axis are dropped).
    int64_t blocks = 0;
    // Of seconds: the dwells (G4), each after a full stop.
    double dwellSeconds = 0;
};

// The moves a GRBL 1.1 controller holds while one runs: that one and the 14 after it.
constexpr int kPlannerLookAhead = 15;
// GRBL holds the motors this long each time motion stops ($1 = 25 ms).
constexpr double kIdleLockSeconds = 0.025;

// The machining time of the moves on that machine, from the start with the machine at rest.
// Feed moves need a feed above zero (the reader sees to that).
MachiningEstimate EstimateMachiningTime(const ProgramMoves &program,
                                        const MachineSettings &machine);

// The same, a move at a time, so that a program read line by line is planned without keeping
// its moves.
class GrblPlanner {
public:
    explicit GrblPlanner(const MachineSettings &machine);
    ~GrblPlanner();
    GrblPlanner(const GrblPlanner &) = delete;
    GrblPlanner &operator=(const GrblPlanner &) = delete;

    // The next move of the program.
    void Add(const Move &move);
    // The estimate of the moves added, the machine brought to rest after the last, then the
    // dwell that follows it (a program's endDwellSeconds).
    MachiningEstimate Finish(double endDwellSeconds = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
