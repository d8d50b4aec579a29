#include "text/ShortestNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

std::string ShortestNumberText(double value, NumberWidth width)
{
    char text[64];
    // A double beyond the singles' range is not one, and converting it would be undefined.
    const bool single = width == NumberWidth::SingleWhereExact &&
                        !(std::fabs(value) > std::numeric_limits<float>::max()) &&
                        double(static_cast<float>(value)) == value;
    const auto end = single ? std::to_chars(text, text + sizeof text, static_cast<float>(value))
                            : std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}
