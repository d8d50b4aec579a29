/*
 * Checks how PageOfListing turns a line count and a scroll position into a page of at most 1000
 * lines.
 */
#include "engine/Listing.h"

#include <gtest/gtest.h>

TEST(Listing, PagesOfAProgram)
{
    // The maximum is lines / 1000 + 2 in whole numbers, and the position is held to it. The last
    // page is moved back to stay full: at position 2 of 2500 lines it shows 1500 to 2500, not 2000
    // to 2500.
    const struct {
        int lines, position;
        ListingPage page;
    } cases[] = {
        {0, 0, {2, 0, 0, 0}},
        {999, 0, {2, 0, 0, 999}},
        {999, 2, {2, 2, 0, 999}},
        {1000, 0, {3, 0, 0, 1000}},
        {3500, 0, {5, 0, 0, 1000}},
        {2500, 0, {4, 0, 0, 1000}},
        {2500, 1, {4, 1, 1000, 2000}},
        {2500, 2, {4, 2, 1500, 2500}},
        {2500, 3, {4, 3, 1500, 2500}},
        {2500, 4, {4, 4, 1500, 2500}},
        {2500, 90, {4, 4, 1500, 2500}},
        {8, 100, {2, 2, 0, 8}},
        {1000000, 1000, {1002, 1000, 999000, 1000000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, page " << c.position);
        const ListingPage page = PageOfListing(c.lines, c.position);
        EXPECT_EQ(page.maximum, c.page.maximum);
        EXPECT_EQ(page.position, c.page.position);
        EXPECT_EQ(page.first, c.page.first);
        EXPECT_EQ(page.last, c.page.last);
    }
}
