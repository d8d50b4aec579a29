#include "app/BatchRoughing.h"

#include <algorithm>
#include <stdexcept>

#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"
#include "picture/ReliefFiles.h"
#include "relief/CarveInOrder.h"
#include "toolpath/HeightField.h"
#include "toolpath/ReliefViews.h"
#include "toolpath/EstimateText.h"

double ParseRoughingNumber(const std::string &text)
{
    const std::optional<long double> value = StrToFloat(text);
    if (!value) {
        throw std::invalid_argument("\"" + text + "\" is not a number.");
    }
    return double(*value);
}

BatchRoughing MakeBatchRoughing(const BatchRoughingOptions &options, const MakeNcInputs &inputs,
                                bool nCodes, const PictureRaster &picture)
{
    RoughingInputs in;
    // The job's texts were checked as numbers when the options were read.
    in.sizeX = static_cast<float>(*StrToFloat(inputs.texts.at(JobBox::SizeX)));
    in.sizeY = static_cast<float>(*StrToFloat(inputs.texts.at(JobBox::SizeY)));
    in.cutDepth = static_cast<float>(*StrToFloat(inputs.texts.at(JobBox::CutDepth)));
    in.feed = inputs.texts.at(JobBox::Feed);
    in.speed = inputs.texts.at(JobBox::Speed);
    in.settings = options.settings;
    BatchRoughing roughing;
    roughing.state = std::make_unique<EngineState>();
    roughing.state->UseNCodes = nCodes ? 1 : 0;
    roughing.outcome = MakeRoughing(*roughing.state, in, picture);
    if (roughing.outcome.result == RoughingResult::Refused) {
        throw std::runtime_error(roughing.outcome.message);
    }
    return roughing;
}

std::string RoughingSummaryLine(const RoughingOutcome &outcome)
{
    if (outcome.layers == 0) {
        return "roughing: nothing to rough, " + std::to_string(outcome.lineCount) + " lines";
    }
    return "roughing: " + std::to_string(outcome.layers) + " layer" +
           (outcome.layers == 1 ? "" : "s") + " down to " + FormatGcodeNumber(outcome.deepest) +
           " in, " + std::to_string(outcome.stretches) + " stretches, " +
           std::to_string(outcome.lifts) + " lifts, " + std::to_string(outcome.lineCount) +
           " lines";
}

std::string RoughingEstimateLines(const std::optional<MachiningEstimate> &roughing,
                                  const std::string &roughingWhy,
                                  const std::optional<MachiningEstimate> &finishing)
{
    if (!roughing) {
        return "roughing: " + NoEstimateLine(roughingWhy) + "\n";
    }
    std::string lines = "roughing: " + EstimateLine(*roughing) + "\n";
    if (finishing) {
        MachiningEstimate both = *roughing;
        both.seconds += finishing->seconds;
        both.feedOnlySeconds += finishing->feedOnlySeconds;
        lines += "roughing and finishing: " + EstimateLine(both) + "\n";
    }
    return lines;
}

BatchReliefOutput RunBatchRoughingRelief(const BatchReliefOptions &reliefOptions,
                                         const BatchRoughingOptions &roughingOptions,
                                         const ProgramMoves &roughing, const ProgramMoves &program,
                                         const BatchReliefJob &job, const PictureRaster *picture)
{
    Picture compared;
    if (!reliefOptions.compare.empty()) {
        JpegBitmap jpegBitmap;
        try {
            LoadPictureFile(compared, jpegBitmap, reliefOptions.compare, {});
        } catch (const PictureError &e) {
            throw std::runtime_error(e.what());
        }
        picture = &compared;
    }
    const double r = double(job.cutterDiameter) * 0.5;
    const double roughR = roughingOptions.settings.cutterDiameter * 0.5;
    // One block for both: grown by the larger radius, at the density the finer cutter would get.
    const double reach = std::max(r, roughR);
    const int n = reliefOptions.cellsPerInch > 0
                      ? reliefOptions.cellsPerInch
                      : DefaultCellsPerInch(picture ? picture->Width() : 0, job.sizeX, job.sizeY,
                                            reach);
    const ReliefGrid grid = MakeReliefGrid(job.sizeX, job.sizeY, reach, n);
    if (grid.Cells() > kMaxReliefCells) {
        throw std::runtime_error("The relief grid of " + std::to_string(grid.columns) + " x " +
                                 std::to_string(grid.rows) + " cells is larger than " +
                                 std::to_string(kMaxReliefCells) +
                                 " cells; choose fewer cells per inch.");
    }
    SimCutter cutter = CutterOfOffsetMode(job.offsetMode);
    if (reliefOptions.cutter >= 0) {
        cutter = reliefOptions.cutter == 1 ? SimCutter::Ball : SimCutter::Flat;
    }
    HeightField field;
    field.grid = grid;
    field.z.assign(size_t(grid.Cells()), 0.0f);
    const std::vector<MoveCut> roughCuts = CarveInOrder(roughing, SimCutter::Flat, roughR, field);
    const HeightField afterRoughing = field;
    const std::vector<MoveCut> finishCuts = CarveInOrder(program, cutter, r, field);
    for (const MoveCut &cut : finishCuts) {
        if (cut.rapid && cut.removed > kRapidCutTolerance) {
            field.rapidCuts.push_back({cut.line, cut.removed});
        }
    }
    std::vector<float> wanted;
    if (picture) {
        wanted = WantedReliefOfPicture(grid, *picture, job.sizeX, job.sizeY, job.cutDepth);
    }
    BatchReliefOutput output;
    output.figures = std::string("relief cutter: ") +
                     (cutter == SimCutter::Ball ? "ball" : "flat") + ", radius " +
                     ExactNumberText(r) + " in\n" +
                     ReliefReport(MeasureRelief(field, job.sizeX, job.sizeY, wanted), field) +
                     "roughing cutter: flat, radius " + ExactNumberText(roughR) + " in\n";
    if (picture) {
        output.figures += RoughingReport(MeasureRoughing(afterRoughing, roughCuts, finishCuts,
                                                         wanted, job.sizeX, job.sizeY,
                                                         roughingOptions.settings.stock));
    }
    const auto add = [&](const std::string &path, std::string bytes) {
        if (path.empty()) {
            return;
        }
        if (bytes.empty()) {
            throw std::runtime_error("The relief picture for " + path +
                                     " could not be encoded as PNG.");
        }
        output.files.emplace_back(path, std::move(bytes));
    };
    add(reliefOptions.relief, RgbPngBytes(ShadedRelief(field, 1.0)));
    add(reliefOptions.difference,
        RgbPngBytes(DifferenceView(field, wanted, job.sizeX, job.sizeY, job.cutDepth)));
    if (!reliefOptions.heightmap.empty()) {
        add(reliefOptions.heightmap, HeightmapPngBytes(field, job.cutDepth));
    }
    add(roughingOptions.relief, RgbPngBytes(ShadedRelief(afterRoughing, 1.0)));
    return output;
}
