#include "engine/MakeNc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/EvaluatePoint.h"
#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"
#include "engine/ProgramWriter.h"
#include "engine/SweepWalk.h"

namespace {

const char *BoxName(JobBox box)
{
    switch (box) {
    case JobBox::SizeX:
        return "Size X";
    case JobBox::SizeY:
        return "Size Y";
    case JobBox::CutDepth:
        return "Depth";
    case JobBox::CutterDiameter:
        return "Cutter Diameter";
    case JobBox::Feed:
        return "Feed";
    case JobBox::Speed:
        return "Speed";
    }
    return "";
}

// The limit of kLargestJobValue, as the messages name it in unit.
std::string LimitText(JobBox box, LengthUnit unit)
{
    const std::string largest = LengthText(kLargestJobValue, unit);
    const std::string name = unit == LengthUnit::Millimetre ? " mm." : " inches.";
    return box == JobBox::CutterDiameter
               ? " must be at most " + largest + name
               : " must lie between -" + largest + " and " + largest + name;
}

// Whether adding step to a coordinate that grows to size (and a step beyond) still changes it.
bool StepMoves(float size, float step)
{
    const float top = std::max(std::fabs(size), 0.001f);
    const float beyond = static_cast<float>(double(top) + step);
    return beyond > top && static_cast<float>(double(beyond) - step) < beyond;
}

// Checks one sweep: passes of length alongSize, stepping across acrossSize.
std::string SweepRefusal(const char *sweepName, JobBox alongBox, float alongSize, JobBox acrossBox,
                         float acrossSize, float stepAlong, float stepAcross, LengthUnit unit)
{
    const float inset = static_cast<float>(kEdgeInset);
    if (alongSize < inset && acrossSize > inset) {
        const std::string least = LengthText(kEdgeInset, unit);
        return std::string(BoxName(alongBox)) + " must be at least " + least + " while " +
               BoxName(acrossBox) + " is larger than " + least + ": the " + sweepName +
               " passes would never end.";
    }
    if (!StepMoves(alongSize, stepAlong) || !StepMoves(acrossSize, stepAcross)) {
        return std::string("Cutter Diameter is too small for an area this size: the ") + sweepName +
               " steps are below the precision of the coordinates.";
    }
    const double along = std::max(double(alongSize), kEdgeInset) / stepAlong + 2;
    const double across = std::max(double(acrossSize), kEdgeInset) / stepAcross + 2;
    if (along * across > kMaxSweepPositions) {
        return std::string("The area is too large for this Cutter Diameter: the ") + sweepName +
               " sweep would visit about " + CountText(along * across) +
               " tool positions, more than " + CountText(kMaxSweepPositions) +
               ". Use a larger cutter, smaller divisors or "
               "a smaller area.";
    }
    return std::string();
}

// One sweep over the area, written into s: the tool's position, the steps and the point's pass
// are the job's own variables. Horizontal passes run along X and step across in Y; vertical
// passes exchange the two.
// EvaluatePoint, or the same writing another form.
using EvaluateFunction = void (*)(EngineState &, PointWorkspace &, const PictureRaster &,
                                  MillCanvas &);

class SweepRun {
public:
    SweepRun(EngineState &s, PointWorkspace &workspace, EvaluateFunction evaluate, JobHost &host,
             Sweep sweep, const JobProgress &progress)
        : s_(s), workspace_(workspace), evaluate_(evaluate), host_(host), sweep_(sweep),
          progress_(progress)
    {
    }

    // Runs the sweep; false when it ended early (store full, or the host stopped or abandoned
    // the job: see Answer).
    bool Run()
    {
        const bool horizontal = sweep_ == Sweep::Horizontal;
        s_.FirstPoint = 1;
        s_.ToolY = static_cast<float>(kEdgeInset);
        s_.ToolX = static_cast<float>(kEdgeInset);
        const SweepSteps steps = StepsOf(s_.CutterDiameter, s_.AlongDivisor, s_.AcrossDivisor);
        s_.StepAlong = steps.along;
        s_.StepAcross = steps.across;
        Fetch();
        const SweepPlace place{horizontal ? s_.ToolX : s_.ToolY,
                               horizontal ? s_.ToolY : s_.ToolX,
                               s_.StepAlong,
                               s_.StepAcross,
                               horizontal ? s_.SizeX : s_.SizeY,
                               horizontal ? s_.SizeY : s_.SizeX};
        return WalkSweep(
            sweep_, place, [this] { return Turn(); },
            [this, &place] {
                s_.PassPos = place.along;
                s_.PassLength = place.alongSize;
                evaluate_(s_, workspace_, *picture_, *canvas_);
                return !s_.ProgramFull;
            });
    }

    // What the host answered at the turn that ended the sweep; Continue when it ran to its end
    // or the store filled up.
    TurnAnswer Answer() const { return answer_; }
    int Passes() const { return passes_; }

private:
    // The picture and the canvas are asked for again at every turn: a command run there may
    // have replaced them.
    void Fetch()
    {
        picture_ = &host_.Picture();
        canvas_ = &host_.Canvas();
    }

    bool Turn()
    {
        answer_ = host_.Turn({sweep_, passes_, s_.NcLineCount, progress_.Share(passes_ + 1)});
        if (answer_ != TurnAnswer::Continue) {
            return false;
        }
        ++passes_;
        Fetch();
        return true;
    }

    EngineState &s_;
    PointWorkspace &workspace_;
    EvaluateFunction evaluate_;
    JobHost &host_;
    Sweep sweep_;
    const JobProgress &progress_;
    const PictureRaster *picture_ = nullptr;
    MillCanvas *canvas_ = nullptr;
    int passes_ = 0;
    TurnAnswer answer_ = TurnAnswer::Continue;
};

// Where a sweep ended early, for the messages: "in the horizontal sweep at X1.5 Y0.25", the
// last point written. The tool itself stands beyond the edge of the area at a turn, where
// nothing is written.
std::string WhereText(const EngineState &s, bool horizontal)
{
    const std::string_view move = s.MoveText;
    return SweepWhereText(horizontal ? Sweep::Horizontal : Sweep::Vertical,
                          move.substr(0, move.find(" Z")));
}

} // namespace

std::array<std::optional<float>, 4> ParseJobSizes(const MakeNcInputs &inputs)
{
    const JobBox boxes[] = {JobBox::SizeX, JobBox::SizeY, JobBox::CutDepth, JobBox::CutterDiameter};
    std::array<std::optional<float>, 4> sizes;
    for (int i = 0; i < 4; ++i) {
        // The boxes hold the unit the user works in; the job runs in inches.
        if (std::optional<long double> v = StrToFloat(inputs.texts.at(boxes[i]))) {
            sizes[size_t(i)] = static_cast<float>(InchesOfTyped(*v, inputs.conventions.unit));
        }
    }
    return sizes;
}

std::string RefusalReason(const JobValues &v, int alongDivisor, int acrossDivisor, bool horizontal,
                          bool vertical, LengthUnit unit)
{
    const struct {
        JobBox box;
        float value;
    } values[] = {{JobBox::SizeX, v.sizeX},
                  {JobBox::SizeY, v.sizeY},
                  {JobBox::CutDepth, v.cutDepth},
                  {JobBox::CutterDiameter, v.cutterDiameter}};
    for (const auto &value : values) {
        if (!std::isfinite(value.value)) {
            return std::string(BoxName(value.box)) + " is too large to use: it" +
                   LimitText(value.box, unit);
        }
    }
    if (!horizontal && !vertical) {
        return std::string();
    }
    if (!(v.cutterDiameter > 0)) {
        return "Cutter Diameter must be greater than 0.";
    }
    const SweepSteps steps = StepsOf(v.cutterDiameter, alongDivisor, acrossDivisor);
    if (!(steps.along > 0) || !(steps.across > 0)) {
        return "Cutter Diameter is too small: the steps between tool positions round to 0.";
    }
    if (horizontal) {
        std::string why = SweepRefusal("horizontal", JobBox::SizeX, v.sizeX, JobBox::SizeY, v.sizeY,
                                       steps.along, steps.across, unit);
        if (!why.empty()) {
            return why;
        }
    }
    if (vertical) {
        std::string why = SweepRefusal("vertical", JobBox::SizeY, v.sizeY, JobBox::SizeX, v.sizeX,
                                       steps.along, steps.across, unit);
        if (!why.empty()) {
            return why;
        }
    }
    for (const auto &value : values) {
        if (std::fabs(value.value) > kLargestJobValue) {
            // The cutter is already known to be positive here.
            return std::string(BoxName(value.box)) + LimitText(value.box, unit);
        }
    }
    return std::string();
}

std::optional<JobValues> JobValuesOf(const std::array<std::optional<float>, 4> &sizes)
{
    for (const auto &size : sizes) {
        if (!size) {
            return std::nullopt;
        }
    }
    JobValues values;
    values.sizeX = *sizes[0];
    values.sizeY = *sizes[1];
    values.cutDepth = *sizes[2];
    values.cutterDiameter = *sizes[3];
    return values;
}

std::optional<JobValues> ParseJobValues(const MakeNcInputs &inputs)
{
    return JobValuesOf(ParseJobSizes(inputs));
}

namespace {

// Runs the wanted sweeps of a job whose values are ran, writing with writer and evaluating its
// points in workspace; the outcome without its line count.
MakeNcOutcome RunSweeps(EngineState &s, const MakeNcInputs &inputs, JobHost &host,
                        ProgramWriter &writer, PointWorkspace &workspace, JobValues &ran)
{
    MakeNcOutcome outcome;
    JobProgress progress;
    const EvaluateFunction evaluate =
        inputs.conventions.Default() ? EvaluatePoint : EvaluatePointInForm;
    writer.KeepTrailerRoom();
    for (Sweep sweep : {Sweep::Horizontal, Sweep::Vertical}) {
        const bool horizontal = sweep == Sweep::Horizontal;
        if (!host.SweepWanted(sweep)) {
            continue;
        }
        // A divisor or a check box changed at a turn may have made this sweep unusable.
        std::string why = RefusalReason(ran, s.AlongDivisor, s.AcrossDivisor, horizontal,
                                        !horizontal, inputs.conventions.unit);
        if (!why.empty()) {
            outcome.message += (outcome.message.empty() ? "" : " ") + std::string("The ") +
                               (horizontal ? "horizontal" : "vertical") +
                               " sweep was left out: " + why;
            continue;
        }
        progress.Plan(s, horizontal, !horizontal || host.SweepWanted(Sweep::Vertical));
        (horizontal ? ran.horizontal : ran.vertical) = true;
        outcome.values = ran;
        SweepRun run(s, workspace, evaluate, host, sweep, progress);
        if (run.Run()) {
            progress.Done(run.Passes());
            continue;
        }
        if (run.Answer() == TurnAnswer::Abandon) {
            writer.Abandon();
            return {MakeNcResult::Abandoned, std::string(), s.NcLineCount,
                    progress.Share(run.Passes()), outcome.values};
        }
        // A stop comes at a turn, at the end of a pass.
        const bool stopped = run.Answer() == TurnAnswer::Stop;
        EndedEarly(outcome, stopped, WhereText(s, horizontal),
                   progress.Share(run.Passes() + (stopped ? 1 : 0)));
        break;
    }
    if (outcome.result == MakeNcResult::Finished) {
        outcome.progress = 1;
    }
    return outcome;
}

} // namespace

void EndedEarly(MakeNcOutcome &outcome, bool stopped, std::string_view where, double share)
{
    outcome.progress = share;
    outcome.result = stopped ? MakeNcResult::Stopped : MakeNcResult::CutShort;
    outcome.message = stopped ? StoppedMessage("Make NC", where, share)
                              : CutShortMessage("The program", where, share);
}

MakeNcOutcome MakeNc(EngineState &s, const MakeNcInputs &inputs, JobHost &host)
{
    // The texts are read once: the refusal, the program's form and the job take these numbers.
    const std::array<std::optional<float>, 4> parsed = ParseJobSizes(inputs);
    // Values that cannot make a program that ends are refused before anything changes, so the
    // last program stays as it was.
    if (const std::optional<JobValues> values = JobValuesOf(parsed)) {
        std::string why = RefusalReason(*values, s.AlongDivisor, s.AcrossDivisor,
                                        host.SweepWanted(Sweep::Horizontal),
                                        host.SweepWanted(Sweep::Vertical), inputs.conventions.unit);
        if (!why.empty()) {
            return {MakeNcResult::Refused, why, s.NcLineCount, 0, std::nullopt};
        }
    }
    // What the program is made from, as the job starts.
    JobValues ran;
    ran.offsetMode = s.OffsetMode;
    ran.pictureKey = host.Picture().Key();

    host.Canvas().SetPenColor(kBlack);
    host.Canvas().SetBrushColor(kWhite);
    ProgramWriter writer(s, inputs.conventions, parsed[0].value_or(0), parsed[1].value_or(0));
    writer.Begin(inputs.texts.at(JobBox::Speed), inputs.texts.at(JobBox::Feed));
    if (!StoreJobSizes(s, parsed)) {
        // A text that does not convert ends the job here, silently: the window's guards
        // normally keep every box convertible.
        return {MakeNcResult::BadText, std::string(), s.NcLineCount, 0, std::nullopt};
    }
    ran.sizeX = s.SizeX;
    ran.sizeY = s.SizeY;
    ran.cutDepth = s.CutDepth;
    ran.cutterDiameter = s.CutterDiameter;

    // The caches of this job's points; a job starts with empty ones. The usual form is written
    // by the evaluation itself; any other by the same evaluation writing the form's numbers.
    const auto workspace = std::make_unique<PointWorkspace>();
    workspace->form = &writer.Form();
    MakeNcOutcome outcome = RunSweeps(s, inputs, host, writer, *workspace, ran);
    if (outcome.result == MakeNcResult::Abandoned) {
        return outcome;
    }
    outcome.values = ran;
    outcome.lineCount = writer.End();
    return outcome;
}

bool StoreJobSizes(EngineState &s, const std::array<std::optional<float>, 4> &sizes)
{
    float *fields[] = {&s.SizeX, &s.SizeY, &s.CutDepth, &s.CutterDiameter};
    for (size_t i = 0; i < 4; ++i) {
        if (!sizes[i]) {
            return false;
        }
        *fields[i] = *sizes[i];
    }
    return true;
}

void AppendProgramHeader(EngineState &s, const MakeNcInputs &inputs)
{
    AppendProgramHeader(s, ProgramForm(inputs.conventions, 0, 0), inputs.texts.at(JobBox::Speed),
                        inputs.texts.at(JobBox::Feed));
}

void AppendProgramHeader(EngineState &s, const std::string &speed, const std::string &feed)
{
    AppendProgramHeader(s, ProgramForm(ProgramConventions(), 0, 0), speed, feed);
}

void AppendProgramTrailer(EngineState &s)
{
    AppendProgramTrailer(s, ProgramForm(ProgramConventions(), 0, 0));
}

std::map<JobBox, std::string> StartingTexts(LengthUnit unit)
{
    if (unit == LengthUnit::Inch) {
        return MakeNcInputs().texts;
    }
    return {{JobBox::SizeX, "101.6"},          {JobBox::SizeY, "63.5"}, {JobBox::CutDepth, "5.08"},
            {JobBox::CutterDiameter, "3.175"}, {JobBox::Feed, "381"},   {JobBox::Speed, "1800"}};
}
