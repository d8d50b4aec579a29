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

} // namespace

std::string QuotedLine(std::string_view line)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    size_t shown = 0;
    size_t pos = 0;
    while (pos < line.size() && shown < kQuotedLineChars) {
        const size_t length = PrintableLength(line, pos);
        if (length == 0) {
            const auto b = static_cast<unsigned char>(line[pos]);
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
            shown += 4;
            ++pos;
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
