#pragma once
// The roughing's moves: layers from the top down, zig-zag passes along X in each, cutting only
// where material remains, lifting over what is done.

#include <cstdint>
#include <string>
#include <vector>

#include "roughing/ProtectedSurface.h"
#include "words/Units.h"

// The program's coordinates are written with four decimals: every position of the roughing is a
// whole number of these steps, so the written text is the planned position exactly. A program
// in millimetres writes three decimals, and is planned in steps of 0.001 mm.
constexpr double kRoughingStep = 0.0001;
constexpr double kRoughingStepMm = 0.001 / kMmPerInch;

// The roughing's geometry, inches.
struct RoughingGeometry {
    long columns = 0;      // SizeX in steps
    long rows = 0;         // SizeY in steps
    double radius = 0.125; // of the flat roughing cutter
    double stepOver = 0.1; // distance between passes
    double layerDepth = 0.05;
    double clearance = 0.02; // over what is left, for the moves between stretches
    double tolerance = 0.001;
    double step = kRoughingStep; // of the positions: the last decimal the program writes
};

enum class RoughMoveKind {
    Rapid,  // G00
    Feed,   // G01 at the roughing feed
    Plunge, // G01 at the plunge feed: entering material from above
};

// One straight move to (x, y, z), in steps of the geometry's step (Z = 0 is the top of the
// block), from the area's lower-left corner.
struct RoughMove {
    RoughMoveKind kind;
    int64_t x;
    int64_t y;
    int64_t z;
};

struct RoughingPlan {
    // The lowest height of the protected surface along the passes, inches (0 or above: nothing
    // to rough, no layers).
    double deepest = 0;
    // The height each layer cuts to where the protected surface lies lower, top layer first.
    std::vector<double> layers;
    // Y of each pass, in steps.
    std::vector<int64_t> passes;
    // The moves after the program's header, starting at the work zero (0, 0, 0).
    std::vector<RoughMove> moves;
    // Stretches cut, and lifts over what is done between them.
    int stretches = 0;
    int lifts = 0;
};

// Most steps the passes of one layer may have together (40 in of passes make 400,000 steps of
// 0.0001 in; 4 x 3 in with the defaults about 1.3 million, 2.54 times as many in millimetres):
// beyond it the heights of the passes would take more memory than a desktop spares.
constexpr int64_t kMaxRoughingPieces = 16'000'000;

// Why geometry cannot make a roughing (naming the problem); empty when it can.
std::string RoughingRefusal(const RoughingGeometry &geometry);

// Plans the roughing of surface over the area of geometry. The moves never take the cutter below
// surface, cut at most layerDepth + tolerance + one step below the material they meet, and move
// sideways only where no material is left within clearance below the cutter.
RoughingPlan PlanRoughing(const ProtectedSurface &surface, const RoughingGeometry &geometry);
