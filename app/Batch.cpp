#include "app/Batch.h"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "app/BatchRelief.h"
#include "app/BatchToolpath.h"
#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"
#include "preview/MillcutBitmap.h"

namespace {

const char kHelp[] = R"(Usage: carvemark-batch PICTURE -o OUT.nc [options]
       carvemark-batch PICTURE --edit EDIT --save-picture OUT.bmp [options]
       carvemark-batch --no-picture -o OUT.nc [options]

Turns a BMP or JPEG picture into the CNC program that Make NC makes in the window, and writes
it exactly as Save CNC does. Darker pixels are cut deeper.

  -o, --output FILE   the CNC program file to write
  --no-picture        run without a picture (every point reads white)
  --size-x T          width of the machined area, inches (default 4)
  --size-y T          height of the machined area, inches (default 2.5)
  --depth T           full cut depth, inches (default 0.2)
  --cutter T          cutter diameter, inches (default 0.125)
  --feed T            feed, inches per minute, written as typed (default 15)
  --speed T           spindle speed, RPM, written as typed (default 1800)
  --along N           steps per cutter diameter along a pass, 3 to 12 (default 3)
  --across N          passes per cutter diameter, 2 to 12 (default 3)
  --offset MODE       none, end (end mill offset) or ball (ball mill offset); default none
  --n-codes           number the lines with N-words
  --g01-repeat        write G01 on every feed line
  --no-horizontal     leave out the passes along X
  --no-vertical       leave out the passes along Y
  --preview FILE      also draw the millcut picture and write it to FILE as Save Millcut
                      Picture does (a 1600 x 1200 black-and-white BMP, whatever the extension)
  --tilt N            tilt of the millcut picture, whole degrees from 0 to 90 (default 30)
  --edit EDIT         change the picture before Make NC as the Image Edit menu does: gray,
                      invert, threshold-bw, threshold-up or threshold-down; give it again for
                      more edits, applied in the order given
  --threshold N       threshold level of the threshold edits, 0 to 255 (default 150)
  --save-picture FILE write the picture after the edits as Save Picture does (a BMP in the
                      picture's own layout, whatever the extension); without -o no program
                      is made
  --machine FILE      the machine's GRBL settings for the machining time, as "$$" prints
                      them (default: GRBL's Shapeoko 3 profile)
  --program FILE.nc   read this program in place of a picture: its machining time, and with
                      -o the program written again
  --dialect grbl      write the program in the form GRBL 1.1 takes: the first line without
                      G80, no " %" line
  --estimate-only     print the machining time without writing a program file
  --relief FILE.png   simulate the program and write the carved surface, shaded (light from
                      the upper left); the figures go to stderr as "key: value" lines
  --heightmap FILE.png  write the simulated surface as a 16-bit grayscale PNG (white the top
                      of the block, black the full depth)
  --difference FILE.png  write where the simulated surface lies deeper (red) or higher (blue)
                      than the picture asks by more than 0.001 in
  --relief-cells-per-inch N  cells per inch of the simulation, 1 to 100000 (default: the
                      picture's, within 4,000,000 cells; 200 without a picture)
  --sim-cutter SHAPE  flat or ball (default: ball with --offset ball, otherwise flat)
  --compare PICTURE   with --program: the picture the simulated surface is held to
  -h, --help          show this text

Texts T are read as the window's boxes read them: full stop as decimal separator, an optional
exponent. Exit status: 0 done; 1 error (the program file is not written or changed); 3 the
program reached 1,000,000 lines and was cut short (the file is written, ending with the retract
and stop lines).
)";

struct BatchOptions {
    std::string picture;
    bool noPicture = false;
    std::string output;
    std::map<JobBox, std::string> texts{
        {JobBox::SizeX, "4"},     {JobBox::SizeY, "2.5"}, {JobBox::CutDepth, "0.2"},
        {JobBox::CutterDiameter, "0.125"}, {JobBox::Feed, "15"}, {JobBox::Speed, "1800"}};
    int along = 3;
    int across = 3;
    int offsetMode = 0;
    bool nCodes = false;
    bool repeatG01 = false;
    bool horizontal = true;
    bool vertical = true;
    std::string preview;
    int tilt = 30;
    std::vector<PictureEdit> edits;
    int threshold = 150;
    std::string savePicture;
    ToolpathOptions toolpath;
    BatchReliefOptions relief;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A whole number from low to high, as the divisor sliders allow.
int WholeNumber(const std::string &option, const std::string &text, int low, int high)
{
    int value = 0;
    bool ok = !text.empty() && text.size() <= 3;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (!ok || value < low || value > high) {
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + text + "\".");
    }
    return value;
}

BatchOptions ParseOptions(const std::vector<std::string> &args)
{
    const std::map<std::string, JobBox> textOptions = {
        {"--size-x", JobBox::SizeX},   {"--size-y", JobBox::SizeY},
        {"--depth", JobBox::CutDepth}, {"--cutter", JobBox::CutterDiameter},
        {"--feed", JobBox::Feed},      {"--speed", JobBox::Speed}};
    BatchOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size()) {
                throw UsageError(arg + " needs a value.");
            }
            return args[++i];
        };
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "-o" || arg == "--output") {
            o.output = value();
        } else if (arg == "--no-picture") {
            o.noPicture = true;
        } else if (auto box = textOptions.find(arg); box != textOptions.end()) {
            const std::string &text = value();
            // The window's boxes put their fallback text back for a text that does not
            // convert; here such a text is refused.
            if (!StrToFloat(text)) {
                throw UsageError(arg + ": \"" + text + "\" is not a number.");
            }
            o.texts[box->second] = text;
        } else if (arg == "--along") {
            o.along = WholeNumber(arg, value(), 3, 12);
        } else if (arg == "--across") {
            o.across = WholeNumber(arg, value(), 2, 12);
        } else if (arg == "--offset") {
            const std::string &mode = value();
            const std::map<std::string, int> modes = {{"none", 0}, {"end", 1}, {"ball", 2}};
            auto found = modes.find(mode);
            if (found == modes.end()) {
                throw UsageError("--offset takes none, end or ball, not \"" + mode + "\".");
            }
            o.offsetMode = found->second;
        } else if (arg == "--n-codes") {
            o.nCodes = true;
        } else if (arg == "--g01-repeat") {
            o.repeatG01 = true;
        } else if (arg == "--no-horizontal") {
            o.horizontal = false;
        } else if (arg == "--no-vertical") {
            o.vertical = false;
        } else if (arg == "--preview") {
            o.preview = value();
            if (o.preview.empty()) {
                throw UsageError("--preview needs a file name.");
            }
        } else if (arg == "--tilt") {
            o.tilt = WholeNumber(arg, value(), 0, 90);
        } else if (arg == "--edit") {
            const std::string &name = value();
            const std::map<std::string, PictureEdit> edits = {
                {"gray", PictureEdit::Gray},
                {"invert", PictureEdit::Invert},
                {"threshold-bw", PictureEdit::ThresholdBW},
                {"threshold-up", PictureEdit::ThresholdUp},
                {"threshold-down", PictureEdit::ThresholdDown}};
            auto found = edits.find(name);
            if (found == edits.end()) {
                throw UsageError("--edit takes gray, invert, threshold-bw, threshold-up or "
                                 "threshold-down, not \"" + name + "\".");
            }
            o.edits.push_back(found->second);
        } else if (arg == "--threshold") {
            o.threshold = WholeNumber(arg, value(), 0, 255);
        } else if (arg == "--save-picture") {
            o.savePicture = value();
            if (o.savePicture.empty()) {
                throw UsageError("--save-picture needs a file name.");
            }
        } else if (const std::optional<std::string> refused =
                       ParseToolpathOption(arg, value, o.toolpath)) {
            if (!refused->empty()) {
                throw UsageError(*refused);
            }
        } else if (const std::optional<std::string> refusedRelief =
                       ParseReliefOption(arg, value, o.relief)) {
            if (!refusedRelief->empty()) {
                throw UsageError(*refusedRelief);
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("Unknown option " + arg + " (see --help).");
        } else if (o.picture.empty()) {
            o.picture = arg;
        } else {
            throw UsageError("Only one picture can be given; \"" + arg + "\" is one too many.");
        }
    }
    if (o.help) {
        return o;
    }
    if (!o.toolpath.programFile.empty()) {
        if (!o.picture.empty() || o.noPicture || !o.edits.empty() || !o.savePicture.empty() ||
            !o.preview.empty()) {
            throw UsageError("--program reads a program in place of a picture; it cannot go "
                             "with a picture, --no-picture, --edit, --save-picture or --preview.");
        }
        return o;
    }
    if (o.picture.empty() && !o.noPicture) {
        throw UsageError("No picture given (name one, or use --no-picture; see --help).");
    }
    if (!o.picture.empty() && o.noPicture) {
        throw UsageError("Give either a picture or --no-picture, not both.");
    }
    if (o.noPicture && !o.savePicture.empty()) {
        throw UsageError("--save-picture needs a picture; it cannot go with --no-picture.");
    }
    if (o.output.empty() && o.savePicture.empty() && !o.toolpath.estimateOnly &&
        !o.relief.Wanted()) {
        throw UsageError("No output file given (-o OUT.nc).");
    }
    return o;
}

// The batch tool's side of a job: the options stand in for the window's boxes.
class BatchHost : public JobHost {
public:
    BatchHost(const BatchOptions &options, const PictureRaster &picture, MillCanvas &canvas,
              std::ostream &err, bool progress)
        : options_(options), picture_(picture), canvas_(canvas), err_(err), progress_(progress)
    {
    }
    std::string BoxText(JobBox box) override { return options_.texts.at(box); }
    bool SweepWanted(Sweep sweep) override
    {
        return sweep == Sweep::Horizontal ? options_.horizontal : options_.vertical;
    }
    const PictureRaster &Picture() override { return picture_; }
    MillCanvas &Canvas() override { return canvas_; }
    bool ProcessMessages(const JobTurn &turn) override
    {
        if (progress_) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastShown_ > std::chrono::milliseconds(100)) {
                lastShown_ = now;
                err_ << "\r" << (turn.sweep == Sweep::Horizontal ? "horizontal" : "vertical")
                     << " sweep, pass " << turn.pass + 1 << ", " << turn.lineCount
                     << " lines   " << std::flush;
                shown_ = true;
            }
        }
        return true;
    }
    void Beep() override {}
    void ShowLineCount(int) override {}
    void RefreshListing() override {}
    void ShowListingScrollBar(bool) override {}

    // Ends the progress line, if one was shown.
    void EndProgress()
    {
        if (shown_) {
            err_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
        }
    }

private:
    const BatchOptions &options_;
    const PictureRaster &picture_;
    MillCanvas &canvas_;
    std::ostream &err_;
    bool progress_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
};

// The batch tool's side of a picture edit: a fixed threshold and no events to run.
class BatchEditHost : public EditHost {
public:
    explicit BatchEditHost(int threshold) : threshold_(threshold) {}
    int ThresholdLevel() override { return threshold_; }
    void ShowProgress(const std::string &) override {}
    bool ProcessMessages() override { return true; }

private:
    int threshold_;
};

} // namespace

int RunBatch(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
             bool progress)
{
    BatchOptions options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError &e) {
        err << "carvemark-batch: " << e.what() << "\n";
        return kBatchFailed;
    }
    if (options.help) {
        out << kHelp;
        return kBatchOk;
    }
    MachineSettings machine;
    if (const std::string failure = LoadBatchMachine(options.toolpath, machine);
        !failure.empty()) {
        err << "carvemark-batch: " << failure << "\n";
        return kBatchFailed;
    }
    if (!options.toolpath.programFile.empty()) {
        if (options.relief.Wanted()) {
            const std::string failure = RunReliefOfProgramFile(
                options.relief, options.toolpath.programFile, options.texts.at(JobBox::SizeX),
                options.texts.at(JobBox::SizeY), options.texts.at(JobBox::CutDepth),
                options.texts.at(JobBox::CutterDiameter), options.offsetMode, err);
            if (!failure.empty()) {
                err << "carvemark-batch: " << failure << "\n";
                return kBatchFailed;
            }
        }
        return RunProgramFile(options.toolpath, machine, options.output, err);
    }

    Picture picture;
    JpegBitmap jpegBitmap;
    if (!options.noPicture) {
        try {
            LoadPictureFile(picture, jpegBitmap, options.picture, {});
        } catch (const PictureError &e) {
            err << "carvemark-batch: " << e.what() << "\n";
            return kBatchFailed;
        }
    }
    BatchEditHost editHost(options.threshold);
    for (PictureEdit edit : options.edits) {
        RunEdit(picture, edit, editHost);
    }
    // The job runs before anything is written, so a refused job leaves every file alone; the
    // program file is written last, so a failure to write any file leaves it alone too.
    auto state = std::make_unique<EngineState>();
    EngineState &s = *state;
    s.AlongDivisor = options.along;
    s.AcrossDivisor = options.across;
    s.OffsetMode = options.offsetMode;
    s.UseNCodes = options.nCodes ? 1 : 0;
    s.RepeatG01 = options.repeatG01 ? 1 : 0;
    s.TiltDegrees = static_cast<float>(options.tilt);

    // The preview is drawn only when it is wanted.
    NullCanvas noPreview;
    std::unique_ptr<MillcutBitmap> preview;
    if (!options.preview.empty()) {
        preview = std::make_unique<MillcutBitmap>();
    }
    MillCanvas &canvas = preview ? static_cast<MillCanvas &>(*preview) : noPreview;
    MakeNcOutcome outcome;
    const bool estimateOnly = options.toolpath.estimateOnly;
    if (!options.output.empty() || estimateOnly || options.relief.Wanted()) {
        BatchHost host(options, picture, canvas, err, progress);
        outcome = MakeNc(s, host);
        host.EndProgress();
        if (outcome.result == MakeNcResult::Refused || outcome.result == MakeNcResult::BadText) {
            err << "carvemark-batch: " << outcome.message << "\n";
            return kBatchFailed;
        }
    }

    if (!options.savePicture.empty()) {
        try {
            SavePictureFile(picture, options.savePicture);
        } catch (const PictureError &e) {
            err << "carvemark-batch: " << e.what() << "\n";
            return kBatchFailed;
        }
    }
    if (options.relief.Wanted()) {
        const std::string failure =
            RunReliefOfStore(options.relief, s, options.offsetMode, picture, err);
        if (!failure.empty()) {
            err << "carvemark-batch: " << failure << "\n";
            return kBatchFailed;
        }
    }
    if (estimateOnly) {
        if (!outcome.message.empty()) {
            err << "carvemark-batch: " << outcome.message << "\n";
        }
        PrintStoreEstimate(s, machine, err);
        return outcome.result == MakeNcResult::CutShort ? kBatchCutShort : kBatchOk;
    }
    if (options.output.empty()) {
        return kBatchOk; // only the picture was asked for
    }
    if (preview) {
        const std::string previewError = SaveMillcutPicture(*preview, options.preview);
        if (!previewError.empty()) {
            err << "carvemark-batch: " << previewError << "\n";
            return kBatchFailed;
        }
    }
    const std::string error = options.toolpath.grblDialect
                                  ? SaveGrblCncFile(s, options.output)
                                  : SaveCncFile(s.NcProgram, s.NcLineCount, options.output);
    if (!error.empty()) {
        err << "carvemark-batch: " << error << "\n";
        return kBatchFailed;
    }
    if (!outcome.message.empty()) {
        err << "carvemark-batch: " << outcome.message << "\n";
    }
    PrintStoreEstimate(s, machine, err);
    return outcome.result == MakeNcResult::CutShort ? kBatchCutShort : kBatchOk;
}
