#include "engine/GcodeNumber.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

TEST(GcodeNumber, FormatsProgramNumbers)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {-0.00004, "0.0"},
        {-0.00005, "-0.0001"},
        {0.00005, "0.0001"},
        {0.2, "0.2"},
        {0.19996, "0.2"},
        {0.0426667, "0.0427"},
        {1.23456, "1.2346"},
        {12.5, "12.5"},
        {-0.2, "-0.2"},
        {9.99995, "10.0"},
        {-9.99995, "-10.0"},
        {0.001, "0.001"},
        {100, "100.0"},
        {0.12345, "0.1235"},
        {2.00015, "2.0002"},
        {1e-30, "0.0"},
        {4294967296.5, "4294967296.5"},
        {1e20, "100000000000000000000.0"},
        {-1e20, "-100000000000000000000.0"},
        // The 32-bit values the sweeps produce, printed as doubles.
        {double(0.001f), "0.001"},
        {double(0.042666666f), "0.0427"},
        {double(0.299f), "0.299"},
        // Products of a depth fraction and a depth, as the engine forms them.
        {-(double(static_cast<float>(1 - 128 / 255.0)) * double(0.2f)), "-0.0996"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatGcodeNumber(c.value), c.text);
    }
}

// The fast path must agree with the plain decimal rounding on every value, in particular near
// the half-way points where the rounding to 18 digits decides.
TEST(GcodeNumber, FastPathAgreesWithDecimalRounding)
{
    auto reference = [](double v) {
        // Round the 18-significant-digit decimal to 4 places, half away from zero, by hand.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17e", std::fabs(v));
        std::string digits;
        const char *p = buf;
        for (; *p != 'e'; ++p) {
            if (*p != '.') {
                digits += *p;
            }
        }
        const int exponent = std::atoi(p + 1);
        // value = 0.digits * 10^(exponent+1); scaled = value * 10^4 as a decimal string.
        long double scaled = 0;
        for (size_t i = 0; i < digits.size(); ++i) {
            scaled += (digits[i] - '0') * std::pow(10.0L, exponent + 4 - int(i));
        }
        const long double rounded = std::floor(scaled + 0.5L);
        const long long q = static_cast<long long>(rounded);
        std::string text = (std::signbit(v) && q != 0) ? "-" : "";
        text += std::to_string(q / 10000) + ".";
        std::string decimals = std::to_string(10000 + q % 10000).substr(1);
        while (decimals.size() > 1 && decimals.back() == '0') {
            decimals.pop_back();
        }
        return text + decimals;
    };
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (int i = 0; i < 200000; ++i) {
        const double v = coordinate(random);
        ASSERT_EQ(FormatGcodeNumber(v), reference(v)) << v;
        // Values a hair either side of a half-way point.
        const double half = (std::floor(v * 10000) + 0.5) / 10000;
        for (double near : {std::nextafter(half, 0.0), half, std::nextafter(half, 100.0)}) {
            ASSERT_EQ(FormatGcodeNumber(near), reference(near)) << near;
        }
    }
}

TEST(GcodeNumber, CacheGivesTheSameTexts)
{
    GcodeNumberCache cache;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 5000);
    for (int i = 0; i < 100000; ++i) {
        const double v = pick(random) * 0.0104166;
        ASSERT_EQ(std::string(cache.Text(v)), FormatGcodeNumber(v));
    }
    EXPECT_EQ(std::string(cache.Text(1e100)), FormatGcodeNumber(1e100));
}
