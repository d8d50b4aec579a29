// The program reader on any text, planning what it reads as the machining time does: it ends,
// it keeps every coordinate within a machine's reach, the moves it hands on are the moves it
// keeps, the estimate is a finite time, and its messages quote a short, harmless piece of the
// line.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"
#include "toolpath/QuotedLine.h"

namespace {

[[noreturn]] void Fail(const char *what, std::string_view text)
{
    std::fprintf(stderr, "program fuzz: %s for \"%.*s\"\n", what,
                 int(std::min<size_t>(text.size(), 200)), text.data());
    std::abort();
}

// A message shows no byte that could steer a terminal, and no more of a line than it may.
void CheckMessage(const std::string &message, std::string_view program)
{
    for (const char c : message) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            Fail("a control byte in a message", program);
        }
    }
    // "line N: " and a reason hold a quoted word and a quoted line at most.
    if (message.size() > 4 * (kQuotedLineChars + 3) + 200) {
        Fail("a message too long", program);
    }
}

void CheckEstimate(const MachiningEstimate &e, std::string_view program)
{
    for (const double v :
         {e.seconds, e.feedOnlySeconds, e.rapidSeconds, e.feedLengthMm, e.rapidLengthMm}) {
        if (!std::isfinite(v) || v < 0) {
            Fail("an estimate that is not a finite time", program);
        }
    }
}

bool SameMove(const Move &a, const Move &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.feed == b.feed && a.line == b.line &&
           a.rapid == b.rapid && a.stopBefore == b.stopBefore && a.dwellBefore == b.dwellBefore;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ProgramReadResult kept = ReadProgram(text);

    // Read again handing the moves on, as the estimate of a stored program does.
    GrblPlanner planner{MachineSettings()};
    size_t handed = 0;
    bool same = true;
    const ProgramReadResult streamed =
        ReadProgramText(text, ProgramReader([&](const Move &move) {
                            same = same && handed < kept.program.moves.size() &&
                                   SameMove(move, kept.program.moves[handed]);
                            ++handed;
                            planner.Add(move);
                        }));
    if (!same || handed != kept.program.moves.size() || streamed.error != kept.error ||
        streamed.linesRead != kept.linesRead || !streamed.program.moves.empty() ||
        streamed.program.endDwellSeconds != kept.program.endDwellSeconds) {
        Fail("moves handed on that differ from the moves kept", text);
    }
    const MachiningEstimate estimate = planner.Finish(streamed.program.endDwellSeconds);

    CheckMessage(kept.error, text);
    for (const ControllerWarning &warning : kept.warnings) {
        CheckMessage(warning.text, text);
    }
    if (kept.error.empty() != (kept.errorLine == 0)) {
        Fail("an error without its line, or a line without its error", text);
    }
    for (const Move &m : kept.program.moves) {
        if (!(std::fabs(m.x) <= 100000 && std::fabs(m.y) <= 100000 && std::fabs(m.z) <= 100000)) {
            Fail("a move beyond any machine", text);
        }
        if (!m.rapid && !(m.feed > 0 && std::isfinite(m.feed))) {
            Fail("a feed move without a feed", text);
        }
    }
    CheckEstimate(estimate, text);
    const MachiningEstimate whole = EstimateMachiningTime(kept.program, MachineSettings());
    if (whole.seconds != estimate.seconds || whole.blocks != estimate.blocks) {
        Fail("the streamed estimate differs from the estimate of the moves kept", text);
    }

    // The slowest and the finest machines the settings' ranges allow.
    MachineSettings slow;
    MachineSettings fine;
    for (int k = 0; k < 3; ++k) {
        slow.stepsPerMm[k] = 1;
        slow.maxRateMmPerMin[k] = 1;
        slow.accelMmPerS2[k] = 0.1;
        fine.stepsPerMm[k] = 100000;
        fine.maxRateMmPerMin[k] = 1000000;
        fine.accelMmPerS2[k] = 100000;
    }
    slow.junctionDeviationMm = 10;
    fine.junctionDeviationMm = 0.0001;
    CheckEstimate(EstimateMachiningTime(kept.program, slow), text);
    CheckEstimate(EstimateMachiningTime(kept.program, fine), text);
    return 0;
}
