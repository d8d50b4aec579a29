/*
 * Checks both directions of the number text conversion with tables of inputs and expected results.
 * StrToFloat returns an optional, so each accepted text is tested for a value before it is read,
 * and each refused one must come back empty. A separate test switches the process locale to show
 * that the decimal point stays a point in both directions.
 */
#include "engine/NumberText.h"

#include <clocale>
#include <cmath>

#include <gtest/gtest.h>

TEST(NumberText, StrToFloatAcceptsTheBoxRules)
{
    const struct {
        const char *text;
        double value;
    } accepted[] = {
        {"4", 4},        {"2.5", 2.5},        {".125", 0.125}, {"1.", 1},      {".", 0},
        {"1e", 1},       {"1E2", 100},        {"1e+2", 100},   {"1e-2", 0.01}, {"  3  ", 3},
        {"+5", 5},       {"-0.5", -0.5},      {"0015", 15},    {"1.5e", 1.5},  {"-.", 0},
        {"1e-99999", 0}, {"1e400", HUGE_VAL},
    };
    for (const auto &c : accepted) {
        SCOPED_TRACE(c.text);
        const auto value = StrToFloat(c.text);
        ASSERT_TRUE(value.has_value());
        // 1e400 is too large for a double, so the table holds infinity for it. The returned value
        // is compared as a long double instead.
        if (std::isinf(c.value)) {
            EXPECT_GT(*value, 1e399L);
        } else {
            EXPECT_EQ(static_cast<double>(*value), c.value);
        }
    }
    // Blanks around a number are accepted, but tabs are not.
    const char *refused[] = {"",    " ",   "-",     "+",    "e5",      "1,5", "1 5", "1.5.", "abc",
                             "\t1", "1\t", "1e5e5", "0x10", "1e99999", "--1", "1-",  "inf",  "nan"};
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(StrToFloat(text).has_value());
    }
}

TEST(NumberText, StrToFloatIgnoresTheLocale)
{
    const char *old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    // Without the German locale the checks still run, but under "C", where the comma is not put to
    // the test.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        std::setlocale(LC_ALL, "C");
    }
    EXPECT_EQ(static_cast<double>(*StrToFloat("0.125")), 0.125);
    EXPECT_FALSE(StrToFloat("0,125").has_value());
    EXPECT_EQ(FloatToStr(2.5), "2.5");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, FloatToStrWritesTheGeneralForm)
{
    // Fifteen significant digits are kept: 123456789012345 just fits, while 1e15 needs sixteen and
    // takes an exponent. Small values change form between 0.0001 and 0.00001.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {30, "30"},         {0, "0"},          {90, "90"},
        {45, "45"},         {2.5, "2.5"},      {-1.25, "-1.25"},
        {0.1, "0.1"},       {1e15, "1E15"},    {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"}, {0.00001, "1E-5"}, {1.0 / 3, "0.333333333333333"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
}
