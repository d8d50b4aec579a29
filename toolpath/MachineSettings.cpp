#include "toolpath/MachineSettings.h"

#include <charconv>
#include <cmath>

#include "toolpath/ProgramReader.h"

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
    return SettingByNumber(const_cast<MachineSettings &>(settings), number);
}

std::string SettingText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

bool SettingValueUsable(double value)
{
    return std::isfinite(value) && value > 0;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

MachineSettingsReadResult ReadMachineSettings(std::string_view text, const MachineSettings &base)
{
    MachineSettingsReadResult result;
    result.settings = base;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++lineNumber;
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        const std::string_view line = Trim(raw);
        // "$" and a number, then "=": anything else is not a setting.
        if (line.size() < 3 || line[0] != '$') {
            continue;
        }
        size_t pos = 1;
        int number = 0;
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos < 6) {
            number = number * 10 + (line[pos] - '0');
            ++pos;
        }
        if (pos == 1 || pos >= line.size() || line[pos] != '=') {
            continue;
        }
        double *setting = SettingByNumber(result.settings, number);
        if (setting == nullptr) {
            continue;
        }
        std::string_view rest = line.substr(pos + 1);
        const size_t comment = rest.find('(');
        std::string_view valueText = Trim(rest.substr(0, comment));
        const auto fail = [&](const char *why) {
            result.settings = base;
            result.error =
                "line " + std::to_string(lineNumber) + ": " + why + ": " + std::string(Trim(raw));
            return result;
        };
        if (comment != std::string_view::npos && rest.back() != ')') {
            return fail("a comment without its closing parenthesis");
        }
        double value = 0;
        if (!ReadGcodeNumber(valueText, value)) {
            return fail("not a number");
        }
        if (!SettingValueUsable(value)) {
            return fail("must be above zero");
        }
        *setting = value;
    }
    return result;
}
