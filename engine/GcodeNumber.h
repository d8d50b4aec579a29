#pragma once
// The program's number format "#0.0###".

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ZeroedArray.h"

// Longest text FormatGcodeNumber can write, for any finite double.
constexpr size_t kGcodeNumberMax = 330;

// v rounded to 18 significant digits, then to 4 decimals half away from zero; one to four
// decimals, no "-" on a value that rounds to zero. Writes into out (kGcodeNumberMax bytes at
// least) and returns the length.
size_t FormatGcodeNumber(double v, char *out);
std::string FormatGcodeNumber(double v);

// The millimetre form "#0.0##": the same rule with at most three decimals.
size_t FormatMillimetreNumber(double v, char *out);
std::string FormatMillimetreNumber(double v);

// Texts of recently formatted numbers. Along a pass one coordinate stays the same and the other
// repeats every second pass, and depths take few values, so most texts are found here.
class GcodeNumberCache {
public:
    GcodeNumberCache();
    // A cache of the texts format writes (FormatMillimetreNumber, say).
    explicit GcodeNumberCache(size_t (*format)(double, char *));
    // FormatGcodeNumber(v) (or the cache's format); valid until the next call.
    std::string_view Text(double v);

private:
    static constexpr size_t kEntries = 4096;
    static constexpr size_t kShortText = 30;
    struct Entry {
        uint64_t bits;
        uint8_t length; // 0: empty
        char text[kShortText];
    };
    size_t (*format_)(double, char *) = FormatGcodeNumber;
    ZeroedArray<Entry> entries_{kEntries};
    char longText_[kGcodeNumberMax];
};
