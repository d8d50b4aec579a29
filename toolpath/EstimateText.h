#pragma once
// The machining time as people read it.

#include <string>

#include "toolpath/MachiningTime.h"

// Whole seconds as h:mm:ss, rounded to the nearest second, hours without a 24-hour wrap
// ("27:03:10"); "0:00:00" for anything below half a second or not a number.
std::string FormatDuration(double seconds);

// Seconds with one decimal and a full stop, whatever the locale ("5025.3").
std::string FormatTenths(double seconds);

// How an estimate is laid out.
enum class EstimateForm {
    // One line, as the batch tool reports it:
    // "machining time 1:23:45 (5025.3 s, GRBL planner); length/feed alone 0:58:02 (3482.0 s)"
    Line,
    // A figure a line, the rapid moves' time too, as the window's time box explains itself:
    // "GRBL planner: 1:23:45 (5025.3 s)\nlength/feed alone: 0:58:02 (3482.0 s)\n"
    // "rapid moves at top speed: 0:01:10 (70.0 s)"
    Tip,
};

// The estimate's figures as text in form: the one place they are worded.
std::string EstimateText(const MachiningEstimate &estimate, EstimateForm form);

// "machining time unknown: " and why.
std::string NoEstimateLine(const std::string &why);
