#include "roughing/MakeRoughing.h"

#include <cmath>

#include "engine/GcodeNumber.h"
#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "roughing/ProtectedSurface.h"

namespace {

constexpr int kTrailerLines = 4;

std::string Coordinate(char axis, int64_t steps)
{
    return axis + FormatGcodeNumber(double(steps) * kRoughingStep);
}

bool Usable(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

std::string RoughingFeedText(const RoughingInputs &inputs)
{
    return inputs.settings.feed.empty() ? inputs.feed : inputs.settings.feed;
}

std::string PlungeFeedText(const RoughingInputs &inputs)
{
    if (!inputs.settings.plungeFeed.empty()) {
        return inputs.settings.plungeFeed;
    }
    const std::string feed = RoughingFeedText(inputs);
    const std::optional<long double> value = StrToFloat(feed);
    return value ? FloatToStr(double(*value) / 2) : feed;
}

std::string RoughingSettingsRefusal(const RoughingInputs &inputs)
{
    const RoughingSettings &r = inputs.settings;
    if (!Usable(inputs.sizeX, 0.001, kLargestJobValue) ||
        !Usable(inputs.sizeY, 0, kLargestJobValue)) {
        return "The area to rough must be at least 0.001 in wide and at most 1000 in.";
    }
    if (!Usable(inputs.cutDepth, 0, kLargestJobValue)) {
        return "The cut depth must be from 0 to 1000 in.";
    }
    if (!Usable(r.cutterDiameter, 0.001, kLargestJobValue)) {
        return "The roughing cutter's diameter must be from 0.001 to 1000 in.";
    }
    if (!Usable(r.layerDepth, 0.001, kLargestJobValue)) {
        return "The roughing layer depth must be from 0.001 to 1000 in.";
    }
    if (!Usable(r.stock, 0, kLargestJobValue)) {
        return "The stock to leave must be from 0 to 1000 in.";
    }
    if (!Usable(r.stepOver, 0.01, 1)) {
        return "The roughing step-over must be from 0.01 to 1 (a fraction of the cutter).";
    }
    if (!Usable(r.clearance, 0, kLargestJobValue)) {
        return "The roughing clearance must be from 0 to 1000 in.";
    }
    if (!Usable(r.tolerance, 0.0001, 1)) {
        return "The roughing tolerance must be from 0.0001 to 1 in.";
    }
    return std::string();
}

RoughingOutcome MakeRoughing(EngineState &s, const RoughingInputs &inputs,
                             const PictureRaster &picture)
{
    RoughingOutcome outcome;
    outcome.message = RoughingSettingsRefusal(inputs);
    RoughingGeometry geometry;
    if (outcome.message.empty()) {
        const RoughingSettings &r = inputs.settings;
        geometry.columns = std::lround(double(inputs.sizeX) / kRoughingStep);
        geometry.rows = std::lround(double(inputs.sizeY) / kRoughingStep);
        geometry.radius = r.cutterDiameter / 2;
        geometry.stepOver = r.stepOver * r.cutterDiameter;
        geometry.layerDepth = r.layerDepth;
        geometry.clearance = r.clearance;
        geometry.tolerance = r.tolerance;
        outcome.message = RoughingRefusal(geometry);
    }
    if (!outcome.message.empty()) {
        outcome.result = RoughingResult::Refused;
        outcome.lineCount = s.NcLineCount;
        return outcome;
    }

    const DepthGrid relief =
        ReliefOfPicture(picture, inputs.sizeX, inputs.sizeY, inputs.cutDepth);
    const ProtectedSurface surface(relief, inputs.settings.stock,
                                   inputs.settings.cutterDiameter / 2);
    const RoughingPlan plan = PlanRoughing(surface, geometry);
    outcome.deepest = plan.deepest;
    outcome.layers = int(plan.layers.size());
    outcome.stretches = plan.stretches;
    outcome.lifts = plan.lifts;

    const std::string feed = RoughingFeedText(inputs);
    const std::string plunge = PlungeFeedText(inputs);
    s.NLineNumber = 40;
    s.NcLineCount = 0;
    s.LineLimit = kNcCapacity;
    s.ProgramFull = false;
    AppendNcLine(s, std::string(s.UseNCodes == 1 ? "N10 " : "") + "G20 G40 G80 G90");
    AppendNcLine(s, std::string(s.UseNCodes == 1 ? "N20 " : "") + "G92 X0 Y0 Z0");
    AppendNcLine(s, std::string(s.UseNCodes == 1 ? "N30 " : "") + "S" + inputs.speed);
    AppendNcLine(s, std::string(s.UseNCodes == 1 ? "N40 " : "") + "M03 F" + feed);

    s.LineLimit = kNcCapacity - kTrailerLines;
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    const std::string *feedInForce = &feed;
    std::string line;
    for (const RoughMove &move : plan.moves) {
        if (move.kind == RoughMoveKind::Rapid) {
            line = "G00";
            if (move.x != x || move.y != y) {
                line += " " + Coordinate('X', move.x) + " " + Coordinate('Y', move.y);
            }
            if (move.z != z || (move.x == x && move.y == y)) {
                line += " " + Coordinate('Z', move.z);
            }
        } else {
            line = "G01 " + Coordinate('X', move.x) + " " + Coordinate('Y', move.y) + " " +
                   Coordinate('Z', move.z);
            const std::string &wanted = move.kind == RoughMoveKind::Plunge ? plunge : feed;
            if (wanted != *feedInForce) {
                line += " F" + wanted;
                feedInForce = &wanted;
            }
        }
        if (!AppendNumberedLine(s, line)) {
            outcome.result = RoughingResult::CutShort;
            outcome.message = "The roughing program reached " + FloatToStr(kNcCapacity) +
                              " lines and was cut short; it ends there with the retract and "
                              "stop lines.";
            break;
        }
        x = move.x;
        y = move.y;
        z = move.z;
    }
    s.LineLimit = kNcCapacity;
    s.ProgramFull = false;
    AppendNumberedLine(s, "G00 Z.99");
    AppendNumberedLine(s, "G00 X0 Y0");
    AppendNumberedLine(s, "M30");
    AppendNcLine(s, " %");
    outcome.lineCount = s.NcLineCount;
    return outcome;
}
