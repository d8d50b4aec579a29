#include "words/Units.h"

#include <gtest/gtest.h>

TEST(Units, ConvertBothWays)
{
    const struct {
        double inches;
        LengthUnit unit;
        double inUnit;
    } cases[] = {
        {4, LengthUnit::Inch, 4},
        {4, LengthUnit::Millimetre, 101.6},
        {-0.5, LengthUnit::Millimetre, -12.7},
        {0.125, LengthUnit::Millimetre, 3.175},
        {0, LengthUnit::Millimetre, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inches);
        EXPECT_DOUBLE_EQ(InUnit(c.inches, c.unit), c.inUnit);
        EXPECT_DOUBLE_EQ(InchesOf(c.inUnit, c.unit), c.inches);
    }
    EXPECT_STREQ(UnitName(LengthUnit::Inch), "in");
    EXPECT_STREQ(UnitName(LengthUnit::Millimetre), "mm");
}

// A typed millimetre value is divided as a long double: 101.6 mm is then exactly the 32-bit 4
// that typing 4 inches gives, and a value the double division would round the other way keeps
// the long double's rounding.
TEST(Units, TypedMillimetresKeepTheirLongDouble)
{
    EXPECT_EQ(static_cast<float>(InchesOfTyped(101.6L, LengthUnit::Millimetre)), 4.0f);
    EXPECT_EQ(InchesOfTyped(3.175L, LengthUnit::Inch), 3.175L);
    const long double typed = 0.3L;
    EXPECT_EQ(InchesOfTyped(typed, LengthUnit::Millimetre), typed / 25.4L);
    EXPECT_NE(typed / 25.4L, static_cast<long double>(double(typed) / kMmPerInch));
}
