#include "relief/Relief.h"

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
    if (!SimulateRelief(program, grid, settings, relief.field, control)) {
        return std::nullopt;
    }
    if (request.picture) {
        relief.wanted =
            WantedReliefOfPicture(grid, *request.picture, job.sizeX, job.sizeY, job.cutDepth);
    }
    relief.figures = MeasureRelief(relief.field, job.sizeX, job.sizeY, relief.wanted);
    relief.shaded = ShadedRelief(relief.field, request.exaggeration);
    relief.difference =
        DifferenceView(relief.field, relief.wanted, job.sizeX, job.sizeY, job.cutDepth);
    return relief;
}
