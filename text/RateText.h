#pragma once
// The texts of feed and speed words: written into the program as typed, so only a text every
// controller reads as the number meant may be.

#include <optional>
#include <string>
#include <string_view>

// The most digits a feed or speed may have before its full stop.
constexpr int kMostRateDigits = 8;

// text without the blanks (spaces and tabs) at its ends.
std::string_view TrimmedBlanks(std::string_view text);

// Why text (blanks at its ends trimmed) cannot be the number of an F or S word, or empty when it
// can: digits with at most one full stop and at least one digit, at most kMostRateDigits of them
// before the stop, above 0 unless zeroAllowed. Anything else (a sign, an exponent, a comma,
// "inf") GRBL or LinuxCNC read otherwise or not at all: GRBL reads "F1e2" as F1 and an unknown E
// word, and refuses the line. name says what the text is for ("Feed", "--rough-feed").
// shown: the text as the message quotes it (escaped for a terminal by the caller), or text.
std::string RateTextRefusal(std::string_view text, const std::string &name, bool zeroAllowed,
                            std::optional<std::string_view> shown = std::nullopt);

// Whether text (blanks trimmed) is a plain decimal number of value 0 ("0", "0.0", ".0").
bool IsZeroRate(std::string_view text);

// value > 0 as a plain decimal text (no exponent), the shortest that reads back as the same
// double: what a feed worked out from another (half the roughing feed) is written as.
std::string PlainDecimalText(double value);
