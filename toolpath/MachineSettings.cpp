/*
 * Reads a controller's settings listing into a MachineSettings, using one switch for the field of
 * each number and one for its range. The text is first brought to UTF-8, then taken line by line:
 * a "$N=value" line is counted, its number looked up, and its value parsed, checked and stored.
 * Other lines and unknown numbers are passed over, while the first bad value of a known number
 * ends the reading with an error and the base settings.
 */
#include "toolpath/MachineSettings.h"

#include <cmath>

#include "text/TextLines.h"
#include "toolpath/ProgramReader.h"
#include "toolpath/QuotedLine.h"

// Must cover the same numbers as RangeOfSetting: ReadMachineSettings dereferences the range of a
// number that has a field here.
double *SettingByNumber(MachineSettings &settings, int number)
{
    switch (number) {
    case 11:
        return &settings.junctionDeviationMm;
    case 12:
        return &settings.arcToleranceMm;
    case 100:
    case 101:
    case 102:
        // The last digit is the axis index: 101 gives stepsPerMm[1], the Y axis.
        return &settings.stepsPerMm[number - 100];
    case 110:
    case 111:
    case 112:
        return &settings.maxRateMmPerMin[number - 110];
    case 120:
    case 121:
    case 122:
        return &settings.accelMmPerS2[number - 120];
    default:
        return nullptr;
    }
}

const double *SettingByNumber(const MachineSettings &settings, int number)
{
    // The cast only lets both overloads share one switch; nothing is written, and the result is
    // const again.
    return SettingByNumber(const_cast<MachineSettings &>(settings), number);
}

const SettingRange *RangeOfSetting(int number)
{
    // Static, because callers get pointers to these; each text repeats its bounds for the error
    // message, so change them together.
    static const SettingRange kSteps{1, 100000, "1 to 100000 steps/mm"};
    static const SettingRange kRate{1, 1000000, "1 to 1000000 mm/min"};
    static const SettingRange kAccel{0.1, 100000, "0.1 to 100000 mm/s\u00b2"};
    static const SettingRange kLength{0.0001, 10, "0.0001 to 10 mm"};
    switch (number) {
    case 11: // junction deviation
    case 12: // arc tolerance
        return &kLength;
    case 100:
    case 101:
    case 102:
        return &kSteps;
    case 110:
    case 111:
    case 112:
        return &kRate;
    case 120:
    case 121:
    case 122:
        return &kAccel;
    default:
        return nullptr;
    }
}

bool SettingValueUsable(int number, double value)
{
    const SettingRange *range = RangeOfSetting(number);
    // Written so that NaN is refused too.
    return range != nullptr && value >= range->low && value <= range->high;
}

std::string NoSettingsMessage(const std::string &file)
{
    return "No GRBL settings found in " + file + ".";
}

namespace {

// s without the blanks at its ends, nor any CR there: a capture of a controller's output may end
// its lines CR CR LF, and TextLines takes off one CR.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return IsBlank(c) || c == '\r'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The lead byte carries the length and the top bits, each later byte six more bits: U+00B2 becomes
// C2 B2.
void AppendUtf8(std::string &out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xc0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        out += char(0xe0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3f));
        out += char(0x80 | (codePoint & 0x3f));
    } else {
        out += char(0xf0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3f));
        out += char(0x80 | ((codePoint >> 6) & 0x3f));
        out += char(0x80 | (codePoint & 0x3f));
    }
}

// UTF-16 text (from its first code unit on) as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view text, bool bigEndian)
{
    const auto unit = [&](size_t i) {
        const unsigned a = static_cast<unsigned char>(text[i]);
        const unsigned b = static_cast<unsigned char>(text[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    std::string out;
    out.reserve(text.size() / 2);
    // An odd byte at the end is left out, since unit reads two.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned c = unit(i);
        if (c >= 0xd800 && c <= 0xdbff && i + 3 < text.size() && unit(i + 2) >= 0xdc00 &&
            unit(i + 2) <= 0xdfff) {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xd800) << 10) + (unit(i + 2) - 0xdc00);
            i += 2;
        } else if (c >= 0xd800 && c <= 0xdfff) {
            c = 0xfffd;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// The text of a settings file as UTF-8: a byte-order mark read and dropped, and UTF-16 without
// one recognised by its first character, which in a "$$" listing is never a NUL.
std::string_view SettingsText(std::string_view text, std::string &decoded)
{
    const auto starts = [&](const char *prefix, size_t n) {
        return text.size() >= n && text.substr(0, n) == std::string_view(prefix, n);
    };
    if (starts("\xef\xbb\xbf", 3)) {
        return text.substr(3);
    }
    if (starts("\xff\xfe", 2) || starts("\xfe\xff", 2)) {
        decoded = Utf16ToUtf8(text.substr(2), text[0] == '\xfe');
        return decoded;
    }
    // One NUL in the first two bytes means an ASCII character in UTF-16; a NUL in front means
    // big-endian.
    if (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')) {
        decoded = Utf16ToUtf8(text, text[0] == '\0');
        return decoded;
    }
    return text;
}

} // namespace

MachineSettingsReadResult ReadMachineSettings(std::string_view fileText,
                                              const MachineSettings &base)
{
    // Must outlive the loop: after a UTF-16 conversion, text is a view into this string.
    std::string decoded;
    const std::string_view text = SettingsText(fileText, decoded);
    MachineSettingsReadResult result;
    result.settings = base;
    int lineNumber = 0;
    for (const std::string_view raw : TextLines(text)) {
        ++lineNumber;
        const std::string_view line = Trim(raw);
        // "$" and a number, then "=": anything else is not a setting.
        if (line.size() < 3 || line[0] != '$') {
            continue;
        }
        size_t pos = 1;
        int number = 0;
        // At most five digits are read, so number cannot overflow; a sixth digit stands where "="
        // is expected and the line is skipped.
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos < 6) {
            number = number * 10 + (line[pos] - '0');
            ++pos;
        }
        if (pos == 1 || pos >= line.size() || line[pos] != '=') {
            continue;
        }
        // Counted before the lookup, so a listing with only unknown numbers still counts as one.
        ++result.settingLines;
        // Points into result.settings, so a number given twice keeps its last value.
        double *setting = SettingByNumber(result.settings, number);
        if (setting == nullptr) {
            continue;
        }
        std::string_view rest = line.substr(pos + 1);
        const size_t comment = rest.find('(');
        std::string_view valueText = Trim(rest.substr(0, comment));
        // Puts base back whole, so that values stored from earlier lines do not survive an error.
        const auto fail = [&](const std::string &why) {
            result.settings = base;
            result.error =
                "line " + std::to_string(lineNumber) + ": " + why + ": " + QuotedLine(Trim(raw));
            return result;
        };
        // rest cannot be empty here, since a parenthesis was found in it.
        if (comment != std::string_view::npos && rest.back() != ')') {
            return fail("a comment without its closing parenthesis");
        }
        double value = 0;
        if (!ReadGcodeNumber(valueText, value)) {
            return fail("not a number");
        }
        if (!SettingValueUsable(number, value)) {
            return fail(std::string("must be from ") + RangeOfSetting(number)->text);
        }
        *setting = value;
    }
    return result;
}
