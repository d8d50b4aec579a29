#pragma once
// The Make NC job: header, the horizontal and vertical raster sweeps, trailer.

#include <string>

#include "engine/EngineState.h"
#include "engine/MillCanvas.h"
#include "engine/PictureRaster.h"

// The boxes whose texts a job reads.
enum class JobBox { SizeX, SizeY, CutDepth, CutterDiameter, Feed, Speed };
enum class Sweep { Horizontal, Vertical };

// Where a job stands when it lets events run.
struct JobTurn {
    Sweep sweep;
    int pass;      // passes of this sweep finished so far
    int lineCount; // NcLineCount at this turn
};

// How the job talks to the world: the window and the batch tool each supply one.
class JobHost {
public:
    virtual ~JobHost() = default;
    // The current text of a box (Edit5, Edit6, Edit3, Edit4, Edit9, Edit10).
    virtual std::string BoxText(JobBox box) = 0;
    // Whether the sweep's check box is checked; read when the sweep is reached.
    virtual bool SweepWanted(Sweep sweep) = 0;
    // The picture and the preview canvas; fetched again after every turn, since a command run
    // at a turn may have replaced them.
    virtual const PictureRaster &Picture() = 0;
    virtual MillCanvas &Canvas() = 0;
    // Lets pending events run, once at every turn of a sweep. Returning false ends the job at
    // once (the window is closing).
    virtual bool ProcessMessages(const JobTurn &turn) = 0;
    virtual void Beep() = 0;
    // Edit7.
    virtual void ShowLineCount(int count) = 0;
    // ScrollBar1Change: refreshes the one-page listing.
    virtual void RefreshListing() = 0;
    // ScrollBar1's visibility.
    virtual void ShowListingScrollBar(bool visible) = 0;
};

enum class MakeNcResult {
    Finished,   // the whole program was made
    BadText,    // a job value did not convert: the program is the four header lines, no message
    Refused,    // the values cannot make a program that ends; nothing was changed
    CutShort,   // the program reached the store's capacity and ends early with its trailer
    Abandoned,  // the host ended the job at a turn; the program has no trailer
};

struct MakeNcOutcome {
    MakeNcResult result = MakeNcResult::Finished;
    std::string message; // for Refused and CutShort, and for a sweep that was skipped
};

// Runs one Make NC job on s, reading the boxes and the picture through host and drawing on its
// canvas. Returns what happened; the caller decides what the user sees.
MakeNcOutcome MakeNc(EngineState &s, JobHost &host);

// The four job values as the job stores them (32-bit floats, inches).
struct JobValues {
    float sizeX;
    float sizeY;
    float cutDepth;
    float cutterDiameter;
};

// Most tool positions one sweep may visit; more would keep the window busy for hours.
constexpr double kMaxSweepPositions = 1e9;

// Largest size, depth or cutter a job takes, inches. Beyond it a 32-bit coordinate no longer
// holds the program's fourth decimal, and a cutter this large sends the last pass hundreds of
// inches past the area.
constexpr double kLargestJobValue = 1000;

// Why these values cannot make a sweep that ends in reasonable time, or a program a machine can
// use, naming the box and the problem; empty when they can. Checks only the sweeps asked for.
std::string RefusalReason(const JobValues &v, int alongDivisor, int acrossDivisor,
                          bool horizontal, bool vertical);
