#include "roughing/MakeRoughing.h"

#include <cmath>

#include "engine/GcodeNumber.h"
#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "roughing/ProtectedSurface.h"
#include "words/Cutter.h"

namespace {

constexpr int kTrailerLines = 4;

// The grid the roughing is planned on and the texts of its points: steps of the last decimal the
// form writes, X and Y counted from the grid point nearest the work zero.
class RoughingGrid {
public:
    RoughingGrid(const ProgramConventions &conventions, float sizeX, float sizeY)
    {
        if (conventions.unit == LengthUnit::Millimetre) {
            step_ = kRoughingStepMm;
            unitStep_ = 0.001;
            format_ = FormatMillimetreNumber;
        }
        const ZeroOffset zero = ZeroOffsetOf(conventions.zero, sizeX, sizeY);
        zeroX_ = std::llround(zero.x / step_);
        zeroY_ = std::llround(zero.y / step_);
    }

    double Step() const { return step_; }
    bool ZeroAtCorner() const { return zeroX_ == 0 && zeroY_ == 0; }
    std::string X(int64_t steps) const { return "X" + Text(steps - zeroX_); }
    std::string Y(int64_t steps) const { return "Y" + Text(steps - zeroY_); }
    std::string Z(int64_t steps) const { return "Z" + Text(steps); }

private:
    std::string Text(int64_t steps) const
    {
        char text[kGcodeNumberMax];
        return std::string(text, format_(double(steps) * unitStep_, text));
    }

    double step_ = kRoughingStep;
    double unitStep_ = kRoughingStep;
    size_t (*format_)(double, char *) = FormatGcodeNumber;
    int64_t zeroX_ = 0;
    int64_t zeroY_ = 0;
};

// A length limit in unit, as the messages state it: "1000 in", "25400 mm".
std::string Limit(double inches, LengthUnit unit)
{
    return LengthText(inches, unit) + " " + UnitName(unit);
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

std::string RoughingSettingsRefusal(const RoughingSettings &r, LengthUnit unit)
{
    const std::string largest = Limit(kLargestJobValue, unit);
    // A length from low to kLargestJobValue: "from 0.001 to 1000 in".
    const auto range = [&](double low) {
        return "from " + LengthText(low, unit) + " to " + largest + ".";
    };
    if (!Usable(r.cutterDiameter, 0.001, kLargestJobValue)) {
        return "The roughing cutter's diameter must be " + range(0.001);
    }
    if (!Usable(r.layerDepth, 0.001, kLargestJobValue)) {
        return "The roughing layer depth must be " + range(0.001);
    }
    if (!Usable(r.stock, 0, kLargestJobValue)) {
        return "The stock to leave must be " + range(0);
    }
    if (!Usable(r.stepOver, 0.01, 1)) {
        return "The roughing step-over must be from 0.01 to 1 (a fraction of the cutter).";
    }
    if (!Usable(r.clearance, 0, kLargestJobValue)) {
        return "The roughing clearance must be " + range(0);
    }
    if (!Usable(r.tolerance, 0.0001, 1)) {
        return "The roughing tolerance must be from " + LengthText(0.0001, unit) + " to " +
               Limit(1, unit) + ".";
    }
    return std::string();
}

std::string RoughingAreaRefusal(const RoughingInputs &inputs, LengthUnit unit)
{
    const std::string largest = Limit(kLargestJobValue, unit);
    if (!Usable(inputs.sizeX, 0.001, kLargestJobValue) ||
        !Usable(inputs.sizeY, 0, kLargestJobValue)) {
        return "The area to rough must be at least " + Limit(0.001, unit) + " wide and at most " +
               largest + ".";
    }
    if (!Usable(inputs.cutDepth, 0, kLargestJobValue)) {
        return "The cut depth must be from " + LengthText(0, unit) + " to " + largest + ".";
    }
    return std::string();
}

std::string RoughingSettingsRefusal(const RoughingInputs &inputs, LengthUnit unit)
{
    std::string why = RoughingAreaRefusal(inputs, unit);
    return why.empty() ? RoughingSettingsRefusal(inputs.settings, unit) : why;
}

RoughingOutcome MakeRoughing(EngineState &s, const RoughingInputs &inputs,
                             const PictureRaster &picture, const ProgramConventions &conventions)
{
    RoughingOutcome outcome;
    outcome.message = RoughingSettingsRefusal(inputs, conventions.unit);
    RoughingGeometry geometry;
    const RoughingGrid grid(conventions, inputs.sizeX, inputs.sizeY);
    if (outcome.message.empty()) {
        const RoughingSettings &r = inputs.settings;
        geometry.step = grid.Step();
        geometry.columns = std::lround(double(inputs.sizeX) / geometry.step);
        geometry.rows = std::lround(double(inputs.sizeY) / geometry.step);
        geometry.radius = CutterRadiusOf(r.cutterDiameter);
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

    const ReliefLevels relief =
        ReliefLevelsOfPicture(picture, inputs.sizeX, inputs.sizeY, inputs.cutDepth);
    const ProtectedSurface surface(relief, inputs.settings.stock,
                                   CutterRadiusOf(inputs.settings.cutterDiameter));
    const RoughingPlan plan = PlanRoughing(surface, geometry);
    outcome.deepest = plan.deepest;
    outcome.layers = int(plan.layers.size());
    outcome.stretches = plan.stretches;
    outcome.lifts = plan.lifts;

    const std::string feed = RoughingFeedText(inputs);
    const std::string plunge = PlungeFeedText(inputs);
    StartNewProgram(s);
    ProgramForm form(conventions, inputs.sizeX, inputs.sizeY);
    AppendProgramHeader(s, form, inputs.speed, feed);

    s.LineLimit = kNcCapacity - kTrailerLines;
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    if (!grid.ZeroAtCorner() && !plan.moves.empty()) {
        // The moves start at the area's lower-left corner on the top of the block: the cutter
        // goes there over the block, as the finishing program goes to its first point.
        AppendNumberedLine(s, form.ApproachLine());
        AppendNumberedLine(s, "G00 " + grid.X(0) + " " + grid.Y(0));
        AppendNumberedLine(s, "G00 " + grid.Z(0));
    }
    const std::string *feedInForce = &feed;
    std::string line;
    for (const RoughMove &move : plan.moves) {
        if (move.kind == RoughMoveKind::Rapid) {
            line = "G00";
            if (move.x != x || move.y != y) {
                line += " " + grid.X(move.x) + " " + grid.Y(move.y);
            }
            if (move.z != z || (move.x == x && move.y == y)) {
                line += " " + grid.Z(move.z);
            }
        } else {
            line = "G01 " + grid.X(move.x) + " " + grid.Y(move.y) + " " + grid.Z(move.z);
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
    AppendProgramTrailer(s, form);
    outcome.lineCount = s.NcLineCount;
    return outcome;
}
