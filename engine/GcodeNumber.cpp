#include "engine/GcodeNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Writes the digits of n (no sign) and returns the length.
size_t WriteDigits(uint64_t n, char *out)
{
    char buf[24];
    size_t len = 0;
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (size_t i = 0; i < len; ++i) {
        out[i] = buf[len - 1 - i];
    }
    return len;
}

// The text of a value given as its magnitude in ten-thousandths.
size_t WriteTenThousandths(bool negative, uint64_t q, char *out)
{
    size_t len = 0;
    if (negative && q != 0) {
        out[len++] = '-';
    }
    len += WriteDigits(q / 10000, out + len);
    out[len++] = '.';
    unsigned decimals = unsigned(q % 10000);
    char d[4] = {char('0' + decimals / 1000), char('0' + decimals / 100 % 10),
                 char('0' + decimals / 10 % 10), char('0' + decimals % 10)};
    size_t keep = 4;
    while (keep > 1 && d[keep - 1] == '0') {
        --keep;
    }
    std::memcpy(out + len, d, keep);
    return len + keep;
}

// The general path, for any finite value: the 18 significant digits come from an exact
// conversion, and the rounding to the decimals (four, or three for millimetres) is done on
// those digits.
size_t FormatExact(double v, char *out, int decimals = 4)
{
    const bool negative = std::signbit(v);
    const double a = std::fabs(v);
    if (a == 0) {
        std::memcpy(out, "0.0", 3);
        return 3;
    }
    char sci[64];
    auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 17);
    // sci holds d.ddddddddddddddddde[+-]xx
    char digits[20];
    int count = 0;
    const char *p = sci;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') {
            digits[count++] = *p;
        }
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
    // value = 0.d1d2...d18 * 10^(exponent + 1): the first `point` digits are the integer part.
    int point = exponent + 1;
    int keep = point + decimals; // digits up to the last decimal
    if (keep < 0) {
        std::memcpy(out, "0.0", 3);
        return 3;
    }
    if (keep < count) {
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i--] = '0';
            }
            if (i >= 0) {
                digits[i] += 1;
            } else {
                // Carry out of the leading digit: 9.99995 becomes 10.0.
                std::memmove(digits + 1, digits, size_t(count));
                digits[0] = '1';
                ++count;
                ++point;
            }
        }
    }
    bool nonzero = false;
    for (int i = 0; i < count; ++i) {
        nonzero = nonzero || digits[i] != '0';
    }
    size_t len = 0;
    if (negative && nonzero) {
        out[len++] = '-';
    }
    auto digitAt = [&](int i) { return i >= 0 && i < count ? digits[i] : '0'; };
    if (point <= 0) {
        out[len++] = '0';
    } else {
        for (int i = 0; i < point; ++i) {
            out[len++] = digitAt(i);
        }
    }
    out[len++] = '.';
    int lastDecimal = 1;
    for (int k = 1; k <= decimals; ++k) {
        if (digitAt(point + k - 1) != '0') {
            lastDecimal = k;
        }
    }
    for (int k = 1; k <= lastDecimal; ++k) {
        out[len++] = digitAt(point + k - 1);
    }
    return len;
}

} // namespace

size_t FormatGcodeNumber(double v, char *out)
{
    if (!std::isfinite(v)) {
        const char *text = std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
        size_t len = std::strlen(text);
        std::memcpy(out, text, len);
        return len;
    }
    const double a = std::fabs(v);
    if (a >= 2147483648.0) {
        return FormatExact(v, out);
    }
    const bool negative = std::signbit(v);
    int e2 = 0;
    const double m = std::frexp(a, &e2); // a = m * 2^e2, 0.5 <= m < 1
    if (a == 0 || e2 < -70) {
        // Below 2^-70 nothing can round to 0.0001.
        return WriteTenThousandths(negative, 0, out);
    }
    // a = mant * 2^-s exactly, mant < 2^53.
    const uint64_t mant = uint64_t(std::ldexp(m, 53));
    const int s = 53 - e2;
    if (s <= 0) {
        return WriteTenThousandths(negative, (mant << -s) * 10000, out);
    }
    using u128 = unsigned __int128;
    const u128 n = u128(mant) * 10000; // a * 10^4 * 2^s
    const u128 q = n >> s;
    const u128 rem = n - (q << s);
    const u128 half = u128(1) << (s - 1);
    uint64_t rounded = uint64_t(q);
    if (rem >= half) {
        ++rounded;
    } else if (half - rem <= n / u128(10000000000000000ULL) + 1) {
        // Within about 1e-16 of the half-way point the rounding to 18 significant digits can
        // still carry the value up to it: settle it on the exact digits.
        return FormatExact(v, out);
    }
    return WriteTenThousandths(negative, rounded, out);
}

std::string FormatGcodeNumber(double v)
{
    char buf[kGcodeNumberMax];
    return std::string(buf, FormatGcodeNumber(v, buf));
}

size_t FormatMillimetreNumber(double v, char *out)
{
    if (!std::isfinite(v)) {
        return FormatGcodeNumber(v, out);
    }
    return FormatExact(v, out, 3);
}

std::string FormatMillimetreNumber(double v)
{
    char buf[kGcodeNumberMax];
    return std::string(buf, FormatMillimetreNumber(v, buf));
}

GcodeNumberCache::GcodeNumberCache() = default;

GcodeNumberCache::GcodeNumberCache(size_t (*format)(double, char *)) : format_(format) {}

std::string_view GcodeNumberCache::Text(double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Entry &e = entries_[(bits * 0x9E3779B97F4A7C15ULL) >> 52];
    if (e.length != 0 && e.bits == bits) {
        return std::string_view(e.text, e.length);
    }
    const size_t length = format_(v, longText_);
    if (length > kShortText) {
        return std::string_view(longText_, length);
    }
    e.bits = bits;
    e.length = static_cast<uint8_t>(length);
    std::memcpy(e.text, longText_, length);
    return std::string_view(e.text, length);
}
