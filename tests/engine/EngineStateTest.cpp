/*
 * Lines go into the program store through AppendNumberedLine or AppendNcLine, and the tests read
 * them back from NcProgram or with ProgramLines. NcLineCount decides how much of the store belongs
 * to the current program, while LineLimit and kNcCapacity decide when an append is refused.
 */
#include "engine/EngineState.h"

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/ScriptedHost.h"

TEST(EngineState, NumberedLinesCountOnWithOrWithoutNWords)
{
    auto s = std::make_unique<EngineState>();
    // Each numbered line adds 10 even while N-words are off, so the unmarked middle line uses up
    // 60 and the next one is N70. The plain " %" line takes no number.
    s->NLineNumber = 40;
    s->UseNCodes = 1;
    AppendNumberedLine(*s, "G00 Z 0.2");
    s->UseNCodes = 0;
    AppendNumberedLine(*s, "G00 X0.001 Y0.001");
    s->UseNCodes = 1;
    AppendNumberedLine(*s, "M30");
    AppendNcLine(*s, " %");
    EXPECT_EQ(ProgramLines(*s),
              (std::vector<std::string>{"N50 G00 Z 0.2", "G00 X0.001 Y0.001", "N70 M30", " %"}));
    EXPECT_EQ(s->NLineNumber, 70);
    EXPECT_EQ(s->NPrefix, "N70 ");
}

TEST(EngineState, NewProgramReusesTheStoreAndKeepsOlderSlotsUnread)
{
    auto s = std::make_unique<EngineState>();
    for (int i = 0; i < 5; ++i) {
        AppendNcLine(*s, "line " + std::to_string(i));
    }
    // Resetting the count is all it takes to start a new program; the four older lines behind it
    // must not show up.
    s->NcLineCount = 0;
    AppendNcLine(*s, "new");
    EXPECT_EQ(ProgramLines(*s), std::vector<std::string>{"new"});
}

TEST(EngineState, StoreHoldsLongLinesAndNeverPassesItsLimit)
{
    auto s = std::make_unique<EngineState>();
    const std::string longLine(3 << 20, 'x');
    AppendNcLine(*s, "a");
    AppendNcLine(*s, longLine);
    AppendNcLine(*s, "b");
    EXPECT_EQ(s->NcProgram.Line(1), longLine);
    EXPECT_EQ(s->NcProgram.Line(2), "b");

    // Three lines are stored already, so a limit of 4 leaves room for exactly one more.
    s->LineLimit = 4;
    EXPECT_TRUE(AppendNumberedLine(*s, "c"));
    const int number = s->NLineNumber;
    EXPECT_FALSE(AppendNumberedLine(*s, "d"));
    EXPECT_TRUE(s->ProgramFull);
    EXPECT_EQ(s->NcLineCount, 4);
    EXPECT_EQ(s->NLineNumber, number); // a refused line takes no number
}

TEST(EngineState, FillsTheWholeCapacityAndStops)
{
    auto s = std::make_unique<EngineState>();
    for (int i = 0; i < kNcCapacity; ++i) {
        ASSERT_TRUE(AppendNumberedLine(*s, "X0.1234 Y0.5678 Z-0.0123"));
    }
    EXPECT_FALSE(AppendNcLine(*s, " %"));
    EXPECT_EQ(s->NcLineCount, kNcCapacity);
    EXPECT_EQ(s->NcProgram.Line(kNcCapacity - 1), "X0.1234 Y0.5678 Z-0.0123");
    EXPECT_EQ(s->NcProgram.Line(0), "X0.1234 Y0.5678 Z-0.0123");
}
