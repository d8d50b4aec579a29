// The three jobs that write programs, stopped at the same turns and cut short: what each says.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/MakeNc.h"
#include "exact/ExactJob.h"
#include "roughing/MakeRoughing.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"

namespace {

enum class Job { MakeNc, Exact, Roughing };

struct Ending {
    bool finished = false;
    bool stopped = false;
    bool cutShort = false;
    std::string message;
    double progress = 0;
    std::string lastLines;
};

// Runs job over 0.3 x 0.2 in of a gradient (the roughing with its default settings) in unit,
// answering answer at the turn after stopAfter passes.
Ending RunJob(Job job, LengthUnit unit, int stopAfter, TurnAnswer answer = TurnAnswer::Stop)
{
    const VectorPicture picture(30, 20, [](int x, int y) { return Gray(8 * x + 3 * y); });
    auto s = std::make_unique<EngineState>();
    s->OffsetMode = 1;
    ScriptedHost host;
    host.picture = &picture;
    host.conventions.unit = unit;
    const bool mm = unit == LengthUnit::Millimetre;
    host.texts = StartingTexts(unit);
    host.texts[JobBox::SizeX] = mm ? "7.62" : "0.3";
    host.texts[JobBox::SizeY] = mm ? "5.08" : "0.2";
    host.onTurn = [&](const JobTurn &turn) {
        return turn.pass < stopAfter ? TurnAnswer::Continue : answer;
    };
    Ending ending;
    if (job == Job::Roughing) {
        RoughingInputs inputs;
        inputs.sizeX = 0.3f;
        inputs.sizeY = 0.2f;
        inputs.settings.cutterDiameter = 0.05;
        const RoughingOutcome outcome =
            MakeRoughing(*s, inputs, picture, host.conventions,
                         [&](const JobTurn &turn) { return host.Turn(turn); });
        ending = {outcome.result == RoughingResult::Finished,
                  outcome.result == RoughingResult::Stopped,
                  outcome.result == RoughingResult::CutShort,
                  outcome.message,
                  0,
                  {}};
    } else {
        ExactJobInputs inputs;
        inputs.texts = MakeNcInputs{host.texts, host.conventions};
        const MakeNcOutcome outcome =
            job == Job::Exact ? MakeExactNc(*s, inputs, host) : MakeNc(*s, inputs.texts, host);
        ending = {outcome.result == MakeNcResult::Finished,
                  outcome.result == MakeNcResult::Stopped,
                  outcome.result == MakeNcResult::CutShort,
                  outcome.message,
                  outcome.progress,
                  {}};
    }
    for (int i = std::max(0, s->NcLineCount - 4); i < s->NcLineCount; ++i) {
        ending.lastLines += std::string(s->NcProgram.Line(i)) + "|";
    }
    return ending;
}

} // namespace

// Stopped at the same turn, each job names the last point it wrote and the share of its passes
// finished, and ends its program with the trailer.
TEST(JobMessages, StoppedAtTheSameTurns)
{
    const LengthUnit in = LengthUnit::Inch, mm = LengthUnit::Millimetre;
    const std::string ends = " the program ends there with the retract and stop lines.";
    const struct {
        Job job;
        LengthUnit unit;
        int stopAfter;
        std::string message;
    } cases[] = {
        {Job::MakeNc, in, 0,
         "Make NC was stopped in the horizontal sweep at X0.2927 Y0.001 after 7 % of the passes;" +
             ends},
        {Job::MakeNc, in, 3,
         "Make NC was stopped in the horizontal sweep at X0.0073 Y0.126 after 30 % of the passes;" +
             ends},
        {Job::MakeNc, mm, 0,
         "Make NC was stopped in the horizontal sweep at X7.434 Y0.025 after 7 % of the passes;" +
             ends},
        {Job::MakeNc, mm, 3,
         "Make NC was stopped in the horizontal sweep at X0.186 Y3.2 after 30 % of the passes;" +
             ends},
        // The exact job writes a pass as one move to its far end, the point Make NC writes first
        // after the turn.
        {Job::Exact, in, 0,
         "Make NC was stopped in the horizontal sweep at X0.299 Y0.001 after 7 % of the passes;" +
             ends},
        {Job::Exact, in, 3,
         "Make NC was stopped in the horizontal sweep at X0.001 Y0.126 after 30 % of the passes;" +
             ends},
        {Job::Exact, mm, 0,
         "Make NC was stopped in the horizontal sweep at X7.595 Y0.025 after 7 % of the passes;" +
             ends},
        {Job::Exact, mm, 3,
         "Make NC was stopped in the horizontal sweep at X0.025 Y3.2 after 30 % of the passes;" +
             ends},
        // The roughing's passes are those of every layer.
        {Job::Roughing, in, 0,
         "The roughing was stopped at X0.3 Y0.0 after 1 % of the passes;" + ends},
        {Job::Roughing, in, 3,
         "The roughing was stopped at X0.3 Y0.0448 after 6 % of the passes;" + ends},
        {Job::Roughing, mm, 0,
         "The roughing was stopped at X7.62 Y0.0 after 1 % of the passes;" + ends},
        {Job::Roughing, mm, 3,
         "The roughing was stopped at X7.62 Y1.141 after 6 % of the passes;" + ends},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const Ending ending = RunJob(c.job, c.unit, c.stopAfter);
        EXPECT_TRUE(ending.stopped);
        EXPECT_EQ(ending.message, c.message);
        EXPECT_EQ(ending.lastLines,
                  c.unit == in ? "G00 Z.99|G00 X0 Y0|M30| %|" : "G00 Z25.146|G00 X0 Y0|M30| %|");
        // Abandoned at the same turn, the program has no trailer.
        EXPECT_EQ(RunJob(c.job, c.unit, c.stopAfter, TurnAnswer::Abandon).lastLines.find(" %|"),
                  std::string::npos);
    }
}

// A roughing of thousands of thin layers fills the store: it is cut short where the store is
// full, says so with the share of its passes, and ends with the trailer.
TEST(JobMessages, RoughingCutShortAtTheCapacity)
{
    const VectorPicture black(1, 1, [](int, int) { return Gray(0); });
    auto s = std::make_unique<EngineState>();
    RoughingInputs inputs;
    inputs.sizeX = 1;
    inputs.sizeY = 2.5f;
    inputs.cutDepth = 3;
    inputs.settings.cutterDiameter = 0.01;
    inputs.settings.stepOver = 1;
    inputs.settings.layerDepth = 0.001;
    inputs.settings.stock = 0;
    const RoughingOutcome outcome = MakeRoughing(*s, inputs, black);
    EXPECT_EQ(outcome.result, RoughingResult::CutShort);
    EXPECT_EQ(outcome.message,
              "The roughing program reached 1,000,000 lines and was cut short at "
              "X0.0 Y0.03 after 66 % of the passes; it ends there with the retract "
              "and stop lines.");
    EXPECT_EQ(outcome.lineCount, kNcCapacity);
    EXPECT_EQ(s->NcProgram.Line(kNcCapacity - 1), " %");
}
