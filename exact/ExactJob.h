#pragma once
// The exact-compensation job: the same header, passes, steps, sweeps and trailer as Make NC, but
// every move follows the highest safe height of the whole cutter (a flat end mill for End Mill
// Offset, a ball for Ball Mill Offset) over every pixel under it, within a tolerance above it.

#include <string>

#include "dropcutter/DepthGrid.h"
#include "engine/EngineState.h"
#include "engine/MakeNc.h"

// Tolerance: how far above the relief the cut may stay, inches (typed in the unit of the
// conventions, converted where it is read).
constexpr double kDefaultTolerance = 0.001;
constexpr double kSmallestTolerance = 0.0002;
constexpr double kLargestTolerance = 1.0;

// What an exact job reads once, at its start (with the settings of EngineState: the offset
// choice, N-words, G01 repeat, divisors and tilt).
struct ExactJobInputs {
    MakeNcInputs texts;
    double tolerance = kDefaultTolerance;
    // The picture's levels at full precision (a 16-bit depth map); when empty, the job reads the
    // red byte of every pixel of the host's picture.
    DepthLevels depthMap;
    // Worker threads for the heights; 0: one per core. The program does not depend on it.
    int threads = 0;
};

// Why tolerance (inches) cannot be used, naming the box and its limits in unit; empty when it
// can.
std::string ToleranceRefusal(double tolerance, LengthUnit unit = LengthUnit::Inch);

// Runs one exact job on s: header, the wanted sweeps (asked of host once, at the start) and
// trailer, written in the form of the conventions of inputs.texts (every point on the grid of
// the numbers it writes, so the cut keeps its bounds in either unit), drawing the written points
// on the host's canvas. The offset choice must be 1 (end mill) or 2 (ball); any other is
// refused. Turns are offered to the host at the end of every pass, as Make NC does, but nothing
// the host changes there reaches the running job.
MakeNcOutcome MakeExactNc(EngineState &s, const ExactJobInputs &inputs, JobHost &host);
