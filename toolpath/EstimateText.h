#pragma once
// The machining time as people read it.

#include <string>

#include "toolpath/MachiningTime.h"

// Whole seconds as h:mm:ss, rounded to the nearest second, hours without a 24-hour wrap
// ("27:03:10"); "0:00:00" for anything below half a second or not a number.
std::string FormatDuration(double seconds);

// Seconds with one decimal and a full stop, whatever the locale ("5025.3").
std::string FormatTenths(double seconds);

// "machining time 1:23:45 (5025.3 s, GRBL planner); length/feed alone 0:58:02 (3482.0 s)"
std::string EstimateLine(const MachiningEstimate &estimate);

// "machining time unknown: " and why.
std::string NoEstimateLine(const std::string &why);
