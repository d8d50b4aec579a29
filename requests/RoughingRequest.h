#pragma once
// The roughing asked for: its settings built once from the texts of the Roughing dialog's boxes
// or of the batch tool's options, the job's area, depth, feed and speed from the finishing job's
// texts, checked once and run by one entry point into a store of its own.

#include <array>
#include <optional>
#include <string>

#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "roughing/MakeRoughing.h"

// The roughing's settings one by one, in the order the dialog shows them.
enum class RoughingBox { CutterDiameter, LayerDepth, Stock, StepOver, Clearance, Feed, PlungeFeed };
inline constexpr int kRoughingBoxes = 7;

// Whether a box holds a length (typed in the unit chosen, kept in inches), the step-over (a
// fraction of the cutter) or a feed (a text written as typed; empty: the default feed).
enum class RoughingBoxKind { Length, Fraction, Feed };
RoughingBoxKind KindOf(RoughingBox box);

// The texts typed for the settings; none: the setting keeps the value it has.
struct RoughingTexts {
    std::array<std::optional<std::string>, kRoughingBoxes> typed;
    std::optional<std::string> &operator[](RoughingBox box) { return typed[size_t(box)]; }
    const std::optional<std::string> &operator[](RoughingBox box) const
    {
        return typed[size_t(box)];
    }
};

// Settings, or the box whose text is not a number, or why they cannot make a roughing.
struct RoughingSettingsBuild {
    std::optional<RoughingSettings> settings;
    std::optional<RoughingBox> notANumber;
    std::string refusal;
};

// The settings of base with the texts typed over it: a length converted from unit to inches,
// the step-over as it is, a feed text kept as typed (a number, or empty for the default). Checked
// by the one rule of the roughing's settings (RoughingSettingsRefusal), its limits in unit.
RoughingSettingsBuild BuildRoughingSettings(const RoughingSettings &base,
                                            const RoughingTexts &texts, LengthUnit unit);

// A box's value in settings as a text: a length in inches, the step-over, or the feed's text.
std::string SettingText(const RoughingSettings &settings, RoughingBox box);

// The radius of the roughing's flat cutter, inches.
double RoughingCutterRadius(const RoughingSettings &settings);

struct RoughingRequest {
    RoughingInputs inputs;
    ProgramConventions conventions;
    bool nCodes = false;

    bool operator==(const RoughingRequest &other) const
    {
        return inputs.sizeX == other.inputs.sizeX && inputs.sizeY == other.inputs.sizeY &&
               inputs.cutDepth == other.inputs.cutDepth && inputs.feed == other.inputs.feed &&
               inputs.speed == other.inputs.speed && inputs.settings == other.inputs.settings &&
               conventions == other.conventions && nCodes == other.nCodes;
    }
};

// A request, or why none can be made: an empty refusal with no request when a job text does not
// convert (Make NC ends silently on such a text too), else the message.
struct RoughingBuild {
    std::optional<RoughingRequest> request;
    std::string refusal;
};

// The roughing of the finishing job's texts (area and depth parsed as Make NC parses them, in
// inches; feed and speed as typed; the form of its conventions) with settings, its lines
// numbered when nCodes; settings as BuildRoughingSettings gave them (checked there). The area
// and the depth are checked here.
RoughingBuild BuildRoughingRequest(const MakeNcInputs &job, const RoughingSettings &settings,
                                   bool nCodes);

// Makes the roughing program of request over picture into store, which is numbered as the
// request says. Returns what MakeRoughing returns.
RoughingOutcome RunRoughing(EngineState &store, const RoughingRequest &request,
                            const PictureRaster &picture);
