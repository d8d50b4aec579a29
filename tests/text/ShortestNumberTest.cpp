#include "text/ShortestNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortestNumber, WritesTheShortestTextThatReadsBack)
{
    const struct {
        double value;
        NumberWidth width;
        const char *text;
    } cases[] = {
        {40, NumberWidth::Double, "40"},
        {87.489, NumberWidth::Double, "87.489"},
        {0.02, NumberWidth::Double, "0.02"},
        {5000, NumberWidth::Double, "5000"},
        {1e-7, NumberWidth::Double, "1e-07"},
        {-1.5, NumberWidth::Double, "-1.5"},
        // A single read as a double is written in full: it must read back as that double.
        {double(0.2f), NumberWidth::Double, "0.20000000298023224"},
        // Where singles are meant, a value that is one reads back as that single.
        {double(0.2f), NumberWidth::SingleWhereExact, "0.2"},
        {double(1.0f / 3), NumberWidth::SingleWhereExact, "0.33333334"},
        {-0.0625, NumberWidth::SingleWhereExact, "-0.0625"},
        // Any other value, as the double it is.
        {0.2, NumberWidth::SingleWhereExact, "0.2"},
        {1.0 / 3, NumberWidth::SingleWhereExact, "0.3333333333333333"},
        {1e300, NumberWidth::SingleWhereExact, "1e+300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortestNumberText(c.value, c.width), c.text);
    }
}

} // namespace
