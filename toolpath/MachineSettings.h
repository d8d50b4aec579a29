#pragma once
// The machine as its GRBL controller describes it: steps, top speeds, accelerations, junctions.

#include <optional>
#include <string>
#include <string_view>

// GRBL's own numbers and units. Defaults: GRBL's published Shapeoko 3 profile.
struct MachineSettings {
    double stepsPerMm[3] = {40, 40, 40};            // $100 $101 $102
    double maxRateMmPerMin[3] = {5000, 5000, 5000}; // $110 $111 $112
    double accelMmPerS2[3] = {400, 400, 400};       // $120 $121 $122
    double junctionDeviationMm = 0.02;              // $11
    double arcToleranceMm = 0.002;                  // $12: how far an arc's segments stray

    bool operator==(const MachineSettings &) const = default;
};

// One of the eleven settings by its GRBL number (11, 12, 100..102, 110..112, 120..122); nullptr
// for any other number.
double *SettingByNumber(MachineSettings &settings, int number);
const double *SettingByNumber(const MachineSettings &settings, int number);

// The eleven numbers in the order a controller prints them: 100 101 102 110 111 112 120 121 122,
// then 11 and 12.
constexpr int kMachineSettingNumbers[11] = {100, 101, 102, 110, 111, 112, 120, 121, 122, 11, 12};

// The values a setting can take on a real machine, and its unit; what lies outside (a tiny
// acceleration, a million steps per mm) is a mistyped or damaged value and is refused.
struct SettingRange {
    double low;
    double high;
    const char *text; // "0.1 to 100000 mm/s²" (UTF-8)
};

// The range of a setting by its GRBL number; nullptr for a number the estimate does not use.
const SettingRange *RangeOfSetting(int number);

// Whether value lies within the range of setting number (a number without a range: never).
bool SettingValueUsable(int number, double value);

struct MachineSettingsReadResult {
    MachineSettings settings;
    std::string error; // empty when read; else "line N: why: the line"
    // The "$N=value" lines read, of any number; none means the text is not a "$$" listing.
    int settingLines = 0;
};

// Reads what a controller prints for "$$": "$N=value" lines, each perhaps followed by a comment
// in parentheses (older firmware), among lines that are not settings ("ok", "[MSG:...]", the
// banner), which are skipped. The text may be UTF-8, with or without a byte-order mark, or
// UTF-16 (as some Windows editors save it). Settings not given keep the values of base; unknown
// numbers are ignored; a malformed value of one of the eleven, or one outside its range, is an
// error naming its line (quoted as QuotedLine shows it).
MachineSettingsReadResult ReadMachineSettings(std::string_view text,
                                              const MachineSettings &base = MachineSettings());

// What is said of a file in which no setting was found: "No GRBL settings found in FILE."
std::string NoSettingsMessage(const std::string &file);
