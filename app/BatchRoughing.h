#pragma once
// carvemark-batch's roughing: its options, the roughing program made beside the finishing one,
// and the machining time of both.

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/BatchRelief.h"
#include "engine/MakeNc.h"
#include "requests/FinishingRequest.h"
#include "roughing/MakeRoughing.h"
#include "toolpath/MachiningTime.h"

struct EngineState;

struct BatchRoughingOptions {
    // In inches (the lengths typed in the unit of --units are converted once all options are
    // read).
    RoughingSettings settings;
    // A roughing setting was typed.
    bool typed = false;
    std::string output;  // --rough-output FILE: the roughing program
    std::string program; // --rough-program FILE: a roughing program to simulate before --program
    std::string relief;  // --rough-relief FILE.png: the simulated block after the roughing
    bool Wanted() const { return !output.empty(); }
};

// The roughing made in the batch: its own store, so the finishing program stays as it is.
struct BatchRoughing {
    std::unique_ptr<EngineState> state;
    RoughingOutcome outcome;
};

// Makes the roughing of picture for the finishing job's texts (area, depth, feed and speed) in
// the form of its conventions, its lines numbered as the finishing program's. Throws
// std::runtime_error with the message when it is refused.
BatchRoughing MakeBatchRoughing(const BatchRoughingOptions &options,
                                const FinishingRequest &finishing, const PictureRaster &picture);

// The roughing stage of the simulation: program carved first with the roughing cutter, leaving
// the stock to leave; the block after it goes to --rough-relief.
BatchReliefRoughing ReliefRoughingOf(const BatchRoughingOptions &options,
                                     const ProgramMoves &program);

// "roughing: 4 layers down to -0.19 in, 31 stretches, 12 lifts, 845 lines", the depth in unit.
std::string RoughingSummaryLine(const RoughingOutcome &outcome,
                                ProgramUnit unit = ProgramUnit::Inch);

// The roughing's machining time and that of both programs together, for stderr, after the
// finishing program's own line:
// "roughing: machining time 0:05:00 (300.0 s, GRBL planner); length/feed alone ..." and
// "roughing and finishing: machining time 0:15:00 (900.0 s, GRBL planner); length/feed alone ..."
std::string RoughingEstimateLines(const std::optional<MachiningEstimate> &roughing,
                                  const std::string &roughingWhy,
                                  const std::optional<MachiningEstimate> &finishing);
