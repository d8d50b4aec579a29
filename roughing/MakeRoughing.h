#pragma once
// The roughing program: a flat end mill removes the bulk in layers before the finishing pass,
// leaving a skin of stock over the relief the picture asks for.

#include <functional>
#include <string>

#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "engine/PictureRaster.h"
#include "engine/ProgramForm.h"
#include "roughing/RoughingPlan.h"

// The roughing's own settings, inches unless said otherwise.
struct RoughingSettings {
    double cutterDiameter = 0.25; // a flat, centre-cutting end mill
    double layerDepth = 0.05;
    double stock = 0.01;   // left over the relief for the finishing cutter
    double stepOver = 0.4; // a fraction of the roughing cutter's diameter
    double clearance = 0.02;
    double tolerance = 0.001;
    std::string feed;       // inches per minute as typed; empty: the finishing feed's text
    std::string plungeFeed; // empty: half the roughing feed

    bool operator==(const RoughingSettings &) const = default;
};

// What a roughing job reads: the job's area and depth as Make NC stores them (inches), its feed
// and speed texts (written as typed, in the unit of the program), and the roughing settings.
struct RoughingInputs {
    float sizeX = 4;
    float sizeY = 2.5f;
    float cutDepth = 0.2f;
    std::string feed = "15";
    std::string speed = "1800";
    RoughingSettings settings;
};

// The feed texts the program uses: the roughing feed, and the plunge feed (half the roughing
// feed, or the roughing feed's text itself when it is not a number).
std::string RoughingFeedText(const RoughingInputs &inputs);
std::string PlungeFeedText(const RoughingInputs &inputs);

// Why these settings cannot make a roughing of any job, naming the setting and its limits in
// unit; empty when they can.
std::string RoughingSettingsRefusal(const RoughingSettings &settings,
                                    LengthUnit unit = LengthUnit::Inch);
// Why the job's area and depth cannot be roughed, its limits in unit; empty when they can.
std::string RoughingAreaRefusal(const RoughingInputs &inputs, LengthUnit unit = LengthUnit::Inch);
// The area and depth first, then the settings.
std::string RoughingSettingsRefusal(const RoughingInputs &inputs,
                                    LengthUnit unit = LengthUnit::Inch);

enum class RoughingResult {
    Finished,
    Refused,   // nothing was changed; message says why
    CutShort,  // the program reached the store's capacity and ends early with its trailer
    Stopped,   // stopped where a pass ends; the program ends there with its trailer
    Abandoned, // ended where a pass ends, without the trailer (the window is closing)
};

// What the roughing asks where each pass ends (a pass: the moves at one Y): the host's answer,
// as at a turn of Make NC. The turn's sweep is the horizontal one, its pass the passes finished
// before this one, its progress the passes finished of those planned.
using RoughingTurn = std::function<TurnAnswer(const JobTurn &)>;

struct RoughingOutcome {
    RoughingResult result = RoughingResult::Finished;
    std::string message;
    int lineCount = 0;
    // The plan's figures: deepest protected height (inches, whatever the unit), layers, stretches,
    // lifts.
    double deepest = 0;
    int layers = 0;
    int stretches = 0;
    int lifts = 0;
};

// Makes the roughing program of picture into s's store (its header with the work zero, feed and
// speed, the moves, the trailer), numbered as UseNCodes of s says, in the form of conventions
// (the finishing program's own): planned on the grid of the numbers it writes (0.0001 in or
// 0.001 mm), so that what it writes is what was planned. With the work zero elsewhere than the
// lower-left corner (the nearest grid point to it), the cutter first rises to the travel height
// and goes to that corner, where the moves start. turn is asked where each pass ends.
RoughingOutcome MakeRoughing(EngineState &s, const RoughingInputs &inputs,
                             const PictureRaster &picture,
                             const ProgramConventions &conventions = ProgramConventions(),
                             const RoughingTurn &turn = RoughingTurn());
