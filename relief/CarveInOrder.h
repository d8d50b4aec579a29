#pragma once
// Programs carved one after another on one block, move by move in program order, each move's cut
// into the material it met measured: how a roughing and the finishing after it are proven.

#include <string>
#include <vector>

#include "relief/HeightField.h"
#include "relief/ReliefViews.h"
#include "toolpath/Moves.h"

// What one move of a program did.
struct MoveCut {
    int line = 0; // 1-based line of the program
    bool rapid = false;
    double length = 0;  // of the tip's path, inches
    double removed = 0; // the most it lowered one cell, inches (0: it removed nothing)
};

// A move that lowers no cell by this much removes nothing.
constexpr double kRemovesNothing = 0.0001;

// Carves program into field, whose cells hold the block as the programs before it left it, with
// the cutter of shape and radius r (inches), every move from the end of the one before (the
// first from the machine's start point), X Y Z relative to the program's work zero. Bands of
// rows go to threads (0: one per core); within a band the moves come in program order, so each
// move meets the material the moves before it left. Returns what each finite move did.
std::vector<MoveCut> CarveInOrder(const ProgramMoves &program, CutterShape shape, double r,
                                  HeightField &field, int threads = 0);

// The plain version of CarveInOrder: every cell within reach of every move through the
// swept-volume formulas. Slow; held beside the fast one to check it, which leaves the same
// cells and measures the same cuts to the last bit.
std::vector<MoveCut> CarveInOrderReference(const ProgramMoves &program, CutterShape shape, double r,
                                           HeightField &field, int threads = 0);

// What a roughing did to the block, and the finishing after it, measured against the relief the
// picture asks for (wanted, from WantedRelief: NaN outside the area).
struct RoughingFigures {
    double stock = 0; // to leave, inches
    // Stock left above the finished relief by the roughing over the area's cells: smallest,
    // largest, and the area where it exceeds twice the stock to leave (sq in).
    double stockSmallest = 0;
    double stockLargest = 0;
    double stockOverTwiceArea = 0;
    // The most a cell lies below the protected surface (the relief raised by the stock, or the
    // block's top where that lies higher); 0 or less when none does.
    double belowProtected = 0;
    // The deepest cut of one move into the material it met, and its line.
    double deepestCut = 0;
    int deepestCutLine = 0;
    // Rapids that removed material, with their lines.
    std::vector<RapidCut> rapidCuts;
    // Feed length in all, and of the feed moves that removed nothing (inches).
    double feedLength = 0;
    double idleFeedLength = 0;
    // The finishing on top of it: its deepest cut of one move into the material it met.
    double finishingDeepestCut = 0;
    int finishingDeepestCutLine = 0;
};

// The figures of a roughing (roughCuts, leaving afterRoughing) and the finishing after it
// (finishCuts).
RoughingFigures MeasureRoughing(const HeightField &afterRoughing,
                                const std::vector<MoveCut> &roughCuts,
                                const std::vector<MoveCut> &finishCuts,
                                const std::vector<float> &wanted, double sizeX, double sizeY,
                                double stock);

// The figures as "key: value" lines, roughing first; the lengths and areas in unit.
std::string RoughingReport(const RoughingFigures &figures, LengthUnit unit = LengthUnit::Inch);
