// The finishing job is chosen once from what is typed: Make NC's own job without Exact whatever
// the offset, the exact job with Exact and an offset, and a refusal for Exact without one; the
// tolerance read in the unit chosen.

#include "requests/FinishingRequest.h"

#include <gtest/gtest.h>

TEST(FinishingRequest, ChoosesTheJobOnceByOneRule)
{
    const struct {
        int offsetMode;
        bool exact;
        const char *tolerance;
        ProgramUnit unit;
        FinishingKind kind;
        double inches; // the tolerance the exact job gets
        const char *refusal;
    } cases[] = {
        {0, false, "", ProgramUnit::Inch, FinishingKind::Plain, kDefaultTolerance, ""},
        {2, false, "junk", ProgramUnit::Inch, FinishingKind::Plain, kDefaultTolerance, ""},
        {1, true, "", ProgramUnit::Inch, FinishingKind::Exact, kDefaultTolerance, ""},
        {2, true, "0.002", ProgramUnit::Inch, FinishingKind::Exact, 0.002, ""},
        {2, true, "0.0508", ProgramUnit::Millimetre, FinishingKind::Exact, 0.0508 / 25.4, ""},
        {0, true, "", ProgramUnit::Inch, FinishingKind::Plain, 0,
         "Exact needs End Mill Offset or Ball Mill Offset: with no offset there is no cutter "
         "shape to compensate for."},
        {1, true, "1,5", ProgramUnit::Inch, FinishingKind::Plain, 0,
         "Tolerance: \"1,5\" is not a number."},
        {1, true, "2", ProgramUnit::Inch, FinishingKind::Plain, 0,
         "Tolerance must lie between 0.0002 and 1 inch."},
        {1, true, "0.001", ProgramUnit::Millimetre, FinishingKind::Plain, 0,
         "Tolerance must lie between 0.00508 and 25.4 mm."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offsetMode << c.exact << c.tolerance);
        FinishingTexts texts;
        texts.offsetMode = c.offsetMode;
        texts.exact = c.exact;
        texts.tolerance = c.tolerance;
        texts.job.conventions.unit = c.unit;
        const FinishingBuild build = BuildFinishingRequest(texts, kWindowNames);
        EXPECT_EQ(build.refusal, c.refusal);
        if (*c.refusal) {
            EXPECT_FALSE(build.request);
            continue;
        }
        ASSERT_TRUE(build.request);
        EXPECT_EQ(build.request->kind, c.kind);
        EXPECT_EQ(build.request->offsetMode, c.offsetMode);
        EXPECT_DOUBLE_EQ(build.request->tolerance, c.inches);
    }
}
