#include "app/BatchRelief.h"

#include <stdexcept>

#include "engine/EngineState.h"
#include "engine/NumberText.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"
#include "picture/ReliefFiles.h"
#include "toolpath/HeightField.h"
#include "toolpath/ProgramReader.h"
#include "toolpath/ReliefViews.h"

int ParseReliefCellsPerInch(const std::string &text)
{
    int value = 0;
    bool ok = !text.empty() && text.size() <= 6;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (!ok || value < 1 || value > 100000) {
        throw std::invalid_argument(
            "--relief-cells-per-inch takes a whole number from 1 to 100000, not \"" + text + "\".");
    }
    return value;
}

int ParseSimCutter(const std::string &text)
{
    if (text == "flat") {
        return 0;
    }
    if (text == "ball") {
        return 1;
    }
    throw std::invalid_argument("--sim-cutter takes flat or ball, not \"" + text + "\".");
}

BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const ProgramMoves &program,
                                 const BatchReliefJob &job, const PictureRaster *picture)
{
    Picture compared;
    if (!options.compare.empty()) {
        JpegBitmap jpegBitmap;
        try {
            LoadPictureFile(compared, jpegBitmap, options.compare, {});
        } catch (const PictureError &e) {
            throw std::runtime_error(e.what());
        }
        picture = &compared;
    }
    const double r = double(job.cutterDiameter) * 0.5;
    const int n = options.cellsPerInch > 0 ? options.cellsPerInch
                                           : DefaultCellsPerInch(picture ? picture->Width() : 0,
                                                                 job.sizeX, job.sizeY, r);
    const ReliefGrid grid = MakeReliefGrid(job.sizeX, job.sizeY, r, n);
    if (grid.Cells() > kMaxReliefCells) {
        throw std::runtime_error("The relief grid of " + std::to_string(grid.columns) + " x " +
                                 std::to_string(grid.rows) + " cells is larger than " +
                                 std::to_string(kMaxReliefCells) +
                                 " cells; choose fewer cells per inch.");
    }
    SimulationSettings settings;
    settings.cutterRadius = r;
    // The cutter follows the offset choice (ball for Ball Mill Offset, flat otherwise) unless
    // --sim-cutter names one.
    settings.cutter = CutterOfOffsetMode(job.offsetMode);
    if (options.cutter >= 0) {
        settings.cutter = options.cutter == 1 ? SimCutter::Ball : SimCutter::Flat;
    }
    HeightField field;
    SimulateRelief(program, grid, settings, field);
    std::vector<float> wanted;
    if (picture) {
        wanted = WantedReliefOfPicture(grid, *picture, job.sizeX, job.sizeY, job.cutDepth);
    }
    BatchReliefOutput output;
    const ReliefFigures figures = MeasureRelief(field, job.sizeX, job.sizeY, wanted);
    output.figures = std::string("relief cutter: ") +
                     (settings.cutter == SimCutter::Ball ? "ball" : "flat") + ", radius " +
                     ExactNumberText(r) + " in\n" + CoarseGridNote(grid, r) +
                     ReliefReport(figures, field);
    if (!options.relief.empty()) {
        output.files.emplace_back(options.relief, RgbPngBytes(ShadedRelief(field, 1.0)));
    }
    if (!options.difference.empty()) {
        output.files.emplace_back(
            options.difference,
            RgbPngBytes(DifferenceView(field, wanted, job.sizeX, job.sizeY, job.cutDepth)));
    }
    if (!options.heightmap.empty()) {
        output.files.emplace_back(options.heightmap, HeightmapPngBytes(field, job.cutDepth));
    }
    for (const auto &file : output.files) {
        if (file.second.empty()) {
            throw std::runtime_error("The relief picture for " + file.first +
                                     " could not be encoded as PNG.");
        }
    }
    return output;
}

BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const NcProgramStore &store,
                                 int lineCount, const BatchReliefJob &job,
                                 const PictureRaster *picture)
{
    const ProgramReadResult read =
        ReadProgramLines(lineCount, [&](int i) { return store.Line(i); });
    if (!read.error.empty()) {
        throw std::runtime_error("The program cannot be simulated: " + read.error);
    }
    return RunBatchRelief(options, read.program, job, picture);
}

BatchReliefJob ReliefJobOfTexts(const std::string &sizeX, const std::string &sizeY,
                                const std::string &depth, const std::string &cutter, int offsetMode)
{
    BatchReliefJob job;
    job.offsetMode = offsetMode;
    const struct {
        const std::string &text;
        float &value;
    } boxes[] = {{sizeX, job.sizeX},
                 {sizeY, job.sizeY},
                 {depth, job.cutDepth},
                 {cutter, job.cutterDiameter}};
    for (const auto &box : boxes) {
        const std::optional<long double> v = StrToFloat(box.text);
        if (!v) {
            throw std::runtime_error("\"" + box.text + "\" is not a number.");
        }
        box.value = static_cast<float>(*v);
    }
    return job;
}
