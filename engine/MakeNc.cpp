#include "engine/MakeNc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "engine/EvaluatePoint.h"
#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"

namespace {

// The inset of every pass from the edges of the area, inches.
constexpr double kEdgeInset = 0.001;
// Lines kept free while the sweeps run: the trailer's three lines and " %".
constexpr int kTrailerLines = 4;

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

// A count for the messages, its digits grouped by threes: "2,231,840,480".
std::string Count(double v)
{
    const std::string digits = std::to_string(static_cast<long long>(std::min(v, 9e18)));
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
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
               " sweep would visit about " + Count(along * across) + " tool positions, more than " +
               Count(kMaxSweepPositions) +
               ". Use a larger cutter, smaller divisors or "
               "a smaller area.";
    }
    return std::string();
}

struct SweepSteps {
    float along;
    float across;
};

SweepSteps StepsOf(float cutterDiameter, int alongDivisor, int acrossDivisor)
{
    return {static_cast<float>(double(cutterDiameter) / alongDivisor),
            static_cast<float>(double(cutterDiameter) / acrossDivisor)};
}

// Passes of a sweep that steps across acrossSize by stepAcross, about: for the progress figure.
double EstimatedPasses(float acrossSize, float stepAcross)
{
    const double steps = (std::max(double(acrossSize), kEdgeInset) - kEdgeInset) / stepAcross;
    return std::floor(std::min(steps, kMaxSweepPositions)) + 1;
}

// The share of all wanted passes made, for the host's progress figure.
class JobProgress {
public:
    // Counts the passes of the sweeps still to come; each sweep counts again when it starts,
    // since the settings may have changed at a turn.
    void Plan(const EngineState &s, bool horizontal, bool vertical)
    {
        const SweepSteps steps = StepsOf(s.CutterDiameter, s.AlongDivisor, s.AcrossDivisor);
        remaining_ = (horizontal ? EstimatedPasses(s.SizeY, steps.across) : 0) +
                     (vertical ? EstimatedPasses(s.SizeX, steps.across) : 0);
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

// One sweep over the area. Horizontal passes run along X and step across in Y; vertical passes
// exchange the two, and differ in their low-edge turn (below).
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
        float &along = horizontal ? s_.ToolX : s_.ToolY;
        float &across = horizontal ? s_.ToolY : s_.ToolX;
        const float &alongSize = horizontal ? s_.SizeX : s_.SizeY;
        const float &acrossSize = horizontal ? s_.SizeY : s_.SizeX;
        // The horizontal sweep turns when X falls below 0; the vertical one already when Y falls
        // below 0.001, and it evaluates that turn's point twice. Users' programs depend on both.
        const float lowLimit = horizontal ? 0.0f : static_cast<float>(kEdgeInset);
        const int lowEvaluations = horizontal ? 1 : 2;

        s_.FirstPoint = 1;
        s_.ToolY = static_cast<float>(kEdgeInset);
        s_.ToolX = static_cast<float>(kEdgeInset);
        const SweepSteps steps = StepsOf(s_.CutterDiameter, s_.AlongDivisor, s_.AcrossDivisor);
        s_.StepAlong = steps.along;
        s_.StepAcross = steps.across;
        Fetch();

        while (across < acrossSize || along < alongSize) {
            if (along < lowLimit) {
                if (!Turn()) {
                    return false;
                }
                s_.StepAlong = std::fabs(s_.StepAlong);
                along = static_cast<float>(kEdgeInset);
                for (int i = 0; i < lowEvaluations; ++i) {
                    if (!Evaluate(along, alongSize)) {
                        return false;
                    }
                }
                across = static_cast<float>(double(across) + s_.StepAcross);
            }
            if (along > alongSize) {
                if (!Turn()) {
                    return false;
                }
                s_.StepAlong = -std::fabs(s_.StepAlong);
                along = static_cast<float>(double(alongSize) - kEdgeInset);
                if (!Evaluate(along, alongSize)) {
                    return false;
                }
                across = static_cast<float>(double(across) + s_.StepAcross);
            }
            if (across < acrossSize) {
                if (!Evaluate(along, alongSize)) {
                    return false;
                }
            }
            along = static_cast<float>(double(along) + s_.StepAlong);
        }
        return true;
    }

    // What the host answered at the turn that ended the sweep; Continue when it ran to its end
    // or the store filled up.
    TurnAnswer Answer() const { return answer_; }
    int Passes() const { return passes_; }

private:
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

    bool Evaluate(float passPos, float passLength)
    {
        s_.PassPos = passPos;
        s_.PassLength = passLength;
        evaluate_(s_, workspace_, *picture_, *canvas_);
        return !s_.ProgramFull;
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

// Where a sweep ended early, for the messages: "horizontal sweep at X1.5 Y0.25", the last
// point written. The tool itself stands beyond the edge of the area at a turn, where nothing is
// written.
std::string WhereText(const EngineState &s, bool horizontal)
{
    const std::string_view move = s.MoveText;
    return std::string(horizontal ? "horizontal" : "vertical") + " sweep at " +
           std::string(move.substr(0, move.find(" Z")));
}

// A share of the passes in whole percent, truncated; a share that rounds down to nothing is
// "less than 1 %", since some passes were made.
std::string PercentText(double share)
{
    const int percent = static_cast<int>(share * 100);
    return percent < 1 ? "less than 1 %" : std::to_string(percent) + " %";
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
    StartNewProgram(s);
    ProgramForm form(inputs.conventions, parsed[0].value_or(0), parsed[1].value_or(0));
    AppendProgramHeader(s, form, inputs.texts.at(JobBox::Speed), inputs.texts.at(JobBox::Feed));

    float *fields[] = {&s.SizeX, &s.SizeY, &s.CutDepth, &s.CutterDiameter};
    for (int i = 0; i < 4; ++i) {
        if (!parsed[i]) {
            // A text that does not convert ends the job here, silently: the window's guards
            // normally keep every box convertible.
            return {MakeNcResult::BadText, std::string(), s.NcLineCount, 0, std::nullopt};
        }
        *fields[i] = *parsed[i];
    }
    ran.sizeX = s.SizeX;
    ran.sizeY = s.SizeY;
    ran.cutDepth = s.CutDepth;
    ran.cutterDiameter = s.CutterDiameter;

    MakeNcOutcome outcome;
    JobProgress progress;
    // The caches of this job's points; a job starts with empty ones.
    const auto workspace = std::make_unique<PointWorkspace>();
    // The usual form is written by the evaluation itself; any other by the same
    // evaluation writing the form's numbers.
    workspace->form = &form;
    const EvaluateFunction evaluate =
        inputs.conventions.Default() ? EvaluatePoint : EvaluatePointInForm;
    s.LineLimit = kNcCapacity - kTrailerLines;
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
        SweepRun run(s, *workspace, evaluate, host, sweep, progress);
        const bool whole = run.Run();
        if (run.Answer() == TurnAnswer::Abandon) {
            s.LineLimit = kNcCapacity;
            return {MakeNcResult::Abandoned, std::string(), s.NcLineCount,
                    progress.Share(run.Passes()), outcome.values};
        }
        if (!whole) {
            // A stop comes at a turn, at the end of a pass.
            const bool stopped = run.Answer() == TurnAnswer::Stop;
            outcome.progress = progress.Share(run.Passes() + (stopped ? 1 : 0));
            if (stopped) {
                outcome.result = MakeNcResult::Stopped;
                outcome.message = "Make NC was stopped in the " + WhereText(s, horizontal) +
                                  " after " + PercentText(outcome.progress) +
                                  " of the passes; the program ends there with the retract "
                                  "and stop lines.";
            } else {
                outcome.result = MakeNcResult::CutShort;
                outcome.message = "The program reached " + Count(kNcCapacity) +
                                  " lines and was cut short in the " + WhereText(s, horizontal) +
                                  " after " + PercentText(outcome.progress) +
                                  " of the passes; it ends there with the retract and stop "
                                  "lines.";
            }
            break;
        }
        progress.Done(run.Passes());
    }
    if (outcome.result == MakeNcResult::Finished) {
        outcome.progress = 1;
    }
    outcome.values = ran;
    s.LineLimit = kNcCapacity;
    s.ProgramFull = false;

    AppendProgramTrailer(s, form);
    outcome.lineCount = s.NcLineCount;
    return outcome;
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
