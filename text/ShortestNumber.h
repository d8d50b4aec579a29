#pragma once
// A number as the shortest text that reads back as the same number, with a full stop whatever
// the locale.

#include <string>

// Which number a text reads back as.
enum class NumberWidth {
    // The same double ("87.489", "5000", "1e-07").
    Double,
    // The same single where value is exactly one ("0.2", not "0.20000000298023224": a job's
    // sizes are singles), else the same double.
    SingleWhereExact,
};

// value as the shortest text that reads back as the same number of width: how the heightmap's
// frame goes into the size boxes, a setting into its box, and a relief's sizes into its texts.
std::string ShortestNumberText(double value, NumberWidth width = NumberWidth::Double);
