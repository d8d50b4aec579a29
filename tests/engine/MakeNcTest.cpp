/*
 * Whole jobs run here through a ScriptedHost, which supplies the box texts, the picture, the
 * wanted sweeps and an answer at each turn between passes. A run writes a header, then the
 * horizontal and vertical sweeps, then a trailer into the EngineState, and returns an outcome with
 * result, message and progress. The tests compare the program line by line and cover each way a
 * job can end: finished, bad text, refused, cut short, stopped or abandoned. Only some of these
 * endings add the trailer or replace the previous program.
 */
#include "engine/MakeNc.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"

namespace {

using Lines = std::vector<std::string>;

// The S and F values come from the host's starting texts. With N-words these four lines take N10
// to N40, so the first sweep line is N50.
const Lines kHeader = {"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15"};
// These lines end finished, stopped and cut short programs alike. The final " %" never carries an
// N-word.
const Lines kTrailer = {"G00 Z.99", "G00 X0 Y0", "M30", " %"};

Lines Join(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines &p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The state outlives a single Run, so a test that calls Run several times also checks that a job
// starts properly on a state that an earlier job has used.
class MakeNcTest : public testing::Test {
protected:
    std::unique_ptr<EngineState> s = std::make_unique<EngineState>();
    ScriptedHost host;
};

} // namespace

TEST_F(MakeNcTest, BothSweepsOffGivesTheEightLinePrograms)
{
    host.horizontal = host.vertical = false;
    EXPECT_EQ(host.Run(*s).result, MakeNcResult::Finished);
    EXPECT_EQ(ProgramLines(*s), Join({kHeader, kTrailer}));

    s->UseNCodes = 1;
    const MakeNcOutcome outcome = host.Run(*s);
    EXPECT_EQ(ProgramLines(*s),
              (Lines{"N10 G20 G40 G80 G90", "N20 G92 X0 Y0 Z0", "N30 S1800", "N40 M03 F15",
                     "N50 G00 Z.99", "N60 G00 X0 Y0", "N70 M30", " %"}));
    EXPECT_EQ(outcome.lineCount, 8);
    // With no passes to make, progress must still come out as 1.
    EXPECT_EQ(outcome.progress, 1.0);
    // The sizes are read from the texts even when no sweep uses them.
    EXPECT_EQ(s->SizeX, 4.0f);
    EXPECT_EQ(s->CutterDiameter, 0.125f);
}

TEST_F(MakeNcTest, HeaderCopiesFeedAndSpeedTexts)
{
    // The texts go into the program as typed, not as parsed and formatted numbers: "15.0" keeps
    // its zero and " 1.8e3" its leading blank.
    host.horizontal = host.vertical = false;
    host.texts[JobBox::Feed] = "15.0";
    host.texts[JobBox::Speed] = " 1.8e3";
    host.Run(*s);
    EXPECT_EQ(ProgramLines(*s)[2], "S 1.8e3");
    EXPECT_EQ(ProgramLines(*s)[3], "M03 F15.0");
}

// The first horizontal pass of a 0.3-inch-wide area over a picture that is black from 0.1 to
// 0.25 inch: the emission rule writes the ends of each flat stretch and the end zone.
TEST_F(MakeNcTest, FirstPassWritesTheRunsOfEqualDepth)
{
    // With 300 columns over 0.3 inch, black covers X0.1 to X0.25. The points lie 0.125 / 3 =
    // 0.0417 apart from X0.001, with the last one held at 0.3 - 0.001 = X0.299. X0.0427 is skipped
    // inside the white run, X0.0843 closes it and X0.126 opens the black one. X0.2927 is written
    // because it is past 0.3 - 0.0417 = 0.2583, in the end zone. The next row starts at X0.299,
    // where this one ended.
    VectorPicture picture(300, 10, [](int x, int) { return x >= 100 && x < 250 ? 0 : Gray(255); });
    host.picture = &picture;
    host.texts[JobBox::SizeX] = "0.3";
    host.vertical = false;
    const struct {
        int useNCodes, repeatG01;
        Lines lines;
    } cases[] = {
        {1,
         0,
         {"N50 G00 Z 0.2", "N60 G00 X0.001 Y0.001", "N70 G01 X0.001 Y0.001 Z0.0",
          "N80 X0.0843 Y0.001 Z0.0", "N90 X0.126 Y0.001 Z-0.2", "N100 X0.2093 Y0.001 Z-0.2",
          "N110 X0.251 Y0.001 Z0.0", "N120 X0.2927 Y0.001 Z0.0", "N130 X0.299 Y0.001 Z0.0",
          "N140 X0.299 Y0.0427 Z0.0"}},
        {1,
         1,
         {"N50 G00 Z 0.2", "N60 G00 X0.001 Y0.001", "N70 G01 X0.001 Y0.001 Z0.0",
          "N80 G01 X0.0843 Y0.001 Z0.0", "N90 G01 X0.126 Y0.001 Z-0.2",
          "N100 G01 X0.2093 Y0.001 Z-0.2", "N110 G01 X0.251 Y0.001 Z0.0",
          "N120 G01 X0.2927 Y0.001 Z0.0", "N130 G01 X0.299 Y0.001 Z0.0",
          "N140 G01 X0.299 Y0.0427 Z0.0"}},
        {0,
         0,
         {"G00 Z 0.2", "G00 X0.001 Y0.001", "G01 X0.001 Y0.001 Z0.0", "X0.0843 Y0.001 Z0.0",
          "X0.126 Y0.001 Z-0.2", "X0.2093 Y0.001 Z-0.2", "X0.251 Y0.001 Z0.0",
          "X0.2927 Y0.001 Z0.0", "X0.299 Y0.001 Z0.0", "X0.299 Y0.0427 Z0.0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "N-words " << c.useNCodes << ", G01 " << c.repeatG01);
        s->UseNCodes = c.useNCodes;
        s->RepeatG01 = c.repeatG01;
        EXPECT_EQ(host.Run(*s).result, MakeNcResult::Finished);
        const Lines lines = ProgramLines(*s);
        ASSERT_GE(lines.size(), 14u);
        // Skips the four header lines and compares the ten that follow.
        EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 14), c.lines);
        // The header brings the number to 40. Of the remaining lines only the final " %" takes
        // none, so five lines are subtracted from the count. This also holds in the case without
        // N-words, because numbering goes on unseen.
        EXPECT_EQ(s->NLineNumber, 40 + 10 * (s->NcLineCount - 5));
    }
}

// An area smaller than one step: every point lies in both end zones, so the program lists every
// evaluated position. The horizontal sweep ends with one point on the row beyond the area; the
// vertical one turns at its low edge below 0.001 and evaluates that point twice.
TEST_F(MakeNcTest, TinyAreaShowsEveryEvaluatedPosition)
{
    // The step of 0.0417 is larger than the area, so the first step along a pass is held at 0.01 -
    // 0.001 = 0.009.
    host.texts[JobBox::SizeX] = "0.01";
    host.texts[JobBox::SizeY] = "0.01";
    // Each sweep makes its own approach. The approach point then appears again as the first sweep
    // line, because the next point, lying in an end zone, first writes out the point before it.
    const Lines approach = {"G00 Z 0.2", "G00 X0.001 Y0.001", "G01 X0.001 Y0.001 Z0.0"};
    const Lines horizontal = {"X0.001 Y0.001 Z0.0", "X0.009 Y0.001 Z0.0", "X0.001 Y0.0427 Z0.0"};
    const Lines vertical = {"X0.001 Y0.001 Z0.0", "X0.001 Y0.009 Z0.0", "X0.0427 Y0.001 Z0.0",
                            "X0.0427 Y0.001 Z0.0"};
    host.Run(*s);
    EXPECT_EQ(ProgramLines(*s),
              Join({kHeader, approach, horizontal, approach, vertical, kTrailer}));
    EXPECT_EQ(host.turns, 4);
}

TEST_F(MakeNcTest, AreaWithinTheInsetHasNoPoints)
{
    // A size no larger than the 0.001 inset leaves its sweep without a starting point. Neither
    // size exceeds 0.001, so the endless-pass refusal does not apply and even a negative size is
    // accepted.
    host.texts[JobBox::SizeX] = "0.001";
    host.texts[JobBox::SizeY] = "-2";
    EXPECT_EQ(host.Run(*s).result, MakeNcResult::Finished);
    EXPECT_EQ(ProgramLines(*s), Join({kHeader, kTrailer}));
}

TEST_F(MakeNcTest, BadTextEndsAfterTheHeaderSilently)
{
    // The 7 and 9 are markers: they show which values the job had stored before it met the bad
    // text. Size X is already replaced by 5, while Size Y and the depth keep their old values.
    // Unlike a refusal, bad text does replace the previous program, leaving just the header.
    s->SizeY = 7;
    s->CutDepth = 9;
    host.texts[JobBox::SizeX] = "5";
    host.texts[JobBox::SizeY] = "abc";
    const MakeNcOutcome outcome = host.Run(*s);
    EXPECT_EQ(outcome.result, MakeNcResult::BadText);
    EXPECT_EQ(outcome.message, "");
    EXPECT_EQ(ProgramLines(*s), kHeader);
    EXPECT_EQ(s->SizeX, 5.0f);
    EXPECT_EQ(s->SizeY, 7.0f);
    EXPECT_EQ(s->CutDepth, 9.0f);
    EXPECT_EQ(outcome.lineCount, 4);
    EXPECT_FALSE(outcome.values);
}

TEST_F(MakeNcTest, RefusesValuesThatCannotEndAndKeepsTheLastProgram)
{
    host.horizontal = host.vertical = false;
    // Leaves a short, complete program in the state; each refusal below must keep it unchanged.
    host.Run(*s);
    const Lines last = ProgramLines(*s);
    host.horizontal = host.vertical = true;
    // The cases separate several kinds of failure. 1e-45 survives as the smallest single, but a
    // third of it rounds to 0; 1e-30 gives a step above 0 that vanishes when added to a
    // coordinate. 1e39 does not fit a single, while 1e30 does and only breaks the 1000 inch limit,
    // hence the two wordings. For cutter 0.0001 the step is 0.0000333, so 4 inches hold about
    // 120,000 positions, and some 75,000 passes make up the nine thousand million.
    const struct {
        JobBox box;
        const char *text;
        const char *message;
        // Limits are inch values converted by 25.4: 1000 inches become 25400 mm and the 0.001
        // inset becomes 0.0254 mm. The millimetre overflow case needs 1e40, because 1e39 mm is
        // about 3.9e37 inches and would still fit a single.
        LengthUnit unit = LengthUnit::Inch;
    } cases[] = {
        {JobBox::CutterDiameter, "0", "Cutter Diameter must be greater than 0."},
        {JobBox::CutterDiameter, "-0.125", "Cutter Diameter must be greater than 0."},
        {JobBox::CutterDiameter, "1e-45",
         "Cutter Diameter is too small: the steps between tool positions round to 0."},
        {JobBox::CutterDiameter, "1e-30",
         "Cutter Diameter is too small for an area this size: the horizontal steps are below "
         "the precision of the coordinates."},
        {JobBox::SizeX, "1e30",
         "Cutter Diameter is too small for an area this size: the horizontal steps are below "
         "the precision of the coordinates."},
        {JobBox::SizeX, "1e39",
         "Size X is too large to use: it must lie between -1000 and 1000 inches."},
        {JobBox::CutDepth, "1e400",
         "Depth is too large to use: it must lie between -1000 and 1000 inches."},
        {JobBox::CutterDiameter, "1e39",
         "Cutter Diameter is too large to use: it must be at most 1000 inches."},
        {JobBox::CutDepth, "1e30", "Depth must lie between -1000 and 1000 inches."},
        {JobBox::CutDepth, "-1000.01", "Depth must lie between -1000 and 1000 inches."},
        {JobBox::CutterDiameter, "1e30", "Cutter Diameter must be at most 1000 inches."},
        {JobBox::SizeY, "1200", "Size Y must lie between -1000 and 1000 inches."},
        {JobBox::SizeX, "0.0005",
         "Size X must be at least 0.001 while Size Y is larger than 0.001: the horizontal passes "
         "would never end."},
        {JobBox::SizeX, "-3",
         "Size X must be at least 0.001 while Size Y is larger than 0.001: the horizontal passes "
         "would never end."},
        {JobBox::SizeY, "0",
         "Size Y must be at least 0.001 while Size X is larger than 0.001: the vertical passes "
         "would never end."},
        {JobBox::CutterDiameter, "0.0001",
         "The area is too large for this Cutter Diameter: the horizontal sweep would visit about "
         "9,000,389,803 tool positions, more than 1,000,000,000. Use a larger cutter, smaller "
         "divisors or a smaller area."},
        // In millimetres the limits are stated in millimetres.
        {JobBox::SizeY, "30000", "Size Y must lie between -25400 and 25400 mm.",
         LengthUnit::Millimetre},
        {JobBox::CutterDiameter, "1e40",
         "Cutter Diameter is too large to use: it must be at most 25400 mm.",
         LengthUnit::Millimetre},
        {JobBox::SizeX, "0.0127",
         "Size X must be at least 0.0254 while Size Y is larger than 0.0254: the horizontal "
         "passes would never end.",
         LengthUnit::Millimetre},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh host for each case resets the texts, so exactly one box differs from the
        // starting values. The state is shared on purpose, since it holds the program that must
        // survive.
        ScriptedHost bad;
        bad.conventions.unit = c.unit;
        bad.texts = StartingTexts(c.unit);
        bad.texts[c.box] = c.text;
        const MakeNcOutcome outcome = bad.Run(*s);
        EXPECT_EQ(outcome.result, MakeNcResult::Refused);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(ProgramLines(*s), last);
        // A refused job reports the length of the program that was kept, not 0.
        EXPECT_EQ(outcome.lineCount, int(last.size()));
        EXPECT_FALSE(outcome.values);
    }
}

// The outcome carries what the program was made from: the sizes as the job parsed them, the
// offset choice and the picture as it started, and the sweeps it made, also when stopped.
TEST_F(MakeNcTest, OutcomeCarriesTheValuesTheJobRanWith)
{
    // A fixed key makes it possible to recognise this picture in the outcome.
    class KeyedPicture : public VectorPicture {
    public:
        KeyedPicture() : VectorPicture(8, 5, [](int x, int) { return Gray(30 * x); }) {}
        long long Key() const override { return 42; }
    } picture;
    host.picture = &picture;
    host.texts[JobBox::SizeX] = "1.1";
    host.texts[JobBox::SizeY] = ".5";
    host.texts[JobBox::CutDepth] = "0.3";
    host.texts[JobBox::CutterDiameter] = "0.25";
    s->OffsetMode = 2;
    // The last two columns are the sweeps actually begun, not the ones asked for. Stopping at the
    // first turn leaves the horizontal sweep marked as made and the vertical one not, though both
    // were wanted.
    const struct {
        bool horizontal, vertical, stop;
        MakeNcResult result;
        bool madeHorizontal, madeVertical;
    } cases[] = {
        {true, true, false, MakeNcResult::Finished, true, true},
        {false, true, false, MakeNcResult::Finished, false, true},
        {false, false, false, MakeNcResult::Finished, false, false},
        {true, true, true, MakeNcResult::Stopped, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(&c - cases));
        host.horizontal = c.horizontal;
        host.vertical = c.vertical;
        host.onTurn = [&](const JobTurn &) {
            // A change of the offset choice during the job is not what it started with.
            s->OffsetMode = 1;
            return c.stop ? TurnAnswer::Stop : TurnAnswer::Continue;
        };
        // The turn handler of the previous case left this at 1, so it has to be set again before
        // each run.
        s->OffsetMode = 2;
        const MakeNcOutcome outcome = host.Run(*s);
        EXPECT_EQ(outcome.result, c.result);
        ASSERT_TRUE(outcome.values);
        const JobValues &v = *outcome.values;
        EXPECT_EQ(v.sizeX, 1.1f);
        EXPECT_EQ(v.sizeY, 0.5f);
        EXPECT_EQ(v.cutDepth, 0.3f);
        EXPECT_EQ(v.cutterDiameter, 0.25f);
        EXPECT_EQ(v.CutterRadius(), 0.125);
        EXPECT_EQ(v.offsetMode, 2);
        EXPECT_EQ(v.horizontal, c.madeHorizontal);
        EXPECT_EQ(v.vertical, c.madeVertical);
        EXPECT_EQ(v.pictureKey, 42);
    }
}

TEST_F(MakeNcTest, OnlyTheWantedSweepIsChecked)
{
    // A Size Y of 0 would be refused for endless vertical passes if that sweep were wanted. The
    // horizontal sweep merely finds no rows and finishes.
    host.texts[JobBox::SizeY] = "0";
    host.vertical = false;
    EXPECT_EQ(host.Run(*s).result, MakeNcResult::Finished);
}

// A picture whose columns alternate writes two lines for nearly every point, so a large area
// overflows the store: the job stops and still ends with its trailer.
TEST_F(MakeNcTest, ProgramCutShortAtTheCapacityEndsWithTheTrailer)
{
    // A column is 0.02 / 120 inch wide, the same as the step of 0.0005 / 3, so neighbouring points
    // keep landing on columns of opposite colour.
    VectorPicture picture(120, 1, [](int x, int) { return x % 2 == 0 ? 0 : Gray(255); });
    host.picture = &picture;
    host.texts[JobBox::SizeX] = "0.02";
    host.texts[JobBox::SizeY] = "20";
    host.texts[JobBox::CutterDiameter] = "0.0005";
    s->UseNCodes = 1;
    const MakeNcOutcome outcome = host.Run(*s);
    EXPECT_EQ(outcome.result, MakeNcResult::CutShort);
    EXPECT_EQ(outcome.message.rfind("The program reached 1,000,000 lines and was cut short in the "
                                    "horizontal sweep at X",
                                    0),
              0u)
        << outcome.message;
    // 20 inches of passes 0.0005 / 3 apart, about 115 lines each: some 7 % of them fit.
    EXPECT_NE(outcome.message.find(" after 7 % of the passes; it ends there with the retract and "
                                   "stop lines."),
              std::string::npos)
        << outcome.message;
    EXPECT_GT(outcome.progress, 0.07);
    EXPECT_LT(outcome.progress, 0.08);
    // The count includes the trailer, so the sweep has to stop early enough to leave room for its
    // four lines. The total may end up to two lines under the capacity.
    ASSERT_LE(s->NcLineCount, kNcCapacity);
    ASSERT_GE(s->NcLineCount, kNcCapacity - 2);
    const Lines lines = ProgramLines(*s);
    const int n = s->NcLineCount;
    EXPECT_EQ(lines[n - 1], " %");
    // The line at index i is numbered (i + 1) * 10, so index n - 2 carries (n - 1) * 10. Unbroken
    // numbers show that no refused line used one up.
    EXPECT_EQ(lines[n - 2], "N" + std::to_string((n - 1) * 10) + " M30");
    EXPECT_EQ(lines[n - 3], "N" + std::to_string((n - 2) * 10) + " G00 X0 Y0");
    EXPECT_EQ(lines[n - 4], "N" + std::to_string((n - 3) * 10) + " G00 Z.99");
    EXPECT_EQ(outcome.lineCount, n);
}

TEST_F(MakeNcTest, HostCanAbandonTheJobAtATurn)
{
    // Passes count from 0, so turns 0, 1 and 2 continue and the fourth, pass 3, abandons.
    host.onTurn = [](const JobTurn &turn) {
        return turn.pass < 3 ? TurnAnswer::Continue : TurnAnswer::Abandon;
    };
    EXPECT_EQ(host.Run(*s).result, MakeNcResult::Abandoned);
    EXPECT_EQ(host.turns, 4);
    // Unlike stopping, abandoning leaves the program without a trailer.
    EXPECT_NE(ProgramLines(*s).back(), " %");
    // The limit must be back at the full capacity however the job ends, or the next program would
    // be cut off too early.
    EXPECT_EQ(s->LineLimit, kNcCapacity);
}

// Stopped at a turn, the program ends there with the trailer, numbered on without a gap, and
// the vertical sweep is not started.
TEST_F(MakeNcTest, HostCanStopTheJobAtATurn)
{
    s->UseNCodes = 1;
    host.texts[JobBox::SizeX] = "0.3";
    host.texts[JobBox::SizeY] = "0.2";
    std::vector<double> shares;
    // The share already includes the pass just completed, so the first report is 1/13 rather than
    // 0. The total covers both sweeps, although the vertical one is never reached.
    host.onTurn = [&](const JobTurn &turn) {
        shares.push_back(turn.progress);
        return turn.pass < 2 ? TurnAnswer::Continue : TurnAnswer::Stop;
    };
    const MakeNcOutcome outcome = host.Run(*s);
    EXPECT_EQ(outcome.result, MakeNcResult::Stopped);
    // The turn comes beyond the end of the third pass, at X0.3343; the message names the last
    // point written, inside the area.
    EXPECT_EQ(outcome.message, "Make NC was stopped in the horizontal sweep at X0.2927 Y0.0843 "
                               "after 23 % of the passes; the program ends there with the "
                               "retract and stop lines.");
    // Passes 0.0417 apart: 5 across 0.2 inch, 8 across 0.3 inch, 13 in all.
    EXPECT_EQ(shares, (std::vector<double>{1.0 / 13, 2.0 / 13, 3.0 / 13}));
    EXPECT_EQ(outcome.progress, 3.0 / 13);
    const Lines lines = ProgramLines(*s);
    const int n = int(lines.size());
    EXPECT_EQ(outcome.lineCount, n);
    // The trailer takes the last four lines, so n - 5 is the last sweep line. It must be the same
    // point that the message names.
    EXPECT_NE(lines[n - 5].find(" X0.2927 Y0.0843 Z"), std::string::npos) << lines[n - 5];
    EXPECT_EQ(lines[n - 4], "N" + std::to_string((n - 3) * 10) + " G00 Z.99");
    EXPECT_EQ(lines[n - 1], " %");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "N" + std::to_string(50) + " G00 Z 0.2"), 1);
    EXPECT_EQ(s->LineLimit, kNcCapacity);
}

// The share of passes rises at every turn over both sweeps and is 1 when the job ends.
TEST_F(MakeNcTest, TurnsReportTheShareOfPassesMade)
{
    // With steps of 0.0417 these sizes give about 12 and 6 passes, enough to see the share carry
    // on from the first sweep into the second.
    host.texts[JobBox::SizeX] = "0.5";
    host.texts[JobBox::SizeY] = "0.25";
    std::vector<double> shares;
    host.onTurn = [&](const JobTurn &turn) {
        shares.push_back(turn.progress);
        return TurnAnswer::Continue;
    };
    EXPECT_EQ(host.Run(*s).progress, 1.0);
    ASSERT_GT(shares.size(), 10u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0.0);
    EXPECT_LE(shares.back(), 1.0);
    // A share counted per sweep would pass the other bounds, but it would fall back at the start
    // of the second sweep and fail the sorting check.
    EXPECT_GT(shares.back(), 0.9);
}

// A picture replaced at a turn is read from the next pass on, and settings changed there take
// effect at once.
TEST_F(MakeNcTest, ChangesMadeAtATurnApplyFromThere)
{
    VectorPicture black(10, 10, [](int, int) { return 0; });
    host.vertical = false;
    // Both changes are made at the second turn, so the first two passes stay white and unnumbered.
    // The job has to ask the host for its picture again after a turn instead of keeping the one it
    // started with.
    host.onTurn = [&](const JobTurn &turn) {
        if (turn.pass == 1) {
            host.picture = &black;
            s->UseNCodes = 1;
        }
        return TurnAnswer::Continue;
    };
    host.Run(*s);
    const Lines lines = ProgramLines(*s);
    // The first line at full depth marks where the black picture takes over. It must already carry
    // an N-word, since the setting changed at the same turn.
    int firstDeep = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        if (lines[i].find("Z-0.2") != std::string::npos) {
            firstDeep = i;
            break;
        }
    }
    ASSERT_GT(firstDeep, 0);
    EXPECT_EQ(lines[firstDeep].rfind("N", 0), 0u) << lines[firstDeep];
    EXPECT_EQ(lines[firstDeep - 1].find("Z-0.2"), std::string::npos);
    EXPECT_EQ(lines[5].rfind("G00", 0), 0u); // the first pass had no N-words
}

TEST_F(MakeNcTest, RunningTwiceGivesTheSameProgram)
{
    // The mixed gray levels make the depth change often, so leftovers of the first run, such as
    // the last depth, line number or cached values, would show up as differing lines.
    VectorPicture picture(40, 30, [](int x, int y) { return Gray((x * 7 + y * 13) % 256); });
    host.picture = &picture;
    s->OffsetMode = 2;
    host.Run(*s);
    const Lines first = ProgramLines(*s);
    host.Run(*s);
    EXPECT_EQ(ProgramLines(*s), first);
    // Keeps the comparison from passing on two programs that hold little more than header and
    // trailer.
    EXPECT_GT(first.size(), 1000u);
}

// Every accepted combination of awkward sizes and cutters ends, within the positions the
// refusal check allows for.
TEST_F(MakeNcTest, AcceptedValuesAlwaysEnd)
{
    // The sizes lie on both sides of the 0.001 inset, where passes could fail to advance, and the
    // cutters range from tiny steps to steps wider than the whole area.
    const char *sizes[] = {"-1", "0", "0.0005", "0.001", "0.0011", "0.002", "0.05", "0.3"};
    const char *cutters[] = {"1e-7", "0.0003", "0.001", "0.01", "0.125", "3"};
    int accepted = 0;
    for (const char *x : sizes) {
        for (const char *y : sizes) {
            for (const char *cutter : cutters) {
                SCOPED_TRACE(testing::Message() << x << " x " << y << ", cutter " << cutter);
                ScriptedHost run;
                run.texts[JobBox::SizeX] = x;
                run.texts[JobBox::SizeY] = y;
                run.texts[JobBox::CutterDiameter] = cutter;
                run.onTurn = [](const JobTurn &turn) {
                    // The cap turns a job that would never end into an Abandoned result, which
                    // fails the check below instead of hanging the test.
                    return turn.pass < 2000000 ? TurnAnswer::Continue : TurnAnswer::Abandon;
                };
                const MakeNcOutcome outcome = run.Run(*s);
                if (outcome.result == MakeNcResult::Refused) {
                    continue;
                }
                ++accepted;
                EXPECT_EQ(outcome.result, MakeNcResult::Finished);
                EXPECT_EQ(ProgramLines(*s).back(), " %");
            }
        }
    }
    // Of the 384 combinations enough must really run; otherwise refusing everything would satisfy
    // the loop.
    EXPECT_GT(accepted, 100);
}
