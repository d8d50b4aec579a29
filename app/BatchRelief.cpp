#include "app/BatchRelief.h"

#include <ostream>
#include <stdexcept>

#include "engine/EngineState.h"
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

std::string RunBatchRelief(const BatchReliefOptions &options, const ProgramMoves &program,
                           const BatchReliefJob &job, const PictureRaster *picture,
                           std::ostream &err)
{
    Picture compared;
    if (!options.compare.empty()) {
        JpegBitmap jpegBitmap;
        try {
            LoadPictureFile(compared, jpegBitmap, options.compare, {});
        } catch (const PictureError &e) {
            return e.what();
        }
        picture = &compared;
    }
    const double r = double(job.cutterDiameter) * 0.5;
    const int n = options.cellsPerInch > 0 ? options.cellsPerInch
                                           : DefaultCellsPerInch(picture ? picture->Width() : 0,
                                                                 job.sizeX, job.sizeY, r);
    const ReliefGrid grid = MakeReliefGrid(job.sizeX, job.sizeY, r, n);
    if (grid.Cells() > kMaxReliefCells) {
        return "The relief grid of " + std::to_string(grid.columns) + " x " +
               std::to_string(grid.rows) + " cells is larger than " +
               std::to_string(kMaxReliefCells) + " cells; choose fewer cells per inch.";
    }
    SimulationSettings settings;
    settings.cutterRadius = r;
    // The cutter follows the offset choice (ball for Ball Mill Offset, flat otherwise) unless
    // --sim-cutter names one.
    settings.cutter = job.offsetMode == 2 ? SimCutter::Ball : SimCutter::Flat;
    if (options.cutter >= 0) {
        settings.cutter = options.cutter == 1 ? SimCutter::Ball : SimCutter::Flat;
    }
    HeightField field;
    SimulateRelief(program, grid, settings, field);
    std::vector<float> wanted;
    if (picture) {
        wanted = WantedReliefOfPicture(grid, *picture, job.sizeX, job.sizeY, job.cutDepth);
    }
    const ReliefFigures figures = MeasureRelief(field, job.sizeX, job.sizeY, wanted);
    err << "relief cutter: " << (settings.cutter == SimCutter::Ball ? "ball" : "flat")
        << ", radius " << ExactNumberText(r) << " in\n"
        << ReliefReport(figures, field);

    struct File {
        const std::string &path;
        std::string (*bytes)(const HeightField &, const std::vector<float> &,
                             const BatchReliefJob &);
    };
    const File files[] = {
        {options.relief, [](const HeightField &f, const std::vector<float> &,
                            const BatchReliefJob &) { return RgbPngBytes(ShadedRelief(f, 1.0)); }},
        {options.difference,
         [](const HeightField &f, const std::vector<float> &w, const BatchReliefJob &j) {
             return RgbPngBytes(DifferenceView(f, w, j.sizeX, j.sizeY, j.cutDepth));
         }},
        {options.heightmap,
         [](const HeightField &f, const std::vector<float> &, const BatchReliefJob &j) {
             return HeightmapPngBytes(f, j.cutDepth);
         }},
    };
    for (const File &file : files) {
        if (file.path.empty()) {
            continue;
        }
        const std::string failure = SaveReliefFile(file.bytes(field, wanted, job), file.path).error;
        if (!failure.empty()) {
            return failure;
        }
    }
    return {};
}

std::string RunBatchRelief(const BatchReliefOptions &options, const NcProgramStore &store,
                           int lineCount, const BatchReliefJob &job, const PictureRaster *picture,
                           std::ostream &err)
{
    ProgramReader reader;
    reader.ReserveMoves(size_t(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        if (!reader.ReadLine(store.Line(i))) {
            break;
        }
    }
    const ProgramReadResult read = reader.Finish();
    if (!read.error.empty()) {
        return "The program cannot be simulated: " + read.error;
    }
    return RunBatchRelief(options, read.program, job, picture, err);
}
