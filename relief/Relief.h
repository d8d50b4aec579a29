#pragma once
// The simulated relief of a job's program: the one entry point that the window and the batch
// tool call, from a program's moves and the job's values to the surface, figures and pictures.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dropcutter/DepthGrid.h"
#include "engine/JobValues.h"
#include "relief/CarveInOrder.h"
#include "relief/HeightField.h"
#include "relief/ReliefViews.h"
#include "toolpath/Moves.h"

// What to simulate besides the program: the job it was made by and the choices of the caller.
struct ReliefRequest {
    // The values the program was made with: area, depth, cutter, offset choice.
    JobValues job;
    // The levels of the picture whose relief the surface is held to (each pixel a closed
    // rectangle of the area, at full precision); nullptr: the surface alone. It also sets the
    // default density.
    const DepthLevels *picture = nullptr;
    // Cells per inch; 0: the default density (DefaultCellsPerInch).
    int cellsPerInch = 0;
    // The cutter's shape; none: the one the job's offset choice carves with.
    std::optional<CutterShape> cutter;
    // How much steeper the shaded view draws the slopes.
    double exaggeration = 1;
    // Worker threads; 0 means one per core.
    int threads = 0;
    // A roughing program carved before the program on the same block with a flat cutter of
    // roughingRadius (inches), leaving stock over the relief; nullptr: none. The grid is then
    // grown by the larger of the two radii.
    const ProgramMoves *roughing = nullptr;
    double roughingRadius = 0.125;
    double stock = 0.01;
};

// A request that cannot be simulated, with the message for the user.
class ReliefError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Relief {
    // The values of the job it was simulated for.
    JobValues job;
    CutterShape cutter = CutterShape::Flat;
    double cutterRadius = 0; // inches
    HeightField field;
    // The relief the picture asks for (WantedReliefOfPixels); empty without a picture.
    std::vector<float> wanted;
    ReliefFigures figures;
    RgbImage shaded;
    RgbImage difference;
    // With a roughing: the block after it alone, shaded, and the figures of both programs.
    std::optional<HeightField> afterRoughing;
    double roughingRadius = 0; // inches
    RgbImage roughingShaded;
    RoughingFigures roughingFigures;

    // The cutter, then the figures as "key: value" lines (ReliefReport), the lengths in unit.
    std::string Report(LengthUnit unit = LengthUnit::Inch) const;
};

// The grid SimulateJobRelief lays over the area for request; withRoughing: a roughing comes
// first (its moves are not needed, only request.roughingRadius), and the grid grows by the
// larger radius.
ReliefGrid ReliefGridOf(const ReliefRequest &request, bool withRoughing);

// Empty when the grid of request can be simulated, otherwise why not (the message of the
// ReliefError SimulateJobRelief would throw): checked before a job, so a job that runs for
// minutes is not then refused its relief.
std::string ReliefGridRefusal(const ReliefRequest &request, bool withRoughing);

// Simulates program as the job of request made it and measures and draws the surface. Returns
// none when control->stop was set. Throws ReliefError for a grid of more than kMaxReliefCells.
std::optional<Relief> SimulateJobRelief(const ProgramMoves &program, const ReliefRequest &request,
                                        SimulationControl *control = nullptr);
