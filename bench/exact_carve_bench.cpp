// How close the exact job carves to the ideal: its program, simulated, against a cutter standing
// at the plain drop-cutter height all along the same path (tests/support/IdealCarve.h), on the
// pictures named (or the benchmarks' own photograph), at 4 x 3 in with a 1/8 in ball and a 1/8
// in end mill, tolerance 0.001 in, both sweeps, at the simulation's default density. Per picture
// and cutter: the program's lines, the most a cell lies above the ideal carve at the same cell
// and above the highest ideal carve within one cell (aim: the tolerance), and the most a cell
// lies below the picture (aim: 0.0003 in at most).
//
//   exact_carve_bench [PICTURE...]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "exact/ExactJob.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "picture/PictureLevels.h"
#include "relief/ReliefViews.h"
#include "tests/support/IdealCarve.h"
#include "toolpath/ProgramReader.h"

namespace {

constexpr double kTolerance = 0.001;

void Measure(const std::string &name, const PictureRaster &picture, const DepthLevels &levels,
             bool depthMap)
{
    for (const int offsetMode : {2, 1}) {
        const auto started = std::chrono::steady_clock::now();
        auto s = std::make_unique<EngineState>();
        s->OffsetMode = offsetMode;
        NullCanvas canvas;
        BenchHost host(picture, canvas);
        ExactJobInputs inputs;
        inputs.texts = PhotographInputs();
        inputs.tolerance = kTolerance;
        if (depthMap)
            inputs.depthMap = levels;
        if (MakeExactNc(*s, inputs, host).result != MakeNcResult::Finished) {
            std::printf("%s: the exact job did not finish\n", name.c_str());
            return;
        }
        const ProgramReadResult read =
            ReadProgramLines(s->NcLineCount, [&](int i) { return s->NcProgram.Line(i); });
        const double r = CutterRadiusOf(s->CutterDiameter);
        const CutterShape shape = CutterShapeOf(offsetMode);
        const ReliefGrid grid = MakeReliefGrid(
            s->SizeX, s->SizeY, r, DefaultCellsPerInch(levels.width, s->SizeX, s->SizeY, r));
        HeightField carved;
        SimulateRelief(read.program, grid, {shape, r, 0}, carved);

        const DepthGrid pixels(levels, s->SizeX, s->SizeY, s->CutDepth);
        IdealCarveInputs ideal;
        ideal.grid = &pixels;
        ideal.cutter = CutterOf(offsetMode, s->CutterDiameter);
        ideal.floorZ = -double(s->CutDepth);
        ideal.fast = true;
        const HeightField best = CarveIdeal(read.program, ideal, shape, r, grid);
        const CarveExcess excess = MeasureCarveExcess(carved, best);
        const std::vector<float> wanted = WantedReliefOfPixels(grid, pixels);
        double below = 0;
        for (size_t c = 0; c < wanted.size(); ++c)
            if (!std::isnan(wanted[c]))
                below = std::max(below, double(wanted[c]) - carved.z[c]);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%-16s %-8s %7d lines  %4d cells/in  above the ideal carve %.5f in, less "
                    "a cell %.5f in (%s)  below the picture %.5f in (%s)  %.0f s\n",
                    name.c_str(), shape == CutterShape::Ball ? "ball" : "end mill", s->NcLineCount,
                    grid.cellsPerInch, excess.largest, excess.largestBeyondACell,
                    excess.largestBeyondACell <= kTolerance + 1e-6 ? "met" : "NOT MET", below,
                    below <= 0.0003 ? "met" : "NOT MET", seconds);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        const BenchPicture picture(3000, 2250);
        const DepthLevels levels =
            MakeDepthLevels(picture.Width(), picture.Height(), 255,
                            [&](int x, int y) { return picture.Pixel(x, y) & 0xFF; });
        Measure("bench photograph", picture, levels, false);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        Picture picture;
        JpegBitmap jpegBitmap;
        try {
            LoadPictureFile(picture, jpegBitmap, argv[i], {});
        } catch (const std::exception &e) {
            std::printf("%s: %s\n", argv[i], e.what());
            continue;
        }
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        Measure(name, picture, DepthLevelsOf(picture), picture.IsDepthMap());
    }
    return 0;
}
