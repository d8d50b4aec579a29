// StrToFloat on any text: it accepts exactly the number grammar of the boxes, an accepted value
// is finite and correctly rounded, and FloatToStr's text of it reads back.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/NumberText.h"

namespace {

[[noreturn]] void Fail(const char *what, std::string_view text)
{
    std::fprintf(stderr, "StrToFloat fuzz: %s for \"%.*s\"\n", what, int(text.size()), text.data());
    std::abort();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The grammar, written out once more on its own, and what a plain reader needs of the text.
struct Reading {
    bool valid = false;
    std::string plain;       // the number without blanks, "+" or an exponent without digits
    int significant = 0;     // digits from the first nonzero one on
    long long magnitude = 0; // power of ten of the first nonzero digit, exponent included
    bool zero = true;
};

Reading Read(std::string_view t)
{
    Reading r;
    size_t i = 0;
    const size_t n = t.size();
    while (i < n && t[i] == ' ') {
        ++i;
    }
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') {
            r.plain += '-';
        }
        ++i;
    }
    std::string intDigits;
    std::string fracDigits;
    bool point = false;
    for (; i < n && IsDigit(t[i]); ++i) {
        intDigits += t[i];
    }
    if (i < n && t[i] == '.') {
        point = true;
        for (++i; i < n && IsDigit(t[i]); ++i) {
            fracDigits += t[i];
        }
    }
    if (intDigits.empty() && !point) {
        return r;
    }
    r.plain += intDigits.empty() ? "0" : intDigits;
    if (!fracDigits.empty()) {
        r.plain += "." + fracDigits;
    }
    const std::string all = intDigits + fracDigits;
    const size_t first = all.find_first_not_of('0');
    if (first != std::string::npos) {
        r.zero = false;
        r.significant = static_cast<int>(all.size() - first);
        r.magnitude = static_cast<long long>(intDigits.size()) - 1 - static_cast<long long>(first);
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            negative = t[i] == '-';
            ++i;
        }
        std::string exp;
        long long value = 0;
        for (; i < n && IsDigit(t[i]); ++i) {
            exp += t[i];
            value = std::min(value * 10 + (t[i] - '0'), 1000000000LL);
        }
        if (!exp.empty()) {
            r.plain += negative ? "e-" : "e";
            r.plain += exp;
        }
        r.magnitude += negative ? -value : value;
    }
    while (i < n && t[i] == ' ') {
        ++i;
    }
    r.valid = i == n;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<long double> value = StrToFloat(text);
    const Reading r = Read(text);
    if (!r.valid) {
        if (value) {
            Fail("accepted a text outside the grammar", text);
        }
        return 0;
    }
    if (!value) {
        // Only a value beyond the extended format (about 1.19e4932) may be refused.
        if (r.zero || r.magnitude < 4932) {
            Fail("refused a number", text);
        }
        return 0;
    }
    if (!std::isfinite(*value)) {
        Fail("gave a value that is not finite", text);
    }
    if (r.magnitude > 4933 && !r.zero) {
        Fail("accepted a number beyond the extended format", text);
    }
    if (std::signbit(*value) != (r.plain[0] == '-')) {
        Fail("gave the wrong sign", text);
    }
    long double expected = 0;
    const auto res = std::from_chars(r.plain.data(), r.plain.data() + r.plain.size(), expected);
    if (res.ec == std::errc() && res.ptr == r.plain.data() + r.plain.size() &&
        r.significant <= 60 && std::fpclassify(expected) == FP_NORMAL && *value != expected) {
        Fail("is not the correctly rounded value", text);
    }

    const double d = static_cast<double>(*value);
    if (std::isfinite(d)) {
        const std::string written = FloatToStr(d);
        const std::optional<long double> back = StrToFloat(written);
        if (!back) {
            Fail("FloatToStr wrote a text StrToFloat refuses", written);
        }
        if (std::fabs(double(*back) - d) > std::fabs(d) * 1e-14) {
            Fail("FloatToStr's text reads back as another value", written);
        }
    }
    return 0;
}
