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
    if (!(seconds > 0)) {
        seconds = 0;
    }
    const long long whole = std::llround(std::min(seconds, kLongest));
    return std::to_string(whole / 3600) + ":" + TwoDigits(whole / 60 % 60) + ":" +
           TwoDigits(whole % 60);
}

std::string FormatTenths(double seconds)
{
    if (!(seconds > 0)) {
        seconds = 0;
    }
    const long long tenths = std::llround(std::min(seconds, kLongest) * 10);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string EstimateLine(const MachiningEstimate &e)
{
    return "machining time " + FormatDuration(e.seconds) + " (" + FormatTenths(e.seconds) +
           " s, GRBL planner); length/feed alone " + FormatDuration(e.feedOnlySeconds) + " (" +
           FormatTenths(e.feedOnlySeconds) + " s)";
}

std::string NoEstimateLine(const std::string &why)
{
    return "machining time unknown: " + why;
}
