/*
 * Turns a machining estimate's seconds into the wording people see. Both number formats first
 * bring the value into 0 to kLongest, then round once to an integer and split that, so the parts
 * of a figure agree with each other.
 */
#include "toolpath/EstimateText.h"

#include <algorithm>
#include <cmath>

namespace {

// Numbers far beyond any program's time are shown at this many seconds (about 3 million years).
constexpr double kLongest = 1e14;

std::string TwoDigits(long long v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

} // namespace

std::string FormatDuration(double seconds)
{
    // Negated so that NaN, which fails every comparison, becomes 0 along with the negative values.
    if (!(seconds > 0)) {
        seconds = 0;
    }
    // Rounding before the split lets 59.6 become "0:01:00" instead of "0:00:60"; the cap keeps
    // llround in range, even for infinity.
    const long long whole = std::llround(std::min(seconds, kLongest));
    return std::to_string(whole / 3600) + ":" + TwoDigits(whole / 60 % 60) + ":" +
           TwoDigits(whole % 60);
}

std::string FormatTenths(double seconds)
{
    if (!(seconds > 0)) {
        seconds = 0;
    }
    // 5025.26 becomes 50253 tenths, then "5025" and "3".
    const long long tenths = std::llround(std::min(seconds, kLongest) * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string EstimateText(const MachiningEstimate &e, EstimateForm form)
{
    // A time as "1:23:45 (5025.3 s", its bracket left open for the line's planner note.
    const auto figure = [](double seconds) {
        return FormatDuration(seconds) + " (" + FormatTenths(seconds) + " s";
    };
    const std::string planner = "GRBL planner";
    const std::string feedOnly = "length/feed alone";
    if (form == EstimateForm::Line) {
        return "machining time " + figure(e.seconds) + ", " + planner + "); " + feedOnly + " " +
               figure(e.feedOnlySeconds) + ")";
    }
    return planner + ": " + figure(e.seconds) + ")\n" + feedOnly + ": " +
           figure(e.feedOnlySeconds) + ")\nrapid moves at top speed: " + figure(e.rapidSeconds) +
           ")";
}

std::string NoEstimateLine(const std::string &why)
{
    return "machining time unknown: " + why;
}
