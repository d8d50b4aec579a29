/*
 * Checks the reading of GRBL settings from the text a controller prints, and the limits their
 * values must keep. ReadMachineSettings takes the text and the settings to start from, and gives
 * back the new settings, an error and a count of setting lines. The tests cover plain and
 * commented output, refused values with their messages, the exact ends of the ranges, UTF-8 and
 * UTF-16 input, and text without settings.
 */
#include "toolpath/MachineSettings.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(MachineSettings, DefaultsAreTheShapeoko3Profile)
{
    const MachineSettings m;
    // The values stand in the order of kMachineSettingNumbers, so a change of order there needs
    // the same change here.
    const double expected[11] = {40, 40, 40, 5000, 5000, 5000, 400, 400, 400, 0.02, 0.002};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(*SettingByNumber(m, kMachineSettingNumbers[i]), expected[i]);
    }
    // A number outside the profile gives a null pointer, so callers with a number from elsewhere
    // must test the result before they read through it.
    EXPECT_EQ(SettingByNumber(m, 103), nullptr);
    EXPECT_EQ(SettingByNumber(m, 1), nullptr);
}

TEST(MachineSettings, ReadsWhatAControllerPrints)
{
    // GRBL 1.1 without comments, older firmware with them, among lines that are not settings.
    const std::string grbl11 =
        "Grbl 1.1h ['$' for help]\r\n$0=10\r\n$1=25\r\n$11=0.010\r\n$12=0.001\r\n"
        "$100=250.000\r\n$101=250.000\r\n$102=400.000\r\n$110=500.000\r\n"
        "$111=500.000\r\n$112=300.000\r\n$120=10.000\r\n$121=10.000\r\n"
        "$122=15.000\r\n$130=200.000\r\n[MSG:'$H'|'$X' to unlock]\r\nok\r\n";
    // Blanks around a line and a comment in parentheses do not disturb the value. "$N0=G20" and
    // "$$" begin with a $ but have no setting number, and are passed over without an error.
    const std::string old = "$100=87.489 (x, step/mm)\n$101=87.489 (y, step/mm)\n"
                            "$102=80.000 (z, step/mm)\n  $110=3000.0 (x max rate, mm/min)  \n"
                            "$120=50.000 (x accel, mm/sec^2)\n$11=0.050 (junction deviation, mm)\n"
                            "$N0=G20\n$$\n\nok";
    const MachineSettingsReadResult a = ReadMachineSettings(grbl11);
    EXPECT_EQ(a.error, "");
    // The expected values start from the defaults, as the first read does. $0, $1 and $130 are in
    // the text too but change nothing here.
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
    // Of $110 to $112 only $110 is given, so X goes from 500 to 3000 while Y keeps 500 and Z keeps
    // 300 from the first read.
    expected.stepsPerMm[0] = expected.stepsPerMm[1] = 87.489;
    expected.stepsPerMm[2] = 80;
    expected.maxRateMmPerMin[0] = 3000;
    expected.accelMmPerS2[0] = 50;
    expected.junctionDeviationMm = 0.05;
    EXPECT_EQ(b.settings, expected);
}

TEST(MachineSettings, RefusesValuesThatCannotStandNamingTheLine)
{
    // Messages count lines from 1 and quote the line with its comment. A control byte is quoted as
    // an escape, and a long line is cut after 80 characters: "$100=" and 75 of the 100 digits,
    // then "...". Exponents are not read, so 1e-2 is "not a number" although 0.01 would be in
    // range; a tiny value in plain digits is a number and fails on its range instead.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"$100=40\n$101=abc\n", "line 2: not a number: $101=abc"},
        {"$110=0\n", "line 1: must be from 1 to 1000000 mm/min: $110=0"},
        {"$120=-400 (x accel)\n",
         "line 1: must be from 0.1 to 100000 mm/s\u00b2: $120=-400 (x accel)"},
        {"$122=0.0000000000000000000001\n",
         "line 1: must be from 0.1 to 100000 mm/s\u00b2: $122=0.0000000000000000000001"},
        {"$111=1000000.01\n", "line 1: must be from 1 to 1000000 mm/min: $111=1000000.01"},
        {"$100=0.9\n", "line 1: must be from 1 to 100000 steps/mm: $100=0.9"},
        {"$102=100000.5\n", "line 1: must be from 1 to 100000 steps/mm: $102=100000.5"},
        {"$11=0.00005\n", "line 1: must be from 0.0001 to 10 mm: $11=0.00005"},
        {"$11=10.001\n", "line 1: must be from 0.0001 to 10 mm: $11=10.001"},
        {"$100=4\x1b[2J0\n", "line 1: not a number: $100=4\\x1b[2J0"},
        {"$100=" + std::string(100, '1') + "\n",
         "line 1: must be from 1 to 100000 steps/mm: $100=" + std::string(75, '1') + "..."},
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
    // Ignored settings still count as setting lines, which tells such a file from one that holds
    // no settings at all.
    EXPECT_EQ(ReadMachineSettings("$130=abc\n$32=0\n$999=-1\n").settingLines, 3);
}

TEST(MachineSettings, AcceptsTheEndsOfEachRange)
{
    const struct {
        int number;
        double low, high;
    } cases[] = {{100, 1, 100000},
                 {112, 1, 1000000},
                 {121, 0.1, 100000},
                 {11, 0.0001, 10},
                 {12, 0.0001, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_TRUE(SettingValueUsable(c.number, c.low));
        EXPECT_TRUE(SettingValueUsable(c.number, c.high));
        // nextafter gives the closest double outside the range, so this pins the limits as
        // inclusive with no slack. NaN is neither below the low end nor above the high one and
        // must be refused all the same.
        EXPECT_FALSE(SettingValueUsable(c.number, std::nextafter(c.low, 0.0)));
        EXPECT_FALSE(SettingValueUsable(c.number, std::nextafter(c.high, 1e300)));
        EXPECT_FALSE(SettingValueUsable(c.number, std::nan("")));
    }
    // A number the estimate does not use has no usable value, whatever the value is.
    EXPECT_FALSE(SettingValueUsable(130, 1));
}

TEST(MachineSettings, ReadsUtf16AndAByteOrderMark)
{
    const std::string ascii = "Grbl 1.1h\r\n$100=80\r\n$122=15 (z accel, mm/sec\xc2\xb2)\r\nok\r\n";
    std::string le, be;
    // Here the superscript two is the single byte b2, equal to its code point, so a zero byte
    // after or before each character makes correct UTF-16. The text in ascii holds the same
    // character as the two bytes of UTF-8.
    for (const char c : std::string("$100=80\r\n$122=15 (z accel, mm/sec\xb2)\r\n")) {
        le += c;
        le += '\0';
        be += '\0';
        be += c;
    }
    MachineSettings expected;
    expected.stepsPerMm[0] = 80;
    expected.accelMmPerS2[2] = 15;
    // The last two cases have no byte order mark, so the encoding and the byte order have to be
    // found from the text itself.
    const std::string cases[] = {
        ascii, "\xef\xbb\xbf" + ascii, "\xff\xfe" + le, "\xfe\xff" + be, le, be};
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.size());
        const MachineSettingsReadResult r = ReadMachineSettings(text);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.settingLines, 2);
        EXPECT_EQ(r.settings, expected);
    }
    // A line quoted from UTF-16 text reads as it did in the editor.
    std::string bad;
    for (const char c : std::string("$110=fast\xb2\r\n")) {
        bad += c;
        bad += '\0';
    }
    // Messages are UTF-8 whatever the encoding of the input: the UTF-16 unit 00b2 comes out as the
    // bytes c2 b2.
    EXPECT_EQ(ReadMachineSettings("\xff\xfe" + bad).error,
              "line 1: not a number: $110=fast\xc2\xb2");
}

TEST(MachineSettings, FindsNoSettingInTextThatHoldsNone)
{
    // Text without settings is no error; only the count of 0 tells the caller. "$=5" and "$x=1"
    // have an equals sign but no number after the $, so they do not count.
    for (const std::string &text :
         {std::string(), std::string("ok\n[MSG:'$H'|'$X' to unlock]\n"),
          std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), std::string("$$\n$=5\n$x=1\n")}) {
        SCOPED_TRACE(text);
        const MachineSettingsReadResult r = ReadMachineSettings(text);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.settingLines, 0);
    }
    EXPECT_EQ(NoSettingsMessage("m.txt"), "No GRBL settings found in m.txt.");
}

} // namespace
