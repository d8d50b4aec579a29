/*
 * Checks how a program's lines are worded under different conventions, first on ProgramForm alone
 * and then through whole jobs. The first tests ask the form for single numbers and lines. The
 * fixture runs a small picture through a scripted host and compares the start and end of the
 * resulting program. Its engine state is shared by successive runs within a test, so values read
 * from it belong to the latest run.
 */
#include "engine/ProgramForm.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/MakeNc.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TestPictures.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ProgramForm, FormatsMillimetresWithThreeDecimals)
{
    // Halves round away from zero, so 0.0005 gives 0.001 and -0.0005 gives -0.001. A value that
    // rounds to zero loses its sign, as -0.0004 does. Trailing zeros are dropped but one decimal
    // stays: 9.99951 becomes 10.0.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0.0"},      {-0.0004, "0.0"},     {-0.0005, "-0.001"}, {25.4, "25.4"},
        {0.0254, "0.025"}, {1.0837333, "1.084"}, {5.08, "5.08"},      {25.146, "25.146"},
        {9.99951, "10.0"}, {-3.2868, "-3.287"},  {101.6, "101.6"},    {0.0005, "0.001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatMillimetreNumber(c.value), c.text);
    }
}

TEST(ProgramForm, TheDefaultFormIsTheProgramAsItHasAlwaysBeenWritten)
{
    ProgramForm form({}, 4, 2.5f);
    EXPECT_EQ(form.UnitsLine(), "G20 G40 G80 G90");
    EXPECT_EQ(form.ApproachLine(), "G00 Z 0.2");
    EXPECT_EQ(form.RetractLine(), "G00 Z.99");
    EXPECT_FALSE(form.DwellLine());
    EXPECT_EQ(form.X(0.0426667), "0.0427");
    EXPECT_EQ(form.Y(2.499), "2.499");
}

TEST(ProgramForm, ConvertsFromTheJobsValuesAndShiftsTheZero)
{
    ProgramConventions mm;
    mm.unit = LengthUnit::Millimetre;
    ProgramForm form(mm, 4, 2.5f);
    // From the value, not from its inch text: 0.0426667 in is 1.0837 mm (0.0427 in would give
    // 1.085).
    EXPECT_EQ(form.X(0.0426667), "1.084");
    EXPECT_EQ(form.X(0.001), "0.025");
    // The fixed heights are converted too: 0.2 x 25.4 = 5.08 and 0.99 x 25.4 = 25.146.
    EXPECT_EQ(form.ApproachLine(), "G00 Z 5.08");
    EXPECT_EQ(form.RetractLine(), "G00 Z25.146");
    EXPECT_EQ(form.UnitsLine(), "G21 G40 G80 G90");

    // On this 4 x 2.5 inch job, Centre takes half the size from each axis: 0.001 - 2 = -1.999 and
    // 0.001 - 1.25 = -1.249. UpperLeft leaves X alone and takes the full height from Y, so the top
    // edge at 2.5 becomes 0.0.
    const struct {
        WorkZero zero;
        double x, y;
        const char *xText, *yText;
    } zeros[] = {
        {WorkZero::LowerLeft, 0.001, 0.001, "0.001", "0.001"},
        {WorkZero::Centre, 0.001, 0.001, "-1.999", "-1.249"},
        {WorkZero::Centre, 3.999, 2.499, "1.999", "1.249"},
        {WorkZero::UpperLeft, 0.001, 0.001, "0.001", "-2.499"},
        {WorkZero::UpperLeft, 0.001, 2.5, "0.001", "0.0"},
    };
    for (const auto &z : zeros) {
        ProgramConventions c;
        c.zero = z.zero;
        ProgramForm shifted(c, 4, 2.5f);
        EXPECT_EQ(shifted.X(z.x), z.xText);
        EXPECT_EQ(shifted.Y(z.y), z.yText);
    }
}

class ProgramFormJobTest : public testing::Test {
protected:
    // The first pass of the worked example: black from column 100 to 249 of 300 over 0.3 inch.
    ProgramFormJobTest()
    {
        // The host keeps a pointer to the picture, which is declared before it and so outlives it.
        host.picture = &picture;
        host.texts[JobBox::SizeX] = "0.3";
        host.vertical = false;
    }

    // Settings made on s beforehand, such as UseNCodes, stay in force for later runs. A failed
    // result is reported without ending the test, and the lines are still returned.
    Lines Run(const ProgramConventions &conventions)
    {
        host.conventions = conventions;
        EXPECT_EQ(host.Run(*s).result, MakeNcResult::Finished);
        return ProgramLines(*s);
    }

    VectorPicture picture{300, 10, [](int x, int) { return x >= 100 && x < 250 ? 0 : Gray(255); }};
    std::unique_ptr<EngineState> s = std::make_unique<EngineState>();
    ScriptedHost host;
};

TEST_F(ProgramFormJobTest, TheConventionsAppearInTheProgramExactly)
{
    ProgramConventions c;
    c.dwellSeconds = 2.5;
    c.travelHeight = 0.5;
    c.zero = WorkZero::Centre;
    s->UseNCodes = 1;
    const Lines lines = Run(c);
    // X counts from the middle of 0.3 inch: 0.001 - 0.15 = -0.149. Points at an unchanged depth
    // are left out, so the line goes from the last white point, -0.0657, to the first black one,
    // -0.024, where Z is down at -0.2.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 12),
              (Lines{"N10 G20 G40 G80 G90", "N20 G92 X0 Y0 Z0", "N30 S1800", "N40 M03 F15",
                     "N50 G04 P2.5", "N60 G00 Z 0.5", "N70 G00 X-0.149 Y-1.249",
                     "N80 G01 X-0.149 Y-1.249 Z0.0", "N90 X-0.0657 Y-1.249 Z0.0",
                     "N100 X-0.024 Y-1.249 Z-0.2", "N110 X0.0593 Y-1.249 Z-0.2",
                     "N120 X0.101 Y-1.249 Z0.0"}));
    // NLineNumber is the number of the M30 line here, and must be read before the next run changes
    // it. The closing " %" has no number.
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
              (Lines{"N" + std::to_string(s->NLineNumber - 20) + " G00 Z0.5",
                     "N" + std::to_string(s->NLineNumber - 10) + " G00 X0 Y0",
                     "N" + std::to_string(s->NLineNumber) + " M30", " %"}));

    // The same job in the usual form writes the same points, one line fewer (no dwell).
    const Lines plain = Run({});
    EXPECT_EQ(plain.size() + 1, lines.size());
}

TEST_F(ProgramFormJobTest, AJobInMillimetresIsTheInchJobWrittenInMillimetres)
{
    RecordingCanvas inchCanvas, mmCanvas;
    host.canvas = &inchCanvas;
    const Lines inches = Run({});

    ProgramConventions mm;
    mm.unit = LengthUnit::Millimetre;
    // The box texts are read in the job's unit, so the whole set is replaced, which also discards
    // the fixture's SizeX.
    host.texts = StartingTexts(LengthUnit::Millimetre);
    host.texts[JobBox::SizeX] = "7.62"; // 0.3 inch
    host.canvas = &mmCanvas;
    const Lines millimetres = Run(mm);

    // The same job: the same values, points, preview and number of lines.
    EXPECT_EQ(s->SizeX, 0.3f);
    // s now holds the millimetre run, so these show its texts converted back to exactly the inch
    // job's floats.
    EXPECT_EQ(s->SizeY, 2.5f);
    EXPECT_EQ(s->CutDepth, 0.2f);
    EXPECT_EQ(s->CutterDiameter, 0.125f);
    EXPECT_EQ(mmCanvas.calls, inchCanvas.calls);
    ASSERT_EQ(millimetres.size(), inches.size());
    // The feed is converted as well: 15 x 25.4 = 381. X2.142 comes from the unrounded 0.084333
    // inch; the written 0.0843 would give 2.141.
    EXPECT_EQ(Lines(millimetres.begin(), millimetres.begin() + 12),
              (Lines{"G21 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F381", "G00 Z 5.08",
                     "G00 X0.025 Y0.025", "G01 X0.025 Y0.025 Z0.0", "X2.142 Y0.025 Z0.0",
                     "X3.2 Y0.025 Z-5.08", "X5.317 Y0.025 Z-5.08", "X6.375 Y0.025 Z0.0",
                     "X7.434 Y0.025 Z0.0"}));
    EXPECT_EQ(Lines(millimetres.end() - 4, millimetres.end()),
              (Lines{"G00 Z25.146", "G00 X0 Y0", "M30", " %"}));
}

} // namespace
