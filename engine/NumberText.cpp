/*
 * Turns typed text into numbers and numbers back into short decimal text, the same way in every
 * locale. Reading scans the text by hand, collects its significant digits and the power of ten of
 * the first one, and leaves only the final conversion to from_chars. Writing takes the digits and
 * exponent from to_chars and lays them out itself. Neither direction keeps state between calls.
 */
#include "engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Accepts spaces at either end, one sign, digits with an optional point, and an exponent. ".5",
// "5." and even a lone "." pass, the last as 0.
std::optional<long double> StrToFloat(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t intStart = i;
    while (i < n && IsDigit(text[i])) {
        ++i;
    }
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    bool point = false;
    if (i < n && text[i] == '.') {
        point = true;
        const size_t fracStart = ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
        }
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && !point) {
        return std::nullopt; // no mantissa at all: empty text, a lone sign, a lone exponent
    }
    // The exponent's digits may be missing ("1e" is 1); a huge exponent saturates.
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        while (i < n && IsDigit(text[i])) {
            // Checked before multiplying, so the exponent stays below 1000000000 and the sums
            // further down cannot overflow.
            if (exponent < 100000000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
            ++i;
        }
        if (expNegative) {
            exponent = -exponent;
        }
    }
    while (i < n && text[i] == ' ') {
        ++i;
    }
    // Anything left over, such as a comma, a unit or a space between digits, rejects the whole
    // text.
    if (i != n) {
        return std::nullopt;
    }

    // Significant digits without leading zeros, and the power of ten of the first of them.
    std::string digits;
    long long firstPower = 0;
    bool seen = false;
    // Power of ten of the digit being read: "120.5" starts at 2, while "0.05" reaches its 5 at -2.
    long long position = static_cast<long long>(intDigits.size()) - 1;
    for (std::string_view run : {intDigits, fracDigits}) {
        for (char c : run) {
            if (!seen && c != '0') {
                seen = true;
                firstPower = position;
            }
            // Digits past the 64th are cut off without rounding; the scale is unharmed because it
            // hangs on the first digit alone.
            if (seen && digits.size() < 64) {
                digits += c;
            }
            --position;
        }
    }
    const long double zero = negative ? -0.0L : 0.0L;
    if (!seen) {
        return zero;
    }
    const long long magnitude = firstPower + exponent;
    if (magnitude > 4933) {
        return std::nullopt; // beyond the extended format
    }
    if (magnitude < -4960) {
        return zero;
    }
    // d.ddd...e<magnitude> in the C form, which from_chars reads in every locale.
    std::string canonical;
    canonical += digits[0];
    canonical += '.';
    canonical.append(digits, 1);
    canonical += 'e';
    canonical += std::to_string(magnitude);
    long double value = 0;
    auto res = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    // This error covers both ends of the range, so the sign of the magnitude tells them apart: too
    // large gives none, too small gives zero.
    if (res.ec == std::errc::result_out_of_range) {
        if (magnitude > 0) {
            return std::nullopt;
        }
        value = 0;
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string FloatToStr(double value)
{
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    // Also catches negative zero, which is therefore written without its sign.
    if (value == 0) {
        return "0";
    }
    // Fifteen significant digits, then the shorter of the plain and the exponent form.
    char sci[40];
    auto res =
        std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    std::string digits;
    const char *p = sci;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digits += *p;
        }
    }
    int exponent = 0;
    // from_chars takes a minus but no plus, so a plus is stepped over first.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = value < 0 ? "-" : "";
    const int count = static_cast<int>(digits.size());
    // 1e15 becomes "1E15" and 0.00001 becomes "1E-5", while 0.0001 stays plain.
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        if (exponent < 0) {
            out += '-';
        }
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        out += "0.";
        out.append(size_t(-exponent - 1), '0');
        out += digits;
    } else {
        for (int i = 0; i <= exponent; ++i) {
            // Stripped zeros come back here: 1200 has digits "12" and exponent 3, so two zeros are
            // added.
            out += i < count ? digits[size_t(i)] : '0';
        }
        if (count > exponent + 1) {
            out += '.';
            out.append(digits, size_t(exponent + 1));
        }
    }
    return out;
}
