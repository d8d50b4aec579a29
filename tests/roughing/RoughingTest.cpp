#include "roughing/MakeRoughing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "roughing/ProtectedSurface.h"
#include "roughing/RoughingPlan.h"
#include "tests/roughing/RoughingProof.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"

namespace {

std::vector<std::string> Lines(const EngineState &s)
{
    std::vector<std::string> lines;
    for (int i = 0; i < s.NcLineCount; ++i) {
        lines.emplace_back(s.NcProgram.Line(i));
    }
    return lines;
}

// Black and white only, so that every height is exact in binary: depth 0.25, no stock, layers
// of 0.125, a 1/4 in cutter.
RoughingInputs ExactInputs(float sizeX, float sizeY, double stepOver)
{
    RoughingInputs in;
    in.sizeX = sizeX;
    in.sizeY = sizeY;
    in.cutDepth = 0.25f;
    in.settings.cutterDiameter = 0.25;
    in.settings.layerDepth = 0.125;
    in.settings.stock = 0;
    in.settings.stepOver = stepOver;
    return in;
}

const std::vector<std::string> kHeader = {"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15"};
const std::vector<std::string> kTrailer = {"G00 Z.99", "G00 X0 Y0", "M30", " %"};

std::vector<std::string> Program(std::vector<std::string> moves)
{
    std::vector<std::string> lines = kHeader;
    lines.insert(lines.end(), moves.begin(), moves.end());
    lines.insert(lines.end(), kTrailer.begin(), kTrailer.end());
    return lines;
}

// Smooth shapes and noise, 0.6 to 1.7 by 0.5 to 1.4 in at 0.1 in a pixel: a few round dimples
// of random depth on random gray, down to 255 - noise.
VectorPicture DimpledPicture(std::mt19937 &random, int noise)
{
    const int w = 6 + int(random() % 12);
    const int h = 5 + int(random() % 10);
    std::vector<int> levels(size_t(w) * size_t(h));
    for (int &v : levels) {
        v = 255 - int(random() % noise);
    }
    for (int d = 0; d < 3; ++d) {
        const int cx = int(random() % w);
        const int cy = int(random() % h);
        const int level = int(random() % 200);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 6) {
                    levels[size_t(y) * size_t(w) + size_t(x)] = level;
                }
            }
        }
    }
    return VectorPicture(
        w, h, [&](int x, int y) { return Gray(levels[size_t(y) * size_t(w) + size_t(x)]); });
}

// A photograph-like picture: soft waves, a dark disc, a bright bar and a few levels of grain.
VectorPicture PhotoPicture(int w, int h)
{
    uint32_t seed = 99;
    return VectorPicture(w, h, [&](int x, int y) {
        const double fx = double(x) / w;
        const double fy = double(y) / h;
        double v = 140 + 70 * std::sin(fx * 9.0) * std::cos(fy * 6.0) + 30 * fx - 40 * fy;
        if ((fx - 0.6) * (fx - 0.6) + (fy - 0.4) * (fy - 0.4) < 0.03) {
            v -= 90;
        }
        if (fy > 0.75 && fy < 0.8) {
            v = 250;
        }
        seed = seed * 1664525u + 1013904223u;
        return Gray(std::clamp(int(v) + int(seed >> 29) - 4, 0, 255));
    });
}

// The program's lines as a file: each line ended by CR LF, as Save CNC writes them.
std::string ProgramText(const EngineState &s)
{
    std::string text;
    for (int i = 0; i < s.NcLineCount; ++i) {
        text += std::string(s.NcProgram.Line(i)) + "\r\n";
    }
    return text;
}

} // namespace

// A white ridge one pixel (0.1 in) wide in a black field, under a 1/4 in cutter: every position
// within the radius of the ridge is done from the start, so each pass of each layer is two
// stretches with a lift over the ridge to the clearance above its top. The two passes (Y 0 and
// Y 0.1, the picture's one row between them) are joined at X 2; the second layer runs the path
// backwards from where the first ended.
TEST(Roughing, LiftsOverARidgeNarrowerThanTheCutter)
{
    const VectorPicture picture(20, 1, [](int x, int) { return x == 9 ? Gray(255) : Gray(0); });
    EngineState s;
    const RoughingOutcome outcome = MakeRoughing(s, ExactInputs(2, 0.1f, 1.0), picture);
    ASSERT_EQ(outcome.result, RoughingResult::Finished) << outcome.message;
    EXPECT_EQ(outcome.layers, 2);
    EXPECT_EQ(outcome.stretches, 6);
    EXPECT_EQ(outcome.lifts, 4);
    // The ridge spans X 0.9 to 1.0: the cutter stays 0.125 away (X 0.775 and 1.125 would touch
    // it), and the heights are known per step of 0.0001 along the pass, so it cuts up to the
    // last position whose steps on both sides are clear of it: X 0.7748, and from X 1.1252.
    EXPECT_EQ(Lines(s), Program({
                            "G01 X0.0 Y0.0 Z-0.125 F7.5",
                            "G01 X0.7748 Y0.0 Z-0.125 F15",
                            "G00 Z0.02",
                            "G00 X1.1252 Y0.0",
                            "G01 X1.1252 Y0.0 Z-0.125 F7.5",
                            "G01 X2.0 Y0.0 Z-0.125 F15",
                            "G01 X2.0 Y0.1 Z-0.125",
                            "G01 X1.1252 Y0.1 Z-0.125",
                            "G00 Z0.02",
                            "G00 X0.7748 Y0.1",
                            "G01 X0.7748 Y0.1 Z-0.125 F7.5",
                            "G01 X0.0 Y0.1 Z-0.125 F15",
                            "G01 X0.0 Y0.1 Z-0.25 F7.5",
                            "G01 X0.7748 Y0.1 Z-0.25 F15",
                            "G00 Z0.02",
                            "G00 X1.1252 Y0.1",
                            "G01 X1.1252 Y0.1 Z-0.25 F7.5",
                            "G01 X2.0 Y0.1 Z-0.25 F15",
                            "G01 X2.0 Y0.0 Z-0.25",
                            "G01 X1.1252 Y0.0 Z-0.25",
                            "G00 Z0.02",
                            "G00 X0.7748 Y0.0",
                            "G01 X0.7748 Y0.0 Z-0.25 F7.5",
                            "G01 X0.0 Y0.0 Z-0.25 F15",
                        }));
}

// The same ridge in millimetres with the work zero at the centre of the area, a dwell and a
// travel height: planned on the grid of 0.001 mm, so the cut stops two steps short of where the
// cutter touches the ridge (22.86 - 3.175 = 19.685 mm from the corner, X -5.715 from the
// centre), as in inches, and starts again two steps past 25.4 + 3.175 mm. It starts by going
// over the block to the corner, where the moves of the lower-left program start.
TEST(Roughing, WritesTheFormAsked)
{
    const VectorPicture picture(20, 1, [](int x, int) { return x == 9 ? Gray(255) : Gray(0); });
    ProgramConventions metric;
    metric.unit = LengthUnit::Millimetre;
    metric.zero = WorkZero::Centre;
    metric.dwellSeconds = 1.5;
    metric.travelHeight = 0.1;
    RoughingInputs in = ExactInputs(2, 0.1f, 1.0);
    in.feed = "381";
    EngineState s;
    const RoughingOutcome outcome = MakeRoughing(s, in, picture, metric);
    ASSERT_EQ(outcome.result, RoughingResult::Finished) << outcome.message;
    EXPECT_EQ(outcome.lifts, 4);
    const std::vector<std::string> lines = Lines(s);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 16),
              std::vector<std::string>(
                  {"G21 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F381", "G04 P1.5", "G00 Z 2.54",
                   "G00 X-25.4 Y-1.27", "G00 Z0.0", "G01 X-25.4 Y-1.27 Z-3.175 F190.5",
                   "G01 X-5.717 Y-1.27 Z-3.175 F381", "G00 Z0.508", "G00 X3.177 Y-1.27",
                   "G01 X3.177 Y-1.27 Z-3.175 F190.5", "G01 X25.4 Y-1.27 Z-3.175 F381",
                   "G01 X25.4 Y1.27 Z-3.175", "G01 X3.177 Y1.27 Z-3.175"}));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              std::vector<std::string>({"G00 Z2.54", "G00 X0 Y0", "M30", " %"}));
}

// A black square hole 0.4 in wide in a white 1 x 1 in block: the 1/4 in cutter fits in it only
// with its centre inside the hole shrunk by its radius (0.425 to 0.575), which of the passes
// 0.1 in apart only the one at Y 0.5 crosses. Each layer is one stretch of that pass; the way to
// it from the work zero crosses many passes, so the cutter goes straight over the block's top.
TEST(Roughing, CutsASingleDeepHoleInLayers)
{
    const VectorPicture picture(10, 10, [](int x, int y) {
        return x >= 3 && x <= 6 && y >= 3 && y <= 6 ? Gray(0) : Gray(255);
    });
    EngineState s;
    s.UseNCodes = 1;
    const RoughingOutcome outcome = MakeRoughing(s, ExactInputs(1, 1, 0.4), picture);
    ASSERT_EQ(outcome.result, RoughingResult::Finished) << outcome.message;
    EXPECT_EQ(outcome.deepest, -0.25);
    EXPECT_EQ(outcome.layers, 2);
    EXPECT_EQ(outcome.stretches, 2);
    EXPECT_EQ(outcome.lifts, 1);
    EXPECT_EQ(Lines(s), (std::vector<std::string>{
                            "N10 G20 G40 G80 G90",
                            "N20 G92 X0 Y0 Z0",
                            "N30 S1800",
                            "N40 M03 F15",
                            "N50 G00 Z0.02",
                            "N60 G00 X0.5748 Y0.5",
                            "N70 G01 X0.5748 Y0.5 Z-0.125 F7.5",
                            "N80 G01 X0.4252 Y0.5 Z-0.125 F15",
                            "N90 G01 X0.4252 Y0.5 Z-0.25 F7.5",
                            "N100 G01 X0.5748 Y0.5 Z-0.25 F15",
                            "N110 G00 Z.99",
                            "N120 G00 X0 Y0",
                            "N130 M30",
                            " %",
                        }));
}

// A stepped pyramid along X, standing on a black floor (2 x 0.1 in, pixels 0.1 in): black from
// X 0 to 0.4, a step at -0.15 to 0.8, the white top to 1.2, the step again to 1.6 and black to
// 2. With a 0.2 in cutter and layers of at most 0.1 the deepest (-0.25) takes three layers of
// 1/12 in. The first two cut everywhere the top does not stand (the step lies below the first
// layer); the third only where the floor is, lifting over the step, which the second layer cut
// to its height already.
TEST(Roughing, SkipsWhatAnEarlierLayerFinishedOnASteppedPyramid)
{
    const int levels[20] = {0,   0,   0,   0,   102, 102, 102, 102, 255, 255,
                            255, 255, 102, 102, 102, 102, 0,   0,   0,   0};
    const VectorPicture picture(20, 1, [&](int x, int) { return Gray(levels[x]); });
    const ReliefLevels relief = ReliefLevelsOfPicture(picture, 2, 0.1, 0.25);
    const ProtectedSurface surface(relief, 0, 0.1);
    RoughingGeometry g;
    g.columns = 20000;
    g.rows = 1000;
    g.radius = 0.1;
    g.stepOver = 0.1;
    g.layerDepth = 0.1;
    const RoughingPlan plan = PlanRoughing(surface, g);
    EXPECT_EQ(plan.passes, (std::vector<int64_t>{0, 1000}));
    EXPECT_EQ(plan.deepest, -0.25);
    ASSERT_EQ(plan.layers.size(), 3u);
    EXPECT_NEAR(plan.layers[0], -0.25 / 3, 1e-15);
    EXPECT_NEAR(plan.layers[1], -0.5 / 3, 1e-15);
    EXPECT_EQ(plan.layers[2], -0.25);
    // Each layer: the left part of the first pass, the right part of it joined through X 2 to
    // the right part of the second, the left part of the second.
    EXPECT_EQ(plan.stretches, 9);
    EXPECT_EQ(plan.lifts, 6);

    // Where each layer plunges in, in steps: X, Y and Z.
    std::vector<std::vector<int64_t>> plunges;
    for (size_t m = 0; m < plan.moves.size(); ++m) {
        const RoughMove &move = plan.moves[m];
        if (move.kind == RoughMoveKind::Plunge && m > 0 &&
            plan.moves[m - 1].kind == RoughMoveKind::Rapid) {
            plunges.push_back({move.x, move.y, move.z});
        }
    }
    // The step reaches 0.1 over the floor (to X 0.3 and from 1.7) and the top 0.1 over the step
    // (X 0.7 and 1.3); a position at exactly that distance touches, and the stretches end where
    // the steps of 0.0001 on both sides are clear: two steps short.
    EXPECT_EQ(plunges, (std::vector<std::vector<int64_t>>{
                           {13002, 0, -833},     // layer 1: over the top
                           {6998, 1000, -833},   //
                           {13002, 1000, -1500}, // layer 2, backwards, onto the step
                           {6998, 0, -1500},     //
                           {17002, 0, -2500},    // layer 3: over the step and the top
                           {2998, 1000, -2500},  //
                       }));
    // No move goes below the floor, and the step is cut at its own height in the second layer.
    int64_t lowestOnStep = 0;
    for (const RoughMove &move : plan.moves) {
        EXPECT_GE(move.z, -2500);
        if (move.x >= 4000 && move.x <= 6999) {
            lowestOnStep = std::min(lowestOnStep, move.z);
        }
    }
    EXPECT_EQ(lowestOnStep, -1500);
}

TEST(Roughing, FeedTexts)
{
    const struct {
        const char *jobFeed;
        const char *roughFeed;
        const char *plungeFeed;
        const char *feed;
        const char *plunge;
    } cases[] = {
        {"15", "", "", "15", "7.5"},      {"15", "40", "", "40", "20"},
        {"15", "25", "9", "25", "9"},     {"15.0", "", "", "15.0", "7.5"},
        {"fast", "", "", "fast", "fast"}, {"15", "1e1", "", "1e1", "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.roughFeed);
        RoughingInputs in;
        in.feed = c.jobFeed;
        in.settings.feed = c.roughFeed;
        in.settings.plungeFeed = c.plungeFeed;
        EXPECT_EQ(RoughingFeedText(in), c.feed);
        EXPECT_EQ(PlungeFeedText(in), c.plunge);
    }
}

TEST(Roughing, RefusesSettingsThatCannotMakeARoughing)
{
    const struct {
        void (*change)(RoughingInputs &);
        const char *message;
    } cases[] = {
        {[](RoughingInputs &in) { in.settings.cutterDiameter = 0; }, "diameter"},
        {[](RoughingInputs &in) { in.settings.layerDepth = -0.05; }, "layer depth"},
        {[](RoughingInputs &in) { in.settings.stepOver = 1.5; }, "step-over"},
        {[](RoughingInputs &in) { in.settings.stock = NAN; }, "stock"},
        {[](RoughingInputs &in) { in.settings.clearance = -1; }, "clearance"},
        {[](RoughingInputs &in) { in.sizeX = 0; }, "area"},
        {[](RoughingInputs &in) { in.sizeX = 900, in.sizeY = 900; }, "too long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        RoughingInputs in;
        c.change(in);
        EngineState s;
        AppendNcLine(s, "kept");
        const RoughingOutcome outcome = MakeRoughing(s, in, EmptyPicture());
        EXPECT_EQ(outcome.result, RoughingResult::Refused);
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
        EXPECT_EQ(s.NcLineCount, 1);
    }
}

// The limits as the messages state them, in the unit the user works in.
TEST(Roughing, StatesItsLimitsInTheUnit)
{
    const struct {
        void (*change)(RoughingInputs &);
        LengthUnit unit;
        const char *message;
    } cases[] = {
        {[](RoughingInputs &in) { in.settings.cutterDiameter = 0; }, LengthUnit::Inch,
         "The roughing cutter's diameter must be from 0.001 to 1000 in."},
        {[](RoughingInputs &in) { in.settings.cutterDiameter = 0; }, LengthUnit::Millimetre,
         "The roughing cutter's diameter must be from 0.0254 to 25400 mm."},
        {[](RoughingInputs &in) { in.sizeX = 0; }, LengthUnit::Millimetre,
         "The area to rough must be at least 0.0254 mm wide and at most 25400 mm."},
        {[](RoughingInputs &in) { in.settings.stock = -1; }, LengthUnit::Millimetre,
         "The stock to leave must be from 0 to 25400 mm."},
        {[](RoughingInputs &in) { in.settings.tolerance = 0; }, LengthUnit::Millimetre,
         "The roughing tolerance must be from 0.00254 to 25.4 mm."},
    };
    for (const auto &c : cases) {
        RoughingInputs in;
        c.change(in);
        EXPECT_EQ(RoughingSettingsRefusal(in, c.unit), c.message);
    }
}

// A white picture (or none) leaves nothing to rough: the program is its header and trailer.
TEST(Roughing, NothingToRoughOnWhite)
{
    EngineState s;
    const RoughingOutcome outcome = MakeRoughing(s, RoughingInputs(), EmptyPicture());
    EXPECT_EQ(outcome.layers, 0);
    EXPECT_EQ(Lines(s), Program({}));
}

// Random pictures, simulated: the block never lies below the relief raised by the stock, no
// feed move cuts deeper than a layer (with the tolerance and the written step), no rapid cuts,
// and the block is left at most the tolerance (and the simulation's 0.001) above what a flat
// cutter leaves when it follows the protected surface exactly along the same passes.
TEST(Roughing, RandomPicturesStayAboveTheReliefInLayers)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const VectorPicture picture = DimpledPicture(random, round % 2 == 0 ? 40 : 255);
        const int w = picture.Width();
        const int h = picture.Height();
        RoughingInputs in;
        in.sizeX = float(w * 0.1);
        in.sizeY = float(h * 0.1);
        in.cutDepth = 0.15f + float(random() % 100) / 1000;
        in.settings.layerDepth = 0.03 + double(random() % 40) / 1000;
        in.settings.stepOver = round % 3 == 0 ? 0.9 : 0.4;
        EngineState s;
        const RoughingOutcome outcome = MakeRoughing(s, in, picture);
        ASSERT_EQ(outcome.result, RoughingResult::Finished);
        const double r = in.settings.cutterDiameter / 2;
        const double t = in.settings.tolerance;
        const DepthGrid relief = ReliefOfPicture(picture, in.sizeX, in.sizeY, in.cutDepth);
        const RoughingProof proof =
            ProveRoughing(ReadStoredProgram(s), relief, in.settings.stock, r, 100);
        EXPECT_LE(proof.belowProtected, 1e-9);
        EXPECT_LE(proof.deepestFeedCut, in.settings.layerDepth + t + 0.0001);
        EXPECT_LE(proof.deepestRapidCut, 0.0);

        // The same passes following the protected surface exactly, at the written grid.
        const ReliefLevels levels = ReliefLevelsOfPicture(picture, in.sizeX, in.sizeY, in.cutDepth);
        const ProtectedSurface surface(levels, in.settings.stock, r);
        const auto at = [&](double x, double y) {
            return ProtectedHeightAt(relief, in.settings.stock, r, x, y);
        };
        const RoughingPlan plan = PlanRoughing(
            surface, {std::lround(in.sizeX / kRoughingStep), std::lround(in.sizeY / kRoughingStep),
                      r, in.settings.stepOver * 2 * r, in.settings.layerDepth, 0.02, t});
        // Positions every 0.001 in along each pass, each at the highest the surface reaches
        // within the written step of it.
        const double g = kRoughingStep;
        std::vector<std::vector<double>> along;
        for (int64_t pass : plan.passes) {
            const double py = double(pass) * g;
            along.emplace_back();
            for (int m = 0; m * 0.001 <= in.sizeX; ++m) {
                const double px = m * 0.001;
                along.back().push_back(std::max({at(px, py), at(px - g, py), at(px + g, py)}));
            }
        }
        const ReliefGrid &grid = proof.block.grid;
        double worst = 0;
        for (int j = 0; j < grid.rows; ++j) {
            for (int i = 0; i < grid.columns; ++i) {
                const double x = grid.CellX(i);
                const double y = grid.CellY(j);
                double reference = 0;
                for (size_t n = 0; n < plan.passes.size(); ++n) {
                    const double dy = double(plan.passes[n]) * g - y;
                    if (std::fabs(dy) > r) {
                        continue;
                    }
                    const double w = std::sqrt(r * r - dy * dy);
                    const int m0 = std::max(0, int(std::ceil((x - w) * 1000)));
                    const int m1 =
                        std::min(int(along[n].size()) - 1, int(std::floor((x + w) * 1000)));
                    for (int m = m0; m <= m1; ++m) {
                        if (std::hypot(m * 0.001 - x, dy) <= r) {
                            reference = std::min(reference, along[n][size_t(m)]);
                        }
                    }
                }
                worst = std::max(worst, proof.block.At(i, j) - reference);
            }
        }
        EXPECT_LE(worst, t + 0.001);
    }
}

// The roughing in millimetres, its work zero moved, read back and simulated from that zero:
// the same guarantees as in inches (never below the relief raised by the stock, no feed move
// deeper than a layer with the tolerance and the written step, no rapid that cuts), and the
// block it leaves is the inch roughing's within the tolerance.
TEST(Roughing, InMillimetresKeepsItsGuarantees)
{
    std::mt19937 random(77);
    const WorkZero zeros[] = {WorkZero::Centre, WorkZero::UpperLeft, WorkZero::LowerLeft};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const VectorPicture picture = DimpledPicture(random, round == 1 ? 255 : 40);
        RoughingInputs in;
        in.sizeX = float(picture.Width() * 0.1);
        in.sizeY = float(picture.Height() * 0.1);
        in.cutDepth = 0.15f + float(random() % 100) / 1000;
        in.settings.layerDepth = 0.03 + double(random() % 40) / 1000;
        ProgramConventions metric;
        metric.unit = LengthUnit::Millimetre;
        metric.zero = zeros[round];
        const double r = in.settings.cutterDiameter / 2;
        const double t = in.settings.tolerance;
        const DepthGrid relief = ReliefOfPicture(picture, in.sizeX, in.sizeY, in.cutDepth);
        RoughingProof proofs[2];
        for (int mm = 0; mm < 2; ++mm) {
            EngineState s;
            const RoughingOutcome outcome =
                MakeRoughing(s, in, picture, mm ? metric : ProgramConventions());
            ASSERT_EQ(outcome.result, RoughingResult::Finished);
            ProgramMoves moves = ReadStoredProgram(s);
            const ZeroOffset zero =
                ZeroOffsetOf(mm ? metric.zero : WorkZero::LowerLeft, in.sizeX, in.sizeY);
            PlaceWorkZero(moves, zero.x, zero.y);
            proofs[mm] = ProveRoughing(moves, relief, in.settings.stock, r, 100);
        }
        const RoughingProof &proof = proofs[1];
        EXPECT_LE(proof.belowProtected, 1e-9);
        EXPECT_LE(proof.deepestFeedCut, in.settings.layerDepth + t + 0.0001);
        EXPECT_LE(proof.deepestRapidCut, 0.0);
        double apart = 0;
        for (size_t k = 0; k < proof.block.z.size(); ++k) {
            apart = std::max(apart, std::fabs(double(proof.block.z[k]) - proofs[0].block.z[k]));
        }
        EXPECT_LE(apart, t + 0.001);
    }
}

// The programs of photograph-like pictures, in both units, with the default settings and others,
// stay byte for byte what they were when the roughing was first made: a faster way to the same
// plan changes none of them.
TEST(Roughing, KeepsItsProgramsOfPhotographs)
{
    const struct {
        int width;
        int height;
        float sizeX;
        float sizeY;
        double cutter;
        double stepOver;
        double layer;
        bool millimetres;
        int lines;
        const char *file;
    } cases[] = {
        {600, 450, 4, 3, 0.25, 0.4, 0.05, false, 6795, "roughing-photo-in.nc"},
        {600, 450, 4, 3, 0.25, 0.4, 0.05, true, 6853, "roughing-photo-mm.nc"},
        {1000, 700, 3.5f, 2.5f, 0.375, 0.3, 0.04, false, 4889, "roughing-photo-wide.nc"},
        {97, 211, 1.5f, 2.7f, 0.125, 0.9, 0.07, true, 3869, "roughing-photo-tall-mm.nc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.millimetres);
        const VectorPicture picture = PhotoPicture(c.width, c.height);
        RoughingInputs in;
        in.sizeX = c.sizeX;
        in.sizeY = c.sizeY;
        in.settings.cutterDiameter = c.cutter;
        in.settings.stepOver = c.stepOver;
        in.settings.layerDepth = c.layer;
        ProgramConventions conventions;
        if (c.millimetres) {
            conventions.unit = LengthUnit::Millimetre;
            conventions.zero = WorkZero::Centre;
        }
        EngineState s;
        const RoughingOutcome outcome = MakeRoughing(s, in, picture, conventions);
        ASSERT_EQ(outcome.result, RoughingResult::Finished);
        EXPECT_EQ(s.NcLineCount, c.lines);
        // CARVEMARK_WRITE_GOLDEN writes them anew, as scripts/golden does for the others.
        const std::string golden = CARVEMARK_SOURCE_DIR "/tests/golden/" + std::string(c.file);
        if (std::getenv("CARVEMARK_WRITE_GOLDEN")) {
            std::ofstream(golden, std::ios::binary) << ProgramText(s);
        }
        EXPECT_EQ(ProgramText(s), ReadFile(golden)) << "the program differs from " << golden;
    }
}
