#pragma once
// The program's number format "#0.0###".

#include <cstddef>
#include <string>

// Longest text FormatGcodeNumber can write, for any finite double.
constexpr size_t kGcodeNumberMax = 330;

// v rounded to 18 significant digits, then to 4 decimals half away from zero; one to four
// decimals, no "-" on a value that rounds to zero. Writes into out (kGcodeNumberMax bytes at
// least) and returns the length.
size_t FormatGcodeNumber(double v, char *out);
std::string FormatGcodeNumber(double v);
