#pragma once
// A program read back: the straight moves a controller makes, in the order it makes them.

#include <string>
#include <vector>

#include "toolpath/LargeBuffer.h"

// One straight move from the end of the previous move (or the start point) to (x, y, z).
struct Move {
    // Machine coordinates, inches: the machine starts at (0, 0, 0) and G92 never moves it.
    double x = 0;
    double y = 0;
    double z = 0;
    // Feed in force, inches per minute (0 when none was given yet); read for feed moves.
    double feed = 0;
    // 1-based line of the program text this move came from.
    int line = 0;
    bool rapid = false;
    // The controller empties its planner buffer before this move (the start of the program,
    // G92, a spindle or coolant change, a dwell): the move starts from rest.
    bool stopBefore = false;
    // Seconds the controller waits (G4) at rest before this move.
    float dwellBefore = 0;
};

// The moves of a whole program.
struct ProgramMoves {
    LargeVector<Move> moves;
    // The machine position where the program's work zero lies (what the first G92 made
    // X0 Y0 Z0; the start point when there is none). The block's top is at Z = workZero.z.
    double workZeroX = 0;
    double workZeroY = 0;
    double workZeroZ = 0;
    // The program ends with a full stop (M30/M02) after its last move.
    bool endsWithStop = false;
    // Seconds of dwell (G4) after the last move.
    double endDwellSeconds = 0;
};

// Tells the simulation where the program's X0 Y0 lies on the area it carves: at (x, y) inches
// from the area's lower-left corner (a program written with its zero at the centre, say).
inline void PlaceWorkZero(ProgramMoves &program, double x, double y)
{
    program.workZeroX -= x;
    program.workZeroY -= y;
}
