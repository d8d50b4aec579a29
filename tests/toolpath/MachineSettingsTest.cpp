#include "toolpath/MachineSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(MachineSettings, DefaultsAreTheShapeoko3Profile)
{
    const MachineSettings m;
    const double expected[11] = {40, 40, 40, 5000, 5000, 5000, 400, 400, 400, 0.02, 0.002};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(*SettingByNumber(m, kMachineSettingNumbers[i]), expected[i]);
    }
    EXPECT_EQ(SettingByNumber(m, 103), nullptr);
    EXPECT_EQ(SettingByNumber(m, 1), nullptr);
}

TEST(MachineSettings, WritesValuesThatReadBack)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {{40, "40"}, {87.489, "87.489"}, {0.02, "0.02"}, {5000, "5000"}, {1e-7, "1e-07"}};
    for (const auto &c : cases) {
        EXPECT_EQ(SettingText(c.value), c.text);
    }
}

TEST(MachineSettings, ReadsWhatAControllerPrints)
{
    // GRBL 1.1 without comments, older firmware with them, among lines that are not settings.
    const std::string grbl11 = "Grbl 1.1h ['$' for help]\r\n$0=10\r\n$1=25\r\n$11=0.010\r\n$12=0.001\r\n"
                               "$100=250.000\r\n$101=250.000\r\n$102=400.000\r\n$110=500.000\r\n"
                               "$111=500.000\r\n$112=300.000\r\n$120=10.000\r\n$121=10.000\r\n"
                               "$122=15.000\r\n$130=200.000\r\n[MSG:'$H'|'$X' to unlock]\r\nok\r\n";
    const std::string old = "$100=87.489 (x, step/mm)\n$101=87.489 (y, step/mm)\n"
                            "$102=80.000 (z, step/mm)\n  $110=3000.0 (x max rate, mm/min)  \n"
                            "$120=50.000 (x accel, mm/sec^2)\n$11=0.050 (junction deviation, mm)\n"
                            "$N0=G20\n$$\n\nok";
    const MachineSettingsReadResult a = ReadMachineSettings(grbl11);
    EXPECT_EQ(a.error, "");
    MachineSettings expected;
    expected.stepsPerMm[0] = expected.stepsPerMm[1] = 250;
    expected.stepsPerMm[2] = 400;
    expected.maxRateMmPerMin[0] = expected.maxRateMmPerMin[1] = 500;
    expected.maxRateMmPerMin[2] = 300;
    expected.accelMmPerS2[0] = expected.accelMmPerS2[1] = 10;
    expected.accelMmPerS2[2] = 15;
    expected.junctionDeviationMm = 0.01;
    expected.arcToleranceMm = 0.001;
    EXPECT_EQ(a.settings, expected);

    // Settings not given keep the values they had.
    const MachineSettingsReadResult b = ReadMachineSettings(old, expected);
    EXPECT_EQ(b.error, "");
    expected.stepsPerMm[0] = expected.stepsPerMm[1] = 87.489;
    expected.stepsPerMm[2] = 80;
    expected.maxRateMmPerMin[0] = 3000;
    expected.accelMmPerS2[0] = 50;
    expected.junctionDeviationMm = 0.05;
    EXPECT_EQ(b.settings, expected);
}

TEST(MachineSettings, RefusesValuesThatCannotStandNamingTheLine)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"$100=40\n$101=abc\n", "line 2: not a number: $101=abc"},
        {"$110=0\n", "line 1: must be above zero: $110=0"},
        {"$120=-400 (x accel)\n", "line 1: must be above zero: $120=-400 (x accel)"},
        {"ok\n$11=1e-2\r\n", "line 2: not a number: $11=1e-2"},
        {"$102=\n", "line 1: not a number: $102="},
        {"$100=40 steps\n", "line 1: not a number: $100=40 steps"},
        {"$100=40 (x, step/mm\n", "line 1: a comment without its closing parenthesis: $100=40 (x, "
                                  "step/mm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const MachineSettingsReadResult r = ReadMachineSettings(c.text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.settings, MachineSettings()); // nothing of a refused file is taken
    }
    // Unknown numbers and malformed values of settings the estimate does not use are ignored.
    EXPECT_EQ(ReadMachineSettings("$130=abc\n$32=0\n$999=-1\n").error, "");
}

} // namespace
