#include "app/BatchRoughing.h"

#include <array>
#include <stdexcept>

#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"
#include "toolpath/EstimateText.h"

double ParseRoughingNumber(const std::string &text)
{
    const std::optional<long double> value = StrToFloat(text);
    if (!value) {
        throw std::invalid_argument("\"" + text + "\" is not a number.");
    }
    return double(*value);
}

BatchRoughing MakeBatchRoughing(const BatchRoughingOptions &options, const MakeNcInputs &inputs,
                                bool nCodes, const PictureRaster &picture)
{
    RoughingInputs in;
    // The job's texts were checked as numbers when the options were read; the sizes are the
    // job's, in inches.
    const std::array<std::optional<float>, 4> sizes = ParseJobSizes(inputs);
    in.sizeX = *sizes[0];
    in.sizeY = *sizes[1];
    in.cutDepth = *sizes[2];
    in.feed = inputs.texts.at(JobBox::Feed);
    in.speed = inputs.texts.at(JobBox::Speed);
    in.settings = options.settings;
    BatchRoughing roughing;
    roughing.state = std::make_unique<EngineState>();
    roughing.state->UseNCodes = nCodes ? 1 : 0;
    roughing.outcome = MakeRoughing(*roughing.state, in, picture, inputs.conventions);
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
    if (!roughing) {
        return "roughing: " + NoEstimateLine(roughingWhy) + "\n";
    }
    std::string lines = "roughing: " + EstimateText(*roughing, EstimateForm::Line) + "\n";
    if (finishing) {
        MachiningEstimate both = *roughing;
        both.seconds += finishing->seconds;
        both.feedOnlySeconds += finishing->feedOnlySeconds;
        lines += "roughing and finishing: " + EstimateText(both, EstimateForm::Line) + "\n";
    }
    return lines;
}

BatchReliefRoughing ReliefRoughingOf(const BatchRoughingOptions &options,
                                     const ProgramMoves &program)
{
    return {&program, options.settings.cutterDiameter / 2, options.settings.stock, options.relief};
}
