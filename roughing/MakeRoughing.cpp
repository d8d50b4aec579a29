#include "roughing/MakeRoughing.h"

#include <cmath>

#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "engine/ProgramWriter.h"
#include "roughing/ProtectedSurface.h"
#include "text/RateText.h"

namespace {

// Writes the roughing's moves on the program's grid: X and Y from the grid point nearest the
// work zero, Z from the top of the block; a rapid names only the axes that change, a feed move
// names its feed where it changes.
class RoughWriter {
public:
    RoughWriter(ProgramWriter &writer, const std::string &feed, const std::string &plunge)
        : writer_(writer), grid_(writer.Grid()), feed_(feed), plunge_(plunge), inForce_(&feed)
    {
    }

    // From the work zero to the area's lower-left corner on the top of the block, over the
    // block, as the finishing program goes to its first point.
    void ToCorner()
    {
        writer_.Line(writer_.Form().ApproachLine());
        writer_.Line("G00 " + X(0) + " " + Y(0));
        writer_.Line("G00 " + Z(0));
    }

    // Writes move; false when the store is full.
    bool Move(const RoughMove &move)
    {
        std::string line;
        if (move.kind == RoughMoveKind::Rapid) {
            line = "G00";
            if (move.x != x_ || move.y != y_) {
                line += " " + X(move.x) + " " + Y(move.y);
            }
            if (move.z != z_ || (move.x == x_ && move.y == y_)) {
                line += " " + Z(move.z);
            }
        } else {
            line = "G01 " + X(move.x) + " " + Y(move.y) + " " + Z(move.z);
            const std::string &wanted = move.kind == RoughMoveKind::Plunge ? plunge_ : feed_;
            if (wanted != *inForce_) {
                line += " F" + wanted;
                inForce_ = &wanted;
            }
        }
        if (!writer_.Line(line)) {
            return false;
        }
        x_ = move.x;
        y_ = move.y;
        z_ = move.z;
        return true;
    }

    // "at X.. Y..", the last point written, for the messages.
    std::string Where() const { return "at " + X(x_) + " " + Y(y_); }

private:
    std::string X(int64_t steps) const { return "X" + grid_.Text(steps - grid_.ZeroX()); }
    std::string Y(int64_t steps) const { return "Y" + grid_.Text(steps - grid_.ZeroY()); }
    std::string Z(int64_t steps) const { return "Z" + grid_.Text(steps); }

    ProgramWriter &writer_;
    const ProgramGrid &grid_;
    const std::string &feed_;
    const std::string &plunge_;
    const std::string *inForce_;
    int64_t x_ = 0;
    int64_t y_ = 0;
    int64_t z_ = 0;
};

// The stop points of the roughing: a pass ends where the cutter leaves its Y for another.
// Counts them in moves: passes planned, one more than the changes of Y.
int PassesOf(const std::vector<RoughMove> &moves)
{
    int passes = 1;
    int64_t y = moves.empty() ? 0 : moves.front().y;
    for (const RoughMove &move : moves) {
        if (move.y != y) {
            ++passes;
            y = move.y;
        }
    }
    return passes;
}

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
    if (!value) {
        return feed;
    }
    // Half a small feed may come out with an exponent ("5E-5"), which a controller misreads.
    const std::string half = FloatToStr(double(*value) / 2);
    return RateTextRefusal(half, "", true).empty() ? half : PlainDecimalText(double(*value) / 2);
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
    // The feeds and the speed are written as typed: only texts a controller reads as meant. A
    // feed of 0 is the caller's to ask about.
    const struct {
        std::string text;
        const char *name;
        bool zeroAllowed;
    } rates[] = {{RoughingFeedText(inputs), "The roughing feed", true},
                 {PlungeFeedText(inputs), "The plunge feed", true},
                 {inputs.speed, "The speed", false}};
    for (const auto &rate : rates) {
        if (std::string why = RateTextRefusal(rate.text, rate.name, rate.zeroAllowed);
            !why.empty()) {
            return why;
        }
    }
    std::string why = RoughingAreaRefusal(inputs, unit);
    return why.empty() ? RoughingSettingsRefusal(inputs.settings, unit) : why;
}

namespace {

// Sets outcome for the refusal of inputs and the geometry they give on grid; false when refused.
bool PlanGeometry(const RoughingInputs &inputs, const ProgramGrid &grid, LengthUnit unit,
                  RoughingGeometry &geometry, RoughingOutcome &outcome)
{
    outcome.message = RoughingSettingsRefusal(inputs, unit);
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
        return false;
    }
    return true;
}

// Writes the moves of plan, offering turn a stop point where each pass ends; sets outcome's
// result and message where it ends early.
void WriteMoves(RoughWriter &rough, const RoughingPlan &plan, const RoughingTurn &turn,
                const EngineState &s, RoughingOutcome &outcome)
{
    const int planned = PassesOf(plan.moves);
    int passes = 0;
    int64_t y = plan.moves.empty() ? 0 : plan.moves.front().y;
    for (const RoughMove &move : plan.moves) {
        if (move.y != y) {
            y = move.y;
            ++passes;
            const double share = double(passes) / planned;
            const TurnAnswer answer =
                turn ? turn({Sweep::Horizontal, passes - 1, s.NcLineCount, share})
                     : TurnAnswer::Continue;
            if (answer != TurnAnswer::Continue) {
                outcome.result = answer == TurnAnswer::Stop ? RoughingResult::Stopped
                                                            : RoughingResult::Abandoned;
                outcome.message = answer == TurnAnswer::Stop
                                      ? StoppedMessage("The roughing", rough.Where(), share)
                                      : std::string();
                return;
            }
        }
        if (!rough.Move(move)) {
            outcome.result = RoughingResult::CutShort;
            outcome.message =
                CutShortMessage("The roughing program", rough.Where(), double(passes) / planned);
            return;
        }
    }
}

} // namespace

RoughingOutcome MakeRoughing(EngineState &s, const RoughingInputs &inputs,
                             const PictureRaster &picture, const ProgramConventions &conventions,
                             const RoughingTurn &turn)
{
    RoughingOutcome outcome;
    RoughingGeometry geometry;
    ProgramWriter writer(s, conventions, inputs.sizeX, inputs.sizeY);
    if (!PlanGeometry(inputs, writer.Grid(), conventions.unit, geometry, outcome)) {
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
    writer.Begin(inputs.speed, feed);
    writer.KeepTrailerRoom();
    RoughWriter rough(writer, feed, plunge);
    if ((writer.Grid().ZeroX() != 0 || writer.Grid().ZeroY() != 0) && !plan.moves.empty()) {
        rough.ToCorner();
    }
    WriteMoves(rough, plan, turn, s, outcome);
    if (outcome.result == RoughingResult::Abandoned) {
        writer.Abandon();
        outcome.lineCount = s.NcLineCount;
        return outcome;
    }
    outcome.lineCount = writer.End();
    return outcome;
}
