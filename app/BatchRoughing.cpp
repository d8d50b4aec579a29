/*
 * Builds a roughing program from a finishing job's texts and words the report lines about it.
 * MakeBatchRoughing turns the job and the roughing settings into a request, then runs it on an
 * engine state of its own. The outcome it returns feeds RoughingSummaryLine, while
 * RoughingEstimateLines works from time estimates made elsewhere.
 */
#include "app/BatchRoughing.h"

#include <array>
#include <stdexcept>

#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"
#include "requests/EstimateRequest.h"
#include "requests/RoughingRequest.h"
#include "toolpath/EstimateText.h"

BatchRoughing MakeBatchRoughing(const BatchRoughingOptions &options,
                                const FinishingRequest &finishing, const PictureRaster &picture)
{
    const RoughingBuild build =
        BuildRoughingRequest(finishing.job, options.settings, finishing.nCodes);
    if (!build.request) {
        // The job's texts were checked as numbers when the options were read.
        throw std::runtime_error(build.refusal);
    }
    BatchRoughing roughing;
    // RunRoughing works on this state by reference; held on the heap, it keeps its address when
    // the result is moved.
    roughing.state = std::make_unique<EngineState>();
    roughing.outcome = RunRoughing(*roughing.state, *build.request, picture);
    // Only a refusal throws; any other result reaches the caller in outcome.result.
    if (roughing.outcome.result == RoughingResult::Refused) {
        throw std::runtime_error(roughing.outcome.message);
    }
    return roughing;
}

std::string RoughingSummaryLine(const RoughingOutcome &outcome, ProgramUnit unit)
{
    if (outcome.layers == 0) {
        return "roughing: nothing to rough, " + std::to_string(outcome.lineCount) + " lines";
    }
    // The depth is held in inches: InUnit converts it for millimetres, and inches are printed as
    // they are.
    return "roughing: " + std::to_string(outcome.layers) + " layer" +
           (outcome.layers == 1 ? "" : "s") + " down to " +
           (unit == ProgramUnit::Millimetre ? FormatMillimetreNumber(InUnit(outcome.deepest, unit))
                                            : FormatGcodeNumber(outcome.deepest)) +
           " " + UnitName(unit) + ", " + std::to_string(outcome.stretches) + " stretches, " +
           std::to_string(outcome.lifts) + " lifts, " + std::to_string(outcome.lineCount) +
           " lines";
}

std::string RoughingEstimateLines(const std::optional<MachiningEstimate> &roughing,
                                  const std::string &roughingWhy,
                                  const std::optional<MachiningEstimate> &finishing)
{
    // Without a roughing estimate there is no sum either, even when finishing has one.
    if (!roughing) {
        return "roughing: " + NoEstimateLine(roughingWhy) + "\n";
    }
    std::string lines = "roughing: " + EstimateText(*roughing, EstimateForm::Line) + "\n";
    if (finishing) {
        lines += "roughing and finishing: " +
                 EstimateText(EstimateOfBoth(*roughing, *finishing), EstimateForm::Line) + "\n";
    }
    return lines;
}

BatchReliefRoughing ReliefRoughingOf(const BatchRoughingOptions &options,
                                     const ProgramMoves &program)
{
    // The stage takes the address of program, so program must outlive the returned value.
    return {{&program, options.settings}, options.relief};
}
