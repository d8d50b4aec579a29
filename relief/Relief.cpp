#include "relief/Relief.h"

#include <new>

namespace {

bool StopAsked(const SimulationControl *control)
{
    return control && control->stop.load();
}

// Runs make; running out of memory becomes a ReliefError that says what could not be held and
// how large it is.
template <typename Make> auto Holding(const std::string &what, double bytes, Make make)
{
    try {
        return make();
    } catch (const std::bad_alloc &) {
        throw ReliefError("Not enough memory to hold " + what + " (about " +
                          std::to_string(static_cast<long long>(bytes / 1e6 + 1)) +
                          " MB); choose fewer cells per inch or close other programs.");
    }
}

} // namespace

std::string Relief::Report() const
{
    return std::string("relief cutter: ") + (cutter == SimCutter::Ball ? "ball" : "flat") +
           ", radius " + ExactNumberText(cutterRadius) + " in\n" + ReliefReport(figures, field);
}

std::optional<Relief> SimulateJobRelief(const ProgramMoves &program, const ReliefRequest &request,
                                        SimulationControl *control)
{
    const JobValues &job = request.job;
    Relief relief;
    relief.job = job;
    relief.cutter = request.cutter.value_or(CutterOfOffsetMode(job.offsetMode));
    relief.cutterRadius = job.CutterRadius();
    const int n = request.cellsPerInch > 0
                      ? request.cellsPerInch
                      : DefaultCellsPerInch(request.picture ? request.picture->Width() : 0,
                                            job.sizeX, job.sizeY, relief.cutterRadius);
    const ReliefGrid grid = MakeReliefGrid(job.sizeX, job.sizeY, relief.cutterRadius, n);
    if (grid.Cells() > kMaxReliefCells) {
        throw ReliefError("The relief grid of " + std::to_string(grid.columns) + " x " +
                          std::to_string(grid.rows) + " cells is larger than " +
                          std::to_string(kMaxReliefCells) + " cells; choose fewer cells per inch.");
    }
    SimulationSettings settings;
    settings.cutter = relief.cutter;
    settings.cutterRadius = relief.cutterRadius;
    settings.threads = request.threads;
    const double cells = double(grid.Cells());
    const std::string size = std::to_string(grid.columns) + " x " + std::to_string(grid.rows);
    const bool complete = Holding("the relief of " + size + " cells", cells * sizeof(float), [&] {
        return SimulateRelief(program, grid, settings, relief.field, control);
    });
    if (!complete || StopAsked(control)) {
        return std::nullopt;
    }
    if (request.picture) {
        relief.wanted = Holding("the relief the picture asks for, " + size + " cells",
                                cells * sizeof(float), [&] {
                                    return WantedReliefOfPicture(grid, *request.picture, job.sizeX,
                                                                 job.sizeY, job.cutDepth);
                                });
    }
    if (StopAsked(control)) {
        return std::nullopt;
    }
    relief.figures = MeasureRelief(relief.field, job.sizeX, job.sizeY, relief.wanted);
    Holding("the pictures of the relief, " + size + " pixels", cells * 6, [&] {
        relief.shaded = ShadedRelief(relief.field, request.exaggeration);
        if (!StopAsked(control)) {
            relief.difference =
                DifferenceView(relief.field, relief.wanted, job.sizeX, job.sizeY, job.cutDepth);
        }
        return 0;
    });
    if (StopAsked(control)) {
        return std::nullopt;
    }
    return relief;
}
