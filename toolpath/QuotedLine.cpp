#include "toolpath/QuotedLine.h"

namespace {

// The length of the UTF-8 sequence of a printable character starting at text[pos], or 0 when
// the byte there must be escaped (a control byte, a C1 control, a malformed sequence).
size_t PrintableLength(std::string_view text, size_t pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    }
    size_t length = 0;
    unsigned codePoint = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        codePoint = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        codePoint = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xc0u) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (byte(pos + i) & 0x3fu);
    }
    const unsigned smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed = codePoint >= smallest[length] && codePoint <= 0x10ffff &&
                            !(codePoint >= 0xd800 && codePoint <= 0xdfff);
    // U+0080 to U+009F are the C1 controls, which some terminals obey.
    return wellFormed && codePoint >= 0xa0 ? length : 0;
}

// Whether codePoint is of Unicode's Cf (format), Zl or Zp categories: characters that reorder,
// join or hide the text around them, or break its line.
bool IsFormatOrSeparator(unsigned c)
{
    static const unsigned ranges[][2] = {
        {0x00ad, 0x00ad},   {0x0600, 0x0605},   {0x061c, 0x061c},   {0x06dd, 0x06dd},
        {0x070f, 0x070f},   {0x0890, 0x0891},   {0x08e2, 0x08e2},   {0x180e, 0x180e},
        {0x200b, 0x200f},   {0x2028, 0x202e},   {0x2060, 0x2064},   {0x2066, 0x206f},
        {0xfeff, 0xfeff},   {0xfff9, 0xfffb},   {0x110bd, 0x110bd}, {0x110cd, 0x110cd},
        {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001},
        {0xe0020, 0xe007f},
    };
    for (const auto &range : ranges) {
        if (c >= range[0] && c <= range[1]) {
            return true;
        }
    }
    return false;
}

// The code point of the well-formed sequence of length bytes at text[pos].
unsigned CodePointAt(std::string_view text, size_t pos, size_t length)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned c = length == 1 ? byte(pos) : byte(pos) & (0xffu >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        c = (c << 6) | (byte(pos + i) & 0x3fu);
    }
    return c;
}

std::string Escaped(std::string_view line, size_t most, bool backslash)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    size_t shown = 0;
    size_t pos = 0;
    while (pos < line.size() && shown < most) {
        size_t length = PrintableLength(line, pos);
        if (length == 1 && backslash && line[pos] == '\\') {
            length = 0;
        }
        if (length == 0) {
            const auto b = static_cast<unsigned char>(line[pos]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            shown += 4;
            ++pos;
        } else if (const unsigned c = CodePointAt(line, pos, length); IsFormatOrSeparator(c)) {
            std::string digits;
            for (unsigned v = c; v != 0 || digits.size() < 4; v >>= 4) {
                digits.insert(digits.begin(), kHex[v & 15]);
            }
            out += "\\u{" + digits + "}";
            shown += digits.size() + 4;
            pos += length;
        } else {
            out.append(line.substr(pos, length));
            ++shown;
            pos += length;
        }
    }
    if (pos < line.size()) {
        out += "...";
    }
    return out;
}

} // namespace

std::string QuotedLine(std::string_view line)
{
    return Escaped(line, kQuotedLineChars, true);
}

std::string TerminalSafe(std::string_view text)
{
    return Escaped(text, std::string_view::npos, false);
}
