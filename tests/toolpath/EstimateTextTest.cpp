/*
 * Checks the texts that show a machining time: seconds as hours, minutes and seconds, seconds to a
 * tenth, and the sentences built from both. The sentences are compared whole, so a change of
 * wording has to be made here too.
 */
#include "toolpath/EstimateText.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(EstimateText, WritesDurationsAndTenths)
{
    // Durations are rounded before they are split, so 3599.6 becomes 3600 and 1:00:00. Both texts
    // start from the seconds themselves: 59.49 gives 59.5 in tenths but 0:00:59. Hours go on past
    // a day (97390 = 27 · 3600 + 190), and negative values and NaN show as zero.
    const struct {
        double seconds;
        const char *duration;
        const char *tenths;
    } cases[] = {
        {0, "0:00:00", "0.0"},
        {0.04, "0:00:00", "0.0"},
        {0.5, "0:00:01", "0.5"},
        {59.49, "0:00:59", "59.5"},
        {3599.6, "1:00:00", "3599.6"},
        {5025.3, "1:23:45", "5025.3"},
        {97390, "27:03:10", "97390.0"},
        {-1, "0:00:00", "0.0"},
        {std::nan(""), "0:00:00", "0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatDuration(c.seconds), c.duration);
        EXPECT_EQ(FormatTenths(c.seconds), c.tenths);
    }
}

TEST(EstimateText, WritesTheEstimateLine)
{
    // rapidSeconds shows in the Tip form only; the Line form leaves it out.
    MachiningEstimate e;
    e.seconds = 5025.3;
    e.feedOnlySeconds = 3482.0;
    e.rapidSeconds = 70;
    EXPECT_EQ(EstimateText(e, EstimateForm::Line),
              "machining time 1:23:45 (5025.3 s, GRBL planner); length/feed alone 0:58:02 "
              "(3482.0 s)");
    // The window's time box explains itself with the same figures, one a line.
    EXPECT_EQ(EstimateText(e, EstimateForm::Tip),
              "GRBL planner: 1:23:45 (5025.3 s)\nlength/feed alone: 0:58:02 (3482.0 s)\n"
              "rapid moves at top speed: 0:01:10 (70.0 s)");
    EXPECT_EQ(NoEstimateLine("line 4: the feed \"1e2\" is not a G-code number: N40 M03 F1e2"),
              "machining time unknown: line 4: the feed \"1e2\" is not a G-code number: N40 "
              "M03 F1e2");
}

} // namespace
