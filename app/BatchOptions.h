#pragma once
// The batch tool's options: one table from which both the parsing and --help come.

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/BatchEdits.h"
#include "app/BatchRelief.h"
#include "app/BatchRoughing.h"
#include "app/BatchToolpath.h"
#include "engine/MakeNc.h"
#include "picture/PictureEdit.h"
#include "requests/FinishingRequest.h"
#include "requests/RoughingRequest.h"

// Everything the command line asked for.
struct BatchOptions {
    std::string picture;
    bool noPicture = false;
    bool sizeFromHeightmap = false;
    std::string output;
    // The finishing job as typed: the job's texts (sizes in the unit of --units), the offset,
    // Exact and its tolerance, the settings and the sweeps.
    FinishingTexts texts;
    // The job texts given on the command line; the others start as the unit's starting texts.
    std::set<JobBox> typedBoxes;
    // --travel-height as typed, in the unit of --units (converted once all options are read).
    std::optional<double> travelHeight;
    bool toleranceGiven = false;
    // The finishing job the texts ask for, built and checked once all options are read.
    FinishingRequest finishing;
    std::string preview;
    // The --edit steps as typed, then as read once --units is known (lengths in its unit).
    std::vector<std::string> editTexts;
    std::vector<BatchEdit> edits;
    int threshold = 150;
    std::string savePicture;
    ToolpathOptions toolpath;
    BatchReliefOptions relief;
    BatchRoughingOptions roughing;
    // The roughing's settings as typed (lengths in the unit of --units), built into
    // roughing.settings once all options are read.
    RoughingTexts roughingTexts;
    // --anyway: a feed of 0 is written rather than refused.
    bool anyway = false;
    bool help = false;
    bool version = false;
};

// A command line the tool cannot use; the text says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option: its names, the word that stands for its value in the help (empty for a switch),
// what it does, the default shown in the help (empty for none), and how it is stored.
struct BatchOption {
    const char *name;     // "--size-x"
    const char *alias;    // "-o", or empty
    const char *argument; // "T", "FILE", or empty for a switch
    const char *help;
    const char *byDefault;
    // Stores the option in o; value is empty for a switch. Throws UsageError for a bad value.
    void (*apply)(BatchOptions &o, const std::string &value);
};

// Every option, in the order --help lists them.
const std::vector<BatchOption> &BatchOptionTable();

// The options in args, checked against each other. Throws UsageError.
BatchOptions ParseBatchOptions(const std::vector<std::string> &args);

// The --help text.
std::string BatchHelpText();

// The finishing request of texts; throws UsageError with the message that refuses it.
FinishingRequest BatchFinishingRequest(const FinishingTexts &texts);

// A whole number from low to high, as the sliders allow; option names it in the error.
int WholeNumberOption(const std::string &option, const std::string &text, int low, int high);
