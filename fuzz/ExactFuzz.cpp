// Exact jobs on tiny pictures and 16-bit depth maps, with the area, depth, cutter, offset choice,
// tolerance, sweeps, divisors and the program's form (unit, work zero, N-words, G01 repeat) from
// the input, stopped at a turn now and then. Each job ends; a refused one writes nothing; any
// other writes the usual job's header and trailer around moves in the chosen form, no point
// twice, that the program reader reads back; every feed move keeps to its band (at or above
// the drop-cutter height over each tick, within the tolerance of it along the passes); and the
// same job on two threads writes the same program.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "dropcutter/DropCutter.h"
#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "exact/ExactJob.h"
#include "preview/MillcutBitmap.h"
#include "tests/support/ExactBands.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"
#include "toolpath/ProgramReader.h"

namespace {

// Ticks of the output grid a job may cover to be run here (its passes and steps): a few
// thousandths of a second each, checked tick by tick.
constexpr double kTickBudget = 5000;

[[noreturn]] void Fail(const std::string &what)
{
    std::fprintf(stderr, "exact fuzz: %s\n", what.c_str());
    std::abort();
}

struct ExactCase {
    ProgramConventions conventions;
    int useNCodes = 0;
    int repeatG01 = 0;
    int offsetMode = 2;
    double tolerance = kDefaultTolerance; // inches
    // Area, depth and cutter in thousandths of an inch.
    int sizeX = 100, sizeY = 100, depth = 200, cutter = 125;
    int along = 3, across = 3;
    bool horizontal = true, vertical = true;
    // 0: no picture, 1: an 8-bit picture, 2: a 16-bit depth map.
    int kind = 1;
    int width = 0, height = 0;
    std::vector<int> levels;
    int stopAtTurn = 0; // 0: never
    bool twoThreads = false;
};

ExactCase MakeCase(FuzzedDataProvider &in)
{
    ExactCase c;
    c.conventions.unit = in.ConsumeBool() ? LengthUnit::Millimetre : LengthUnit::Inch;
    c.conventions.zero = static_cast<WorkZero>(in.ConsumeIntegralInRange(0, 2));
    if (in.ConsumeBool())
        c.conventions.travelHeight = in.ConsumeIntegralInRange(1, 500) / 1000.0;
    c.conventions.dwellSeconds = in.ConsumeIntegralInRange(0, 2);
    c.useNCodes = in.ConsumeBool() ? 1 : 0;
    c.repeatG01 = in.ConsumeBool() ? 1 : 0;
    c.offsetMode = in.ConsumeIntegralInRange(0, 8) == 0 ? 0 : in.ConsumeIntegralInRange(1, 2);
    const double tolerances[] = {0.0002, 0.0005, 0.001, 0.002, 0.01, 0.1, 0.0001, 1.5};
    c.tolerance = tolerances[in.ConsumeIntegralInRange<size_t>(0, std::size(tolerances) - 1)];
    c.sizeX = in.ConsumeIntegralInRange(1, 400);
    c.sizeY = in.ConsumeIntegralInRange(1, 400);
    c.depth = in.ConsumeIntegralInRange(-50, 500);
    c.cutter = in.ConsumeIntegralInRange(0, 300);
    c.along = in.ConsumeIntegralInRange(3, 12);
    c.across = in.ConsumeIntegralInRange(2, 12);
    c.horizontal = in.ConsumeBool();
    c.vertical = in.ConsumeBool();
    c.kind = in.ConsumeIntegralInRange(0, 2);
    c.stopAtTurn = in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegralInRange(1, 20) : 0;
    c.twoThreads = in.ConsumeIntegralInRange(0, 7) == 0;
    if (c.kind > 0) {
        c.width = in.ConsumeIntegralInRange(1, 12);
        c.height = in.ConsumeIntegralInRange(1, 12);
        const int most = c.kind == 2 ? 65535 : 255;
        for (int k = 0; k < c.width * c.height; ++k)
            c.levels.push_back(in.ConsumeIntegralInRange(0, most));
    }
    return c;
}

// The case in a line, for a finding.
std::string Describe(const ExactCase &c)
{
    std::string text = std::string(c.conventions.unit == LengthUnit::Millimetre ? "mm" : "inch") +
                       " zero " + std::to_string(static_cast<int>(c.conventions.zero)) +
                       " offset " + std::to_string(c.offsetMode) + " tolerance " +
                       std::to_string(c.tolerance) + " size " + std::to_string(c.sizeX) + " x " +
                       std::to_string(c.sizeY) + " depth " + std::to_string(c.depth) + " cutter " +
                       std::to_string(c.cutter) + " divisors " + std::to_string(c.along) + " " +
                       std::to_string(c.across) + " sweeps " + std::to_string(c.horizontal) +
                       std::to_string(c.vertical) + " picture " + std::to_string(c.kind) + " " +
                       std::to_string(c.width) + " x " + std::to_string(c.height) + ":";
    for (int v : c.levels)
        text += " " + std::to_string(v);
    return text;
}

// A length in thousandths of an inch as the box of unit shows it.
std::string LengthText(int thousandths, LengthUnit unit)
{
    return FloatToStr(InUnit(thousandths / 1000.0, unit));
}

// How many ticks of the output grid the passes and steps of the wanted sweeps cover, about.
double TicksOf(const ExactCase &c)
{
    if (c.cutter <= 0)
        return 0;
    const double tpi = c.conventions.unit == LengthUnit::Millimetre ? kMmPerInch * 1000 : 10000;
    const double x = c.sizeX / 1000.0, y = c.sizeY / 1000.0, d = c.cutter / 1000.0;
    const double across = d / c.across;
    double ticks = 0;
    if (c.horizontal)
        ticks += (y / across + 2) * (x + across);
    if (c.vertical)
        ticks += (x / across + 2) * (y + across);
    return ticks * tpi;
}

struct Run {
    MakeNcOutcome outcome;
    std::vector<std::string> lines;
};

Run RunCase(EngineState &s, MillcutBitmap &preview, const ExactCase &c, int threads)
{
    s.OffsetMode = c.offsetMode;
    s.UseNCodes = c.useNCodes;
    s.RepeatG01 = c.repeatG01;
    s.AlongDivisor = c.along;
    s.AcrossDivisor = c.across;
    const int most = c.kind == 2 ? 65535 : 255;
    const auto level = [&](int x, int y) { return c.levels[size_t(y * c.width + x)]; };
    // An 8-bit picture, or the 8-bit view of the depth map beside its full levels.
    const VectorPicture picture(c.width, c.height, [&](int x, int y) {
        return Gray(most == 255 ? level(x, y) : (level(x, y) + 128) / 257);
    });
    ScriptedHost host;
    host.picture = &picture;
    host.canvas = &preview;
    host.horizontal = c.horizontal;
    host.vertical = c.vertical;
    host.conventions = c.conventions;
    host.onTurn = [&](const JobTurn &) {
        return host.turns == c.stopAtTurn ? TurnAnswer::Stop : TurnAnswer::Continue;
    };
    ExactJobInputs inputs;
    inputs.texts.conventions = c.conventions;
    inputs.texts.texts = StartingTexts(c.conventions.unit);
    inputs.texts.texts[JobBox::SizeX] = LengthText(c.sizeX, c.conventions.unit);
    inputs.texts.texts[JobBox::SizeY] = LengthText(c.sizeY, c.conventions.unit);
    inputs.texts.texts[JobBox::CutDepth] = LengthText(c.depth, c.conventions.unit);
    inputs.texts.texts[JobBox::CutterDiameter] = LengthText(c.cutter, c.conventions.unit);
    inputs.tolerance = c.tolerance;
    inputs.threads = threads;
    if (c.kind == 2)
        inputs.depthMap = MakeDepthLevels(c.width, c.height, most, level);
    Run run;
    run.outcome = MakeExactNc(s, inputs, host);
    run.lines = ProgramLines(s);
    return run;
}

// The line without its N-word.
std::string Body(const std::string &line)
{
    if (line.empty() || line[0] != 'N')
        return line;
    const size_t space = line.find(' ');
    return space == std::string::npos ? line : line.substr(space + 1);
}

// The header (the lines before the first move across) and the trailer (the last four) of the
// usual job on the same values, which the exact job writes too.
void CheckForm(const ExactCase &c, const std::vector<std::string> &lines)
{
    auto usual = std::make_unique<EngineState>();
    usual->OffsetMode = c.offsetMode;
    usual->UseNCodes = c.useNCodes;
    usual->RepeatG01 = c.repeatG01;
    ScriptedHost host;
    host.horizontal = false;
    host.vertical = false;
    host.conventions = c.conventions;
    host.texts = StartingTexts(c.conventions.unit);
    host.texts[JobBox::SizeX] = LengthText(c.sizeX, c.conventions.unit);
    host.texts[JobBox::SizeY] = LengthText(c.sizeY, c.conventions.unit);
    host.texts[JobBox::CutDepth] = LengthText(c.depth, c.conventions.unit);
    host.texts[JobBox::CutterDiameter] = LengthText(c.cutter, c.conventions.unit);
    host.Run(*usual);
    // With no sweep the usual program is its header and trailer.
    const std::vector<std::string> frame = ProgramLines(*usual);
    if (frame.size() < 4 || lines.size() < frame.size())
        Fail("a program shorter than its header and trailer");
    const size_t header = frame.size() - 4;
    for (size_t i = 0; i < header; ++i)
        if (lines[i] != frame[i])
            Fail("header line " + std::to_string(i) + " \"" + lines[i] + "\" is not \"" + frame[i] +
                 "\"");
    for (size_t i = 0; i < 4; ++i)
        if (Body(lines[lines.size() - 4 + i]) != Body(frame[header + i]))
            Fail("trailer line \"" + lines[lines.size() - 4 + i] + "\" is not \"" +
                 frame[header + i] + "\"");
    const std::string feed = c.repeatG01 == 1 ? "G01 X" : "X";
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (c.useNCodes == 1 && line != " %" &&
            line.rfind("N" + std::to_string(10 * (i + 1)) + " ", 0) != 0)
            Fail("line " + std::to_string(i) + " is not numbered: " + line);
        if (i < header || i + 4 >= lines.size())
            continue;
        const std::string body = Body(line);
        if (body.rfind("G00 ", 0) != 0 && body.rfind("G01 X", 0) != 0 && body.rfind(feed, 0) != 0)
            Fail("a move not in the program's form: " + line);
    }
}

void CheckProgram(const ExactCase &c, const EngineState &s, const Run &run)
{
    CheckForm(c, run.lines);
    std::string text;
    for (const std::string &line : run.lines)
        text += line + "\r\n";
    const ProgramReadResult read = ReadProgram(text);
    if (!read.error.empty())
        Fail("the program does not read back: " + read.error);
    const LargeVector<Move> &moves = read.program.moves;
    const ZeroOffset zero = ZeroOffsetOf(c.conventions.zero, s.SizeX, s.SizeY);
    const double r = CutterRadiusOf(s.CutterDiameter);
    const double tpi = c.conventions.unit == LengthUnit::Millimetre ? kMmPerInch * 1000 : 10000;
    for (size_t m = 0; m < moves.size(); ++m) {
        const Move &b = moves[m];
        if (b.rapid)
            continue;
        // The tool stays over the area or within its radius beyond the far edges.
        const double x = b.x + zero.x, y = b.y + zero.y, slack = 1.5 / tpi;
        if (x < -slack || y < -slack || x > s.SizeX + r + slack || y > s.SizeY + r + slack)
            Fail("line " + std::to_string(b.line) + " leaves the area");
        if (m > 0 && !moves[m - 1].rapid && b.x == moves[m - 1].x && b.y == moves[m - 1].y &&
            b.z == moves[m - 1].z)
            Fail("line " + std::to_string(b.line) + " writes a point twice");
    }
    // The relief the job was to protect: no picture is all white.
    const auto level = [&](int x, int y) { return c.levels[size_t(y * c.width + x)]; };
    const DepthGrid grid =
        c.kind == 0
            ? DepthGrid(1, 1, s.SizeX, s.SizeY, s.CutDepth)
            : DepthGrid(MakeDepthLevels(c.width, c.height, c.kind == 2 ? 65535 : 255, level),
                        s.SizeX, s.SizeY, s.CutDepth);
    ExactBandCheck check;
    check.grid = &grid;
    check.cutter = CutterOf(c.offsetMode, s.CutterDiameter);
    check.tolerance = c.tolerance;
    check.floorZ = std::min(0.0, -double(s.CutDepth));
    check.ticksPerInch = tpi;
    check.zeroX = zero.x;
    check.zeroY = zero.y;
    if (const std::string fault = FirstBandFault(moves, check); !fault.empty()) {
        std::string shown;
        for (size_t i = 0; i < run.lines.size() && i < 200; ++i)
            shown += run.lines[i] + "\n";
        Fail(Describe(c) + "\n" + shown + fault);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const ExactCase c = MakeCase(in);
    if (TicksOf(c) > kTickBudget)
        return 0;
    static EngineState *state = new EngineState();
    static MillcutBitmap *preview = new MillcutBitmap();
    EngineState &s = *state;
    const int before = s.NcLineCount;
    const Run run = RunCase(s, *preview, c, 1);
    const MakeNcResult result = run.outcome.result;
    const bool mustRefuse = c.offsetMode == 0 || c.tolerance < kSmallestTolerance ||
                            c.tolerance > kLargestTolerance ||
                            (c.cutter == 0 && (c.horizontal || c.vertical));
    if (result == MakeNcResult::Refused) {
        if (run.outcome.message.empty() || s.NcLineCount != before)
            Fail("a refusal without a message, or with lines written: " + run.outcome.message);
        return 0;
    }
    if (mustRefuse)
        Fail("values the job must refuse made a program");
    if (result != MakeNcResult::Finished && !(result == MakeNcResult::Stopped && c.stopAtTurn > 0))
        Fail("the job ended with " + std::to_string(static_cast<int>(result)) + ": " +
             run.outcome.message);
    CheckProgram(c, s, run);
    if (c.twoThreads) {
        auto other = std::make_unique<EngineState>();
        MillcutBitmap otherPreview;
        const Run again = RunCase(*other, otherPreview, c, 2);
        if (again.lines != run.lines || again.outcome.result != result)
            Fail("two threads wrote another program than one");
    }
    return 0;
}
