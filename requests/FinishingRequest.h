#pragma once
// The finishing job asked for: Make NC's program, plain or exact for the offset's cutter (carved
// from a depth map's own 16-bit levels when the picture is one). Built once from the texts of
// the window's controls or of the batch tool's options, checked once, run by one entry point.

#include <optional>
#include <string>

#include "dropcutter/DepthGrid.h"
#include "engine/MakeNc.h"
#include "exact/ExactJob.h"

// Two job inputs are equal when every text and the form are.
inline bool operator==(const MakeNcInputs &a, const MakeNcInputs &b)
{
    return a.texts == b.texts && a.conventions == b.conventions;
}

// What the window's controls hold or the batch options say, as typed.
struct FinishingTexts {
    // The texts of the job's boxes (sizes in the unit of the conventions) and the form.
    MakeNcInputs job;
    // The offset choice: 0 none, 1 end mill, 2 ball mill.
    int offsetMode = 0;
    // Exact compensation asked for, and its tolerance text in the unit of the conventions;
    // an empty text is the default tolerance.
    bool exact = false;
    std::string tolerance;
    // The settings the controls write into EngineState.
    int alongDivisor = 3;
    int acrossDivisor = 3;
    bool nCodes = false;
    bool repeatG01 = false;
    int tiltDegrees = 30;
    bool horizontal = true;
    bool vertical = true;
};

enum class FinishingKind {
    Plain, // Make NC as specified, whatever the offset choice
    Exact, // the exact job for the offset's cutter
};

// How a caller names the controls a refusal speaks of: the window its boxes, the batch tool
// its options.
struct FinishingNames {
    const char *exact;     // "Exact", "--exact"
    const char *offsets;   // "End Mill Offset or Ball Mill Offset", "--offset end or --offset ball"
    const char *tolerance; // "Tolerance", "--tolerance"
};
extern const FinishingNames kWindowNames;
extern const FinishingNames kBatchNames;

struct FinishingRequest {
    FinishingKind kind = FinishingKind::Plain;
    MakeNcInputs job;
    int offsetMode = 0;
    // Inches; used by the exact job only.
    double tolerance = kDefaultTolerance;
    int alongDivisor = 3;
    int acrossDivisor = 3;
    bool nCodes = false;
    bool repeatG01 = false;
    int tiltDegrees = 30;
    bool horizontal = true;
    bool vertical = true;

    bool operator==(const FinishingRequest &) const = default;
};

// A request, or why the texts cannot make one (the message names the controls as names does).
struct FinishingBuild {
    std::optional<FinishingRequest> request;
    std::string refusal;
};

// The request of texts: the tolerance parsed and converted to inches once, the job chosen once.
// Exact asks for the exact job of the offset's cutter: with No Offset there is no cutter shape
// to be exact about, so Exact with No Offset is refused (in the window as in the batch tool);
// without Exact every offset choice makes Make NC's own program. A tolerance that is not a
// number or lies outside its range is refused too.
FinishingBuild BuildFinishingRequest(const FinishingTexts &texts, const FinishingNames &names);

// Runs the job of request on s (its settings written into s first), the picture and canvas
// through host. depthMap: the picture's own 16-bit levels when it is a depth map
// (DepthMapLevelsOf), which the exact job carves, else empty. Returns what the job returns.
MakeNcOutcome RunFinishing(EngineState &s, const FinishingRequest &request, DepthLevels depthMap,
                           JobHost &host);
