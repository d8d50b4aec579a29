// The "$$" settings reader on any text: every setting it takes lies within its machine range,
// a refused text changes nothing, its messages quote a short, harmless piece of the line, and
// the machine it gives plans a program to a finite time.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolpath/MachineSettings.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"
#include "toolpath/QuotedLine.h"

namespace {

[[noreturn]] void Fail(const char *what, std::string_view text)
{
    std::fprintf(stderr, "settings fuzz: %s for \"%.*s\"\n", what,
                 int(std::min<size_t>(text.size(), 200)), text.data());
    std::abort();
}

// Long and short moves, reversals, a stop and rapid moves: what a job writes.
const ProgramMoves &Program()
{
    static const ProgramMoves program =
        ReadProgram("G20 G40 G90\nG92 X0 Y0 Z0\nS1800\nM03 F15\nG00 Z.99\nG00 X0 Y0\n"
                    "G01 X0 Y0 Z-0.1\nX3.5 Y0.01 Z-0.2\nX0.001\nY2.5\nX-40 Y70 Z0.3 F300\n"
                    "S2000\nG00 Z1\nG01 X0.0001\nM30\n")
            .program;
    return program;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    MachineSettings base;
    base.accelMmPerS2[1] = 123;
    const MachineSettingsReadResult read = ReadMachineSettings(text, base);
    if (!read.error.empty() || read.settingLines == 0) {
        if (!(read.settings == base)) {
            Fail("a refused text changed the settings", text);
        }
    }
    for (const char c : read.error) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            Fail("a control byte in a message", text);
        }
    }
    if (read.error.size() > 4 * (kQuotedLineChars + 3) + 100) {
        Fail("a message too long", text);
    }
    for (const int number : kMachineSettingNumbers) {
        if (!SettingValueUsable(number, *SettingByNumber(read.settings, number))) {
            Fail("a setting outside its range", text);
        }
    }
    const MachiningEstimate e = EstimateMachiningTime(Program(), read.settings);
    if (!std::isfinite(e.seconds) || e.seconds <= 0) {
        Fail("an estimate that is not a finite time", text);
    }
    return 0;
}
