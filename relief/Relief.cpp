/*
 * Turns a program and a request into a finished Relief. SimulateJobRelief picks the cutter, lays
 * the grid and refuses it if too large, then carves, measures and draws in that order, since the
 * later stages read the field and the wanted heights the earlier ones fill. A caller can ask for
 * the grid and the refusal beforehand through the same functions, so the answers agree. When a
 * control is given, its counters span the stages, and a stop seen between them drops the partial
 * result.
 */
#include "relief/Relief.h"

#include <algorithm>
#include <new>

#include "text/ShortestNumber.h"

namespace {

// Runs make; running out of memory becomes a ReliefError that says what could not be held and
// how large it is.
template <typename Make> auto Holding(const std::string &what, double bytes, Make make)
{
    // Other exceptions that make throws pass through unchanged. The size is cut to a whole number
    // after adding 1, so it never reads 0 MB: 4,000,000 cells of 4 bytes give 17.
    try {
        return make();
    } catch (const std::bad_alloc &) {
        throw ReliefError("Not enough memory to hold " + what + " (about " +
                          std::to_string(static_cast<long long>(bytes / 1e6 + 1)) +
                          " MB); choose fewer cells per inch or close other programs.");
    }
}

} // namespace

namespace {

// A cutter's radius (inches) as the figures state it: exactly in inches; in millimetres to five
// decimals, without the zeros after the last digit ("0.79375 mm", "3.175 mm").
std::string RadiusText(double radius, LengthUnit unit)
{
    if (unit != LengthUnit::Millimetre) {
        return ShortestNumberText(radius, NumberWidth::SingleWhereExact) + " in";
    }
    std::string text = FigureNumber(radius, 6, unit);
    // In millimetres the text has five decimals, so there is a point to stop at: 0.125 in goes
    // from "3.17500" to "3.175", while a whole number keeps one zero, as in "3.0".
    while (text.back() == '0' && text[text.size() - 2] != '.') {
        text.pop_back();
    }
    return text + " mm";
}

} // namespace

std::string Relief::Report(LengthUnit unit) const
{
    std::string text =
        std::string("relief cutter: ") + (cutter == CutterShape::Ball ? "ball" : "flat") +
        ", radius " + RadiusText(cutterRadius, unit) + "\n" +
        CoarseGridNote(field.grid, cutterRadius) + ReliefReport(figures, field, unit);
    if (afterRoughing) {
        text += "roughing cutter: flat, radius " + RadiusText(roughingRadius, unit) + "\n";
        // The roughing radius is stated whenever a roughing was carved, its figures only when
        // there were wanted heights.
        if (!wanted.empty()) {
            text += RoughingReport(roughingFigures, unit);
        }
    }
    return text;
}

ReliefGrid ReliefGridOf(const ReliefRequest &request, bool withRoughing)
{
    const JobValues &job = request.job;
    // With a roughing first, one block for both: grown by the larger radius.
    const double reach =
        withRoughing ? std::max(job.CutterRadius(), request.roughingRadius) : job.CutterRadius();
    // Zero or less falls back to the default density, worked out from the same reach as the
    // margin: radii of 0.0625 and 0.125 are treated as 0.125.
    const int n = request.cellsPerInch > 0
                      ? request.cellsPerInch
                      : DefaultCellsPerInch(request.picture ? request.picture->width : 0, job.sizeX,
                                            job.sizeY, reach);
    return MakeReliefGrid(job.sizeX, job.sizeY, reach, n);
}

std::string ReliefGridRefusal(const ReliefRequest &request, bool withRoughing)
{
    const ReliefGrid grid = ReliefGridOf(request, withRoughing);
    // The limit itself passes: 4000 x 4000 cells is exactly 16,000,000 and is accepted, 4001 x
    // 4000 is not.
    if (grid.Cells() <= kMaxReliefCells) {
        return {};
    }
    return "The relief grid of " + std::to_string(grid.columns) + " x " +
           std::to_string(grid.rows) + " cells is larger than " + std::to_string(kMaxReliefCells) +
           " cells; choose fewer cells per inch.";
}

std::optional<Relief> SimulateJobRelief(const ProgramMoves &program, const ReliefRequest &request,
                                        SimulationControl *control)
{
    const JobValues &job = request.job;
    Relief relief;
    relief.job = job;
    relief.cutter = request.cutter.value_or(CutterShapeOf(job.offsetMode));
    relief.cutterRadius = job.CutterRadius();
    const ReliefGrid grid = ReliefGridOf(request, request.roughing != nullptr);
    // Refused before the field is allocated or any work is counted.
    if (const std::string why = ReliefGridRefusal(request, request.roughing != nullptr);
        !why.empty()) {
        throw ReliefError(why);
    }
    SimulationSettings settings;
    settings.cutter = relief.cutter;
    settings.cutterRadius = relief.cutterRadius;
    settings.threads = request.threads;
    const double cells = double(grid.Cells());
    const std::string size = std::to_string(grid.columns) + " x " + std::to_string(grid.rows);

    // Progress, in the carving's units (3 a move): the steps after it take, a cell, about a
    // quarter of one each, and the relief the picture asks for about one. Their work is counted
    // in before the carving adds its own and starts.
    const int64_t quarter = grid.Cells() / 4;
    const int64_t wantedWork = request.picture ? grid.Cells() : 0;
    // SimulateRelief adds its own work to control, but CarveInOrder is not handed control, so with
    // a roughing the moves of both programs are entered here.
    const int64_t roughingWork =
        request.roughing ? 3 * int64_t(request.roughing->moves.size() + program.moves.size()) : 0;
    const auto counted = [control](int64_t work) {
        if (control) {
            control->done.fetch_add(work);
        }
    };
    if (control) {
        // Three quarters stand for the figures, the shaded view and the difference view; the
        // fourth is for the roughing's figures and shading. A 400 x 300 grid with a picture and no
        // roughing enters 120,000 + 3 * 30,000 = 210,000.
        control->total.fetch_add(roughingWork + wantedWork + quarter * (request.roughing ? 4 : 3));
    }

    std::vector<MoveCut> roughCuts;
    std::vector<MoveCut> finishCuts;
    const bool complete = Holding("the relief of " + size + " cells", cells * sizeof(float), [&] {
        if (!request.roughing) {
            return SimulateRelief(program, grid, settings, relief.field, control);
        }
        // The roughing and then the program, move by move, each meeting what the moves before
        // it left.
        relief.field.grid = grid;
        relief.field.z.assign(size_t(grid.Cells()), 0.0f);
        roughCuts = CarveInOrder(*request.roughing, CutterShape::Flat, request.roughingRadius,
                                 relief.field, request.threads);
        counted(3 * int64_t(request.roughing->moves.size()));
        // The copy has to be taken between the two carvings, because the program goes on cutting
        // the same field.
        relief.afterRoughing = relief.field;
        finishCuts = CarveInOrder(program, relief.cutter, relief.cutterRadius, relief.field,
                                  request.threads);
        counted(3 * int64_t(program.moves.size()));
        // Only the program's own rapids are listed; the cuts of the roughing stay in roughCuts for
        // MeasureRoughing.
        for (const MoveCut &cut : finishCuts) {
            if (cut.rapid && cut.removed > kRapidCutTolerance) {
                relief.field.rapidCuts.push_back({cut.line, cut.removed});
            }
        }
        return true;
    });
    // The roughing branch returns true even after a stop, so the flag is asked as well.
    if (!complete || StopAsked(control)) {
        return std::nullopt;
    }
    if (request.picture) {
        relief.wanted = Holding(
            "the relief the picture asks for, " + size + " cells", cells * sizeof(float), [&] {
                // Gives one float a cell in the field's own order, which lets MeasureRelief and
                // DifferenceView pair the two by index.
                return WantedReliefOfPixels(
                    grid, DepthGrid(*request.picture, job.sizeX, job.sizeY, job.cutDepth));
            });
        counted(wantedWork);
    }
    if (StopAsked(control)) {
        return std::nullopt;
    }
    relief.figures = MeasureRelief(relief.field, job.sizeX, job.sizeY, relief.wanted);
    counted(quarter);
    if (relief.afterRoughing) {
        relief.roughingRadius = request.roughingRadius;
        relief.roughingFigures =
            MeasureRoughing(*relief.afterRoughing, roughCuts, finishCuts, relief.wanted, job.sizeX,
                            job.sizeY, request.stock);
        relief.roughingShaded = ShadedRelief(*relief.afterRoughing, request.exaggeration);
        counted(quarter);
    }
    // Six bytes a cell: two pictures of three colour bytes each.
    Holding("the pictures of the relief, " + size + " pixels", cells * 6, [&] {
        relief.shaded = ShadedRelief(relief.field, request.exaggeration);
        counted(quarter);
        // A stop here leaves difference empty; the check after this block then drops the whole
        // result.
        if (!StopAsked(control)) {
            relief.difference =
                DifferenceView(relief.field, relief.wanted, job.sizeX, job.sizeY, job.cutDepth);
            counted(quarter);
        }
        return 0;
    });
    if (StopAsked(control)) {
        return std::nullopt;
    }
    return relief;
}
