// Whole Make NC jobs on small random pictures with random box texts and settings, and settings,
// check boxes, the picture and the preview changed at the turns, as a user may change them
// while a job lets events run. Each job runs twice: on a state that has run every job before
// it in another order, and on one that has not; the programs and the previews must be the same,
// and each program must be whole.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/EngineState.h"
#include "engine/Listing.h"
#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "preview/MillcutBitmap.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"

namespace {

// Tool positions a sweep may visit for a job to be run whole here (with the finest divisors).
constexpr double kPositionBudget = 4000;

// Aborting makes libFuzzer treat the current input as a crash and save it. Since the call never
// returns, the code after each check may rely on that check having held.
[[noreturn]] void Fail(const std::string &what)
{
    std::fprintf(stderr, "job fuzz: %s\n", what.c_str());
    std::abort();
}

// Texts the boxes' guards accept but a job may not be able to use, and ordinary ones.
const char *const kTexts[] = {
    "0",      "-0",     "-1",     "1e30",      "-1e30", "1e-30",  ".",      "1e",      "1E+",
    " 2 ",    "0.001",  "0.0005", "0.0010001", "1e-45", "3.4e38", "3.5e38", "1e4000",  "+.5",
    "0.125",  "0.25",   ".0625",  "1",         "0.5",   "2",      "0.2",    "4",       "2.5",
    "0.0011", "0.0009", "1e-3",   "16777217",  "0.01",  "-0.2",   "1e10",   "0.03125", "3",
};

// Mixes four sources: the listed edge cases, thousandths from -0.1 to 1.5 that often make a
// workable job, up to 16 raw characters, and any finite double, which may be far outside the range
// of a float.
std::string BoxText(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return kTexts[in.ConsumeIntegralInRange<size_t>(0, std::size(kTexts) - 1)];
    case 1:
        return FloatToStr(in.ConsumeIntegralInRange(-100, 1500) / 1000.0);
    case 2:
        return in.ConsumeRandomLengthString(16);
    default:
        return FloatToStr(in.ConsumeFloatingPoint<double>());
    }
}

// Feed and speed: the window's guards keep them convertible, and the job copies them as typed.
std::string RateText(FuzzedDataProvider &in)
{
    std::string text = BoxText(in);
    // PlanOf looks only at the two sizes, the depth and the cutter, so it relies on Feed and Speed
    // always converting. A text that does not convert is replaced by 15 for that reason.
    return StrToFloat(text) ? text : std::string("15");
}

std::unique_ptr<VectorPicture> MakePicture(FuzzedDataProvider &in)
{
    // A width or height of 0 is allowed on purpose, so jobs also meet pictures without a single
    // pixel.
    const int w = in.ConsumeIntegralInRange(0, 24);
    const int h = in.ConsumeIntegralInRange(0, 24);
    std::vector<int> colors;
    for (int i = 0; i < 4; ++i) {
        colors.push_back(in.ConsumeIntegralInRange(0, 0xFFFFFF));
    }
    const int pattern = in.ConsumeIntegralInRange(0, 3);
    // The lambda refers to this function's locals, so it may be called only while the picture is
    // being constructed, not kept for later reads.
    return std::make_unique<VectorPicture>(w, h, [&](int x, int y) {
        switch (pattern) {
        case 0:
            return colors[0];
        case 1:
            return colors[size_t((x + y) % 4)];
        case 2:
            // A gray ramp from left to right: with w = 5 the column x = 2 gets 255 * 2 / 4 = 127.
            // The lower bound of 1 avoids dividing by zero when the picture is one pixel wide.
            return Gray(255 * x / std::max(w - 1, 1));
        default:
            return colors[size_t((x * 7 + y * 3) % 4)];
        }
    });
}

// Count must stay last: MakeScript draws a number from 0 to Count - 1 and casts it. A new action
// needs a case in RunJob's turn handler, and inserting one shifts what saved inputs mean.
enum class Action {
    Nothing,
    AlongDivisor,
    AcrossDivisor,
    OffsetMode,
    NCodes,
    RepeatG01,
    Tilt,
    Horizontal,
    Vertical,
    NewPicture,
    EmptyPicture,
    ClearPreview,
    ReadListing,
    Close,
    Stop,
    Count
};

// The value is drawn from 0 to 90 whatever the action is. Tilt takes it as degrees, while the
// divisors and switches reduce it with a modulo to their own range.
struct TurnAction {
    Action action = Action::Nothing;
    int value = 0;
};

// Everything that decides a job is drawn before it runs, so the same script can be replayed
// exactly on both states.
struct JobScript {
    std::map<JobBox, std::string> texts;
    bool horizontal = true;
    bool vertical = true;
    int along = 3;
    int across = 3;
    int offsetMode = 0;
    int nCodes = 0;
    int repeatG01 = 0;
    int tilt = 30;
    int picture = 0;
    std::vector<TurnAction> turns; // the action of turn i
};

// The order of the draws is the input format: moving, adding or removing one changes what saved
// inputs produce. Once the data runs out, each integer draw gives its lowest value, so short
// inputs still make a complete script. The picture count must be at least 1.
JobScript MakeScript(FuzzedDataProvider &in, int pictures)
{
    JobScript job;
    for (JobBox box : {JobBox::SizeX, JobBox::SizeY, JobBox::CutDepth, JobBox::CutterDiameter}) {
        job.texts[box] = BoxText(in);
    }
    job.texts[JobBox::Feed] = RateText(in);
    job.texts[JobBox::Speed] = RateText(in);
    job.horizontal = in.ConsumeBool();
    job.vertical = in.ConsumeBool();
    // The turn handler keeps the divisors within these same ranges. PlanOf counts on 12 being the
    // largest of both, so a wider range here must be matched there and in the handler.
    job.along = in.ConsumeIntegralInRange(3, 12);
    job.across = in.ConsumeIntegralInRange(2, 12);
    job.offsetMode = in.ConsumeIntegralInRange(0, 2);
    job.nCodes = in.ConsumeBool() ? 1 : 0;
    job.repeatG01 = in.ConsumeBool() ? 1 : 0;
    job.tilt = in.ConsumeIntegralInRange(0, 90);
    job.picture = in.ConsumeIntegralInRange(0, pictures - 1);
    const int turns = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < turns; ++i) {
        TurnAction t;
        t.action =
            static_cast<Action>(in.ConsumeIntegralInRange(0, static_cast<int>(Action::Count) - 1));
        t.value = in.ConsumeIntegralInRange(0, 90);
        job.turns.push_back(t);
    }
    return job;
}

// The order in v is width, height, cut depth, cutter diameter; PlanOf picks the values by index.
struct Values {
    bool parse = true;
    float v[4] = {};
};

Values ParseValues(const JobScript &job)
{
    Values values;
    const JobBox boxes[] = {JobBox::SizeX, JobBox::SizeY, JobBox::CutDepth, JobBox::CutterDiameter};
    for (int i = 0; i < 4; ++i) {
        const std::optional<long double> v = StrToFloat(job.texts.at(boxes[i]));
        // One text that does not convert settles the matter, so the values after it stay 0 and
        // must not be used.
        if (!v) {
            values.parse = false;
            return values;
        }
        // Narrowing to float can change the verdict: 3.5e38 is a finite long double but lies
        // beyond the largest float and becomes infinity, which PlanOf counts as a value to refuse.
        values.v[i] = static_cast<float>(*v);
    }
    return values;
}

// Whether a step added to the largest coordinate of a pass no longer moves it.
bool StepStalls(float size, float step)
{
    // Above 2^24 neighbouring floats are at least 2 apart. With a size of 16777216 and a step of
    // 1, the double sum 16777217 rounds back to 16777216, so a pass advancing by that step would
    // never reach its end.
    const float top = std::max(size, 0.001f);
    return static_cast<float>(double(top) + step) == top;
}

double Positions(float sizeX, float sizeY, float cutter, int along, int across)
{
    // The step is the cutter diameter over the divisor, and 2 is added for the ends of a pass. A
    // size of 0.5 with a 0.125 cutter and divisor 12 gives 48 + 2 = 50 positions, so 50 by 50
    // makes 2500. Sizes below 0.001, negative ones included, count as 0.001.
    const double a = std::max(double(sizeX), 0.001) / (double(cutter) / along) + 2;
    const double b = std::max(double(sizeY), 0.001) / (double(cutter) / across) + 2;
    return a * b;
}

enum class Plan { Whole, MustRefuse, Skip };

// Whether the job can be run here to its end; values the job must refuse are always run.
Plan PlanOf(const JobScript &job, double *positions)
{
    // The order of the tests matters: a text that does not convert ends the job before any value
    // counts, values that are not finite are refused even with both directions off, and the cutter
    // matters only once a direction is on.
    const Values values = ParseValues(job);
    *positions = 0;
    if (!values.parse) {
        return Plan::Whole; // ends after the header
    }
    const float sx = values.v[0];
    const float sy = values.v[1];
    const float cutter = values.v[3];
    for (float v : values.v) {
        if (!std::isfinite(v)) {
            return Plan::MustRefuse;
        }
    }
    // Nothing is to be swept, so even a zero cutter is acceptable here. The positions stay 0,
    // which leaves RunJob its fixed allowance of 64 turns.
    if (!job.horizontal && !job.vertical) {
        return Plan::Whole;
    }
    if (!(cutter > 0)) {
        return Plan::MustRefuse;
    }
    *positions = Positions(sx, sy, cutter, 12, 12);
    // The estimate used the finest divisors, 12 and 12, because a turn may switch to them in
    // mid-job. A job within the budget thus stays within it whatever its script does.
    if (*positions <= kPositionBudget) {
        return Plan::Whole;
    }
    // From here on the job's own starting divisors count, as a refusal has to come before the
    // first turn can change them.
    const float along = static_cast<float>(double(cutter) / job.along);
    const float across = static_cast<float>(double(cutter) / job.across);
    if (StepStalls(sx, along) || StepStalls(sy, along) || StepStalls(sx, across) ||
        StepStalls(sy, across) || Positions(sx, sy, cutter, job.along, job.across) > 1.01e9) {
        return Plan::MustRefuse;
    }
    // The job is neither small enough to run here nor certain to be refused, so it is left out
    // rather than slowing the fuzzer down.
    return Plan::Skip;
}

// A copy of what one run left behind; it is needed because the next job on the same state
// overwrites the program.
struct Outcome {
    MakeNcOutcome made;
    std::vector<std::string> lines;
    int turns = 0;
};

// Runs the job on s with the pictures given, the settings changed at the turns as scripted.
Outcome RunJob(EngineState &s, MillcutBitmap &preview, const JobScript &job,
               const std::vector<std::unique_ptr<VectorPicture>> &pictures, Plan plan,
               double positions)
{
    // Every setting a turn can change is set anew here, since the state still holds whatever the
    // previous job's turns left in it.
    s.AlongDivisor = job.along;
    s.AcrossDivisor = job.across;
    s.OffsetMode = job.offsetMode;
    s.UseNCodes = job.nCodes;
    s.RepeatG01 = job.repeatG01;
    s.TiltDegrees = static_cast<float>(job.tilt);

    ScriptedHost host;
    host.texts = job.texts;
    host.horizontal = job.horizontal;
    host.vertical = job.vertical;
    host.picture = pictures[size_t(job.picture)].get();
    host.canvas = &preview;
    EmptyPicture empty;
    // Remembers the last real picture. The EmptyPicture action leaves it alone, so a later
    // NewPicture steps on from there.
    size_t nextPicture = size_t(job.picture);
    // Leaves room for a horizontal and a vertical sweep with a turn at every position, plus 64.
    // For 2500 positions the limit is 5064; passing it means that a sweep does not end.
    const double turnLimit = 2 * positions + 64;
    host.onTurn = [&](const JobTurn &turn) {
        // The refusal has to come before any sweep, so even the first turn is a failure under this
        // plan.
        if (plan == Plan::MustRefuse) {
            Fail("values the job must refuse started a sweep");
        }
        if (host.turns > turnLimit) {
            Fail("a sweep keeps turning past every pass it can have");
        }
        if (turn.lineCount != s.NcLineCount || turn.lineCount > kNcCapacity) {
            Fail("a turn reports a wrong line count");
        }
        // Turn 1 takes the first scripted action. Turns after the last one change nothing and let
        // the job go on.
        const size_t i = size_t(host.turns - 1);
        if (i >= job.turns.size()) {
            return TurnAnswer::Continue;
        }
        const TurnAction &t = job.turns[i];
        switch (t.action) {
        case Action::Nothing:
            break;
        case Action::AlongDivisor:
            // Maps 0 to 90 onto 3 to 12, for example 47 to 3 + 7 = 10. The line for the other
            // divisor gives 2 to 12, so 47 becomes 2 + 3 = 5.
            s.AlongDivisor = 3 + t.value % 10;
            break;
        case Action::AcrossDivisor:
            s.AcrossDivisor = 2 + t.value % 11;
            break;
        case Action::OffsetMode:
            s.OffsetMode = t.value % 3;
            break;
        case Action::NCodes:
            s.UseNCodes = t.value % 2;
            break;
        case Action::RepeatG01:
            s.RepeatG01 = t.value % 2;
            break;
        case Action::Tilt:
            s.TiltDegrees = static_cast<float>(t.value);
            break;
        case Action::Horizontal:
            host.horizontal = !host.horizontal;
            break;
        case Action::Vertical:
            host.vertical = !host.vertical;
            break;
        case Action::NewPicture:
            // With three pictures, the third one showing and a value of 4, (2 + 1 + 4) % 3 = 1
            // selects the second. The step may lead back to the same picture, and always does when
            // there is only one.
            nextPicture = (nextPicture + 1 + size_t(t.value)) % pictures.size();
            host.picture = pictures[nextPicture].get();
            break;
        case Action::EmptyPicture:
            host.picture = &empty;
            break;
        case Action::ClearPreview:
            preview.Clear();
            break;
        case Action::ReadListing: {
            // The listing and Save CNC read the lines so far.
            const ListingPage page = PageOfListing(s.NcLineCount, t.value);
            for (int line = page.first; line < page.last; ++line) {
                // Only the four header lines must have text by now. The later lines of the page
                // are still read, so that reading them in the middle of a job is exercised too.
                if (s.NcProgram.Line(line).empty() && line < 4) {
                    Fail("a header line is missing in the middle of a job");
                }
            }
            break;
        }
        case Action::Close:
            return TurnAnswer::Abandon;
        case Action::Stop:
            return TurnAnswer::Stop;
        // MakeScript never draws this value; the case just completes the switch.
        case Action::Count:
            break;
        }
        return TurnAnswer::Continue;
    };

    Outcome outcome;
    outcome.made = host.Run(s);
    outcome.turns = host.turns;
    outcome.lines = ProgramLines(s);
    return outcome;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    // The length is compared first because the subtraction is unsigned and would wrap around for a
    // text shorter than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Judges one run by its script and its result. The program from before the run matters only for a
// refusal, which must leave it untouched.
void CheckProgram(const JobScript &job, const Outcome &o, const std::vector<std::string> &before)
{
    const std::vector<std::string> &lines = o.lines;
    if (lines.size() > size_t(kNcCapacity)) {
        Fail("the program is larger than the store");
    }
    for (const std::string &line : lines) {
        for (char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                Fail("a program line holds a control character: " + line);
            }
        }
    }
    // The header is expected to follow the N-word setting the job started with, whatever its turns
    // change later.
    const std::string n = job.nCodes == 1 ? "N10 " : "";
    const auto header = [&] {
        // The first line is compared whole, but the fourth only by its end, where the feed must
        // stand exactly as typed: a feed of 15 ends the line with M03 F15.
        if (lines.size() < 4 || lines[0] != n + "G20 G40 G80 G90" ||
            !EndsWith(lines[3], "M03 F" + job.texts.at(JobBox::Feed))) {
            Fail("the header is wrong");
        }
    };
    switch (o.made.result) {
    case MakeNcResult::Refused:
        if (lines != before) {
            Fail("a refused job changed the program");
        }
        if (o.made.message.empty()) {
            Fail("a refusal has no message");
        }
        break;
    case MakeNcResult::BadText:
        header();
        if (lines.size() != 4) {
            Fail("a text that does not convert left more than the header");
        }
        break;
    case MakeNcResult::Finished:
    case MakeNcResult::CutShort:
    case MakeNcResult::Stopped: {
        header();
        const size_t c = lines.size();
        // Four header lines and four trailer lines make 8 the least. The trailer is matched by
        // line endings because N-words may stand in front; the closing percent line is compared
        // whole as it carries none.
        if (c < 8 || lines[c - 1] != " %" || !EndsWith(lines[c - 2], "M30") ||
            !EndsWith(lines[c - 3], "G00 X0 Y0") || !EndsWith(lines[c - 4], "G00 Z.99")) {
            Fail("a finished program lacks its trailer");
        }
        if (o.made.lineCount != int(c)) {
            Fail("the outcome's line count is not the program's");
        }
        break;
    }
    case MakeNcResult::Abandoned:
        // A job closed at a turn stops where it is, so no trailer is asked for.
        header();
        break;
    }
    // With N-words on from start to end, they run N10, N20, ... without a gap.
    bool nWordsAllAlong = job.nCodes == 1;
    for (const TurnAction &t : job.turns) {
        // Any NCodes action in the script switches the numbering check off, even one that sets the
        // same value again or belongs to a turn the job never reaches.
        nWordsAllAlong = nWordsAllAlong && t.action != Action::NCodes;
    }
    if (nWordsAllAlong && o.made.result != MakeNcResult::Refused) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == " %") {
                continue;
            }
            const std::string word = "N" + std::to_string(10 * (i + 1)) + " ";
            if (lines[i].compare(0, word.size(), word) != 0) {
                Fail("line " + std::to_string(i) + " is not numbered " + word + ": " + lines[i]);
            }
        }
    }
}

// Two states for the whole run, as the window has one: every job starts where the last ended.
EngineState &StateA()
{
    static EngineState *state = new EngineState();
    return *state;
}

EngineState &StateB()
{
    static EngineState *state = new EngineState();
    return *state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::vector<std::unique_ptr<VectorPicture>> pictures;
    const int pictureCount = in.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < pictureCount; ++i) {
        pictures.push_back(MakePicture(in));
    }
    std::vector<JobScript> jobs;
    const int jobCount = in.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < jobCount; ++i) {
        jobs.push_back(MakeScript(in, pictureCount));
    }
    // Points into jobs, which must not grow or move once planning has begun.
    struct Planned {
        const JobScript *job;
        Plan plan;
        double positions;
    };
    std::vector<Planned> planned;
    for (const JobScript &job : jobs) {
        Planned p{&job, Plan::Skip, 0};
        p.plan = PlanOf(job, &p.positions);
        if (p.plan != Plan::Skip) {
            planned.push_back(p);
        }
    }

    // State A first runs the jobs in the opposite order, so that it comes to each job with
    // another history than state B.
    EngineState &a = StateA();
    EngineState &b = StateB();
    static MillcutBitmap *previewA = new MillcutBitmap();
    static MillcutBitmap *previewB = new MillcutBitmap();
    // For jobs 1, 2, 3 state A runs 3, 2, 1 here and then 1, 2, 3 beside state B. These runs are
    // checked on their own, without a comparison.
    for (auto p = planned.rbegin(); p != planned.rend(); ++p) {
        const std::vector<std::string> before = ProgramLines(a);
        const Outcome o = RunJob(a, *previewA, *p->job, pictures, p->plan, p->positions);
        CheckProgram(*p->job, o, before);
    }
    for (const Planned &p : planned) {
        // Each state needs its own copy, since the two may hold different programs and a refused
        // job must keep the one it found.
        const std::vector<std::string> beforeA = ProgramLines(a);
        const std::vector<std::string> beforeB = ProgramLines(b);
        // Both previews must start out equal, or the byte comparison below would show what earlier
        // jobs drew, such as the reverse pass on A.
        previewA->Clear();
        previewB->Clear();
        const Outcome oa = RunJob(a, *previewA, *p.job, pictures, p.plan, p.positions);
        const Outcome ob = RunJob(b, *previewB, *p.job, pictures, p.plan, p.positions);
        // Testing A is enough, as the comparison of the two results below holds B to the same
        // answer.
        if (p.plan == Plan::MustRefuse && oa.made.result != MakeNcResult::Refused) {
            Fail("values that cannot make a program that ends were not refused");
        }
        CheckProgram(*p.job, oa, beforeA);
        CheckProgram(*p.job, ob, beforeB);
        if (oa.made.result != ob.made.result || oa.made.message != ob.made.message) {
            Fail("the same job ended differently after other jobs: " + oa.made.message + " / " +
                 ob.made.message);
        }
        // After a refusal each state still holds its previous program, and those may rightly
        // differ, so only jobs that wrote something are compared.
        if (oa.made.result != MakeNcResult::Refused && oa.lines != ob.lines) {
            Fail("the same job made another program after other jobs");
        }
        if (std::memcmp(previewA->Bits(), previewB->Bits(),
                        size_t(MillcutBitmap::kBytesPerLine) * MillcutBitmap::kHeight) != 0) {
            Fail("the same job drew another preview after other jobs");
        }
    }
    return 0;
}
