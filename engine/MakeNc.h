#pragma once
// The Make NC job: header, the horizontal and vertical raster sweeps, trailer.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/JobValues.h"
#include "engine/MillCanvas.h"
#include "engine/PictureRaster.h"
#include "engine/ProgramForm.h"
#include "engine/SweepWalk.h"

// The boxes whose texts a job reads.
enum class JobBox { SizeX, SizeY, CutDepth, CutterDiameter, Feed, Speed };

// A box's text when the window starts, and the text its guard puts back when what is typed does
// not convert: the two differ for the area and the cutter, as they always have.
struct JobBoxTexts {
    JobBox box;
    const char *start;
    const char *fallback;
};
inline constexpr JobBoxTexts kJobBoxTexts[] = {
    {JobBox::SizeX, "4", "3"},        {JobBox::SizeY, "2.5", "3"},
    {JobBox::CutDepth, "0.2", "0.2"}, {JobBox::CutterDiameter, "0.125", ".125"},
    {JobBox::Feed, "15", "15"},       {JobBox::Speed, "1800", "1800"},
};
constexpr const JobBoxTexts &TextsOf(JobBox box)
{
    for (const JobBoxTexts &t : kJobBoxTexts) {
        if (t.box == box) {
            return t;
        }
    }
    return kJobBoxTexts[0];
}

// What a job reads once, at its start: the texts of Edit5, Edit6, Edit3, Edit4, Edit9 and
// Edit10, as texts (feed and speed go into the program as typed; the four sizes are parsed, in
// the unit of the conventions), and the form the program is written in. The defaults are the
// window's starting texts.
struct MakeNcInputs {
    std::map<JobBox, std::string> texts = [] {
        std::map<JobBox, std::string> start;
        for (const JobBoxTexts &t : kJobBoxTexts) {
            start[t.box] = t.start;
        }
        return start;
    }();
    ProgramConventions conventions;
};

// The starting texts of the boxes in a unit: the usual ones, or in millimetres the same
// values converted ("101.6" for 4, "3.175" for 0.125, a feed of "381" for 15 inches a minute).
std::map<JobBox, std::string> StartingTexts(LengthUnit unit);

// Where a job stands when it lets events run.
struct JobTurn {
    Sweep sweep;
    int pass;        // passes of this sweep finished so far
    int lineCount;   // NcLineCount at this turn
    double progress; // share of the passes of all wanted sweeps made so far, 0 to 1
};

// What the host wants after a turn.
enum class TurnAnswer {
    Continue,
    Stop,    // end the job here; the program gets its retract and stop lines
    Abandon, // end the job at once, without the trailer (the window is closing)
};

// What a job asks while it runs: the window and the batch tool each supply one. Everything the
// host hands out is asked for again after every turn, since a command run at a turn may have
// changed it; the settings the controls write into EngineState are read live as well.
class JobHost {
public:
    virtual ~JobHost() = default;
    // Lets pending events run, once at every turn of a sweep.
    virtual TurnAnswer Turn(const JobTurn &turn) = 0;
    // Whether the sweep's check box is checked; read when the job starts and when the sweep
    // is reached.
    virtual bool SweepWanted(Sweep sweep) = 0;
    virtual const PictureRaster &Picture() = 0;
    virtual MillCanvas &Canvas() = 0;
};

enum class MakeNcResult {
    Finished,  // the whole program was made
    BadText,   // a job value did not convert: the program is the four header lines, no message
    Refused,   // the values cannot make a program that ends; nothing was changed
    CutShort,  // the program reached the store's capacity and ends early with its trailer
    Stopped,   // the host stopped the job at a turn; the program ends there with its trailer
    Abandoned, // the host ended the job at a turn; the program has no trailer
};

struct MakeNcOutcome {
    MakeNcResult result = MakeNcResult::Finished;
    std::string message; // for Refused, CutShort and Stopped, and for a sweep that was skipped
    int lineCount = 0;   // NcLineCount when the job ended
    double progress = 0; // share of the passes made, 0 to 1 (1 when Finished)
    // The values the program was made with; none when the job made no program of the picture
    // (Refused, BadText).
    std::optional<JobValues> values;
};

// Runs one Make NC job on s with the texts of inputs, reading the picture through host and
// drawing on its canvas. Returns what happened; the caller shows the line count, refreshes the
// listing and sounds the beep from it (see JobEndsWithTrailer).
MakeNcOutcome MakeNc(EngineState &s, const MakeNcInputs &inputs, JobHost &host);

// The program's four header lines (inch units, the work zero here, speed and feed as typed), with
// their fixed N-words when UseNCodes is 1; and its trailer (retract, back to the origin, end,
// the " %" marker). Every program Carvemark writes starts and ends so.
void AppendProgramHeader(EngineState &s, const std::string &speed, const std::string &feed);
// The same header in the form inputs ask for, the feed and speed texts of inputs copied as typed.
void AppendProgramHeader(EngineState &s, const MakeNcInputs &inputs);
void AppendProgramTrailer(EngineState &s);

// Whether a job that ended so wrote the whole program up to its trailer: the window then beeps,
// refreshes the listing and shows the scroll bar as a finished job does.
inline bool JobEndsWithTrailer(MakeNcResult result)
{
    return result == MakeNcResult::Finished || result == MakeNcResult::CutShort ||
           result == MakeNcResult::Stopped;
}

// The sizes of the texts in the order the job stores them: area, depth, cutter (32-bit floats,
// inches, converted from the unit of the conventions). A text that does not convert gives none.
std::array<std::optional<float>, 4> ParseJobSizes(const MakeNcInputs &inputs);

// Stores the sizes ParseJobSizes gave in s's job values, in order, up to the first that did not
// convert; false when one did not.
bool StoreJobSizes(EngineState &s, const std::array<std::optional<float>, 4> &sizes);

// Sets outcome's result, share of the passes and message for a job that ended early at a turn,
// stopped there or with the store full: where is the last point written ("in the horizontal
// sweep at X1.5 Y0.25").
void EndedEarly(MakeNcOutcome &outcome, bool stopped, std::string_view where, double share);

// The job's values of the four sizes ParseJobSizes gave; none when one of them did not convert.
// The other fields are left at their defaults.
std::optional<JobValues> JobValuesOf(const std::array<std::optional<float>, 4> &sizes);

// The four sizes of texts as a job parses them (32-bit floats, inches); none when one of them
// does not convert. The other fields are left at their defaults.
std::optional<JobValues> ParseJobValues(const MakeNcInputs &inputs);

// Largest size, depth or cutter a job takes, inches. Beyond it a 32-bit coordinate no longer
// holds the program's fourth decimal, and a cutter this large sends the last pass hundreds of
// inches past the area.
constexpr double kLargestJobValue = 1000;

// Why these values (inches) cannot make a sweep that ends in reasonable time, or a program a
// machine can use, naming the box and the problem, its limits stated in unit; empty when they
// can. Checks only the sweeps asked for.
std::string RefusalReason(const JobValues &v, int alongDivisor, int acrossDivisor, bool horizontal,
                          bool vertical, LengthUnit unit = LengthUnit::Inch);
