/*
 * Decides whether a typed feed or speed can stand as the number of a program word, and writes
 * computed ones as plain decimals. The checks trim blanks, then share one digit scan; a refusal
 * tests form, then length, then zero, and reports the first that fails.
 */
#include "text/RateText.h"

#include <charconv>

std::string_view TrimmedBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

// Digits before the stop (-1 when text is not digits with at most one stop and one digit).
int DigitsBeforeStop(std::string_view text)
{
    int before = 0;
    int digits = 0;
    bool stop = false;
    for (const char c : text) {
        if (c == '.' && !stop) {
            stop = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            // Digits after the stop add only to digits, so ".5" returns 0 and is valid, while "."
            // returns -1.
            before += stop ? 0 : 1;
        } else {
            return -1;
        }
    }
    return digits > 0 ? before : -1;
}

} // namespace

bool IsZeroRate(std::string_view text)
{
    text = TrimmedBlanks(text);
    // The scan has to pass first, since an empty text or "." also holds nothing but zeros and
    // stops.
    return DigitsBeforeStop(text) >= 0 && text.find_first_not_of("0.") == std::string_view::npos;
}

std::string RateTextRefusal(std::string_view text, const std::string &name, bool zeroAllowed,
                            std::optional<std::string_view> shown)
{
    const std::string_view plain = TrimmedBlanks(text);
    const int before = DigitsBeforeStop(plain);
    const std::string quoted = "\"" + std::string(shown.value_or(text)) + "\"";
    if (before < 0) {
        return name + ": " + quoted +
               " is not a plain decimal number (digits with at most one full stop); a controller "
               "would read it otherwise.";
    }
    // Leading zeros are not counted: "0015" is 15.
    const size_t firstDigit = plain.find_first_not_of('0');
    const size_t stop = plain.find('.');
    // "0015" gives 4 - 2 = 2; in "0.5" the first character other than 0 is the stop itself, which
    // gives 0.
    const size_t significant =
        firstDigit == std::string_view::npos ||
                (stop != std::string_view::npos && firstDigit >= stop)
            ? 0
            : (stop == std::string_view::npos ? plain.size() : stop) - firstDigit;
    if (significant > size_t(kMostRateDigits)) {
        return name + ": " + quoted + " has more than " + std::to_string(kMostRateDigits) +
               " digits before the full stop.";
    }
    if (!zeroAllowed && IsZeroRate(plain)) {
        return name + " must be above 0, not " + quoted + ".";
    }
    return {};
}

std::string PlainDecimalText(double value)
{
    // Fixed notation writes out every zero: the largest double takes 309 digits and the smallest
    // over 320 characters.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0");
}
