#include "app/Batch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

#include "app/BatchOptions.h"
#include "app/BatchRelief.h"
#include "app/BatchRoughing.h"
#include "app/BatchToolpath.h"
#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "engine/NumberText.h"
#include "fileio/AtomicFile.h"
#include "fileio/FileIdentity.h"
#include "picture/HeightmapFrame.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"
#include "picture/PictureLevels.h"
#include "preview/MillcutBitmap.h"
#include "requests/EstimateRequest.h"
#include "requests/FinishingRequest.h"
#include "requests/RoughingRequest.h"
#include "requests/SimulationRequest.h"
#include "text/ShortestNumber.h"
#include "toolpath/EstimateText.h"
#include "toolpath/GrblForm.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"
#include "toolpath/QuotedLine.h"

namespace {

// What ends a run with exit status 1: its text is the one line the tool prints.
class BatchFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The batch tool's side of a job: progress on the terminal, and an interruption stops the job
// at its next turn.
class BatchHost : public JobHost {
public:
    BatchHost(const BatchOptions &options, const PictureRaster &picture, MillCanvas &canvas,
              std::ostream &err, bool progress, const BatchInterrupt *interrupt,
              JobEstimate *estimate)
        : options_(options), picture_(picture), canvas_(canvas), err_(err), progress_(progress),
          interrupt_(interrupt), estimate_(estimate)
    {
    }
    ~BatchHost() override
    {
        if (shown_) {
            err_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
        }
    }
    TurnAnswer Turn(const JobTurn &turn) override
    {
        if (interrupt_ && *interrupt_ != 0) {
            return TurnAnswer::Abandon;
        }
        if (estimate_) {
            estimate_->Publish(turn.lineCount);
        }
        if (progress_) {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastShown_ > std::chrono::milliseconds(100)) {
                lastShown_ = now;
                err_ << "\r" << (turn.sweep == Sweep::Horizontal ? "horizontal" : "vertical")
                     << " sweep, pass " << turn.pass + 1 << ", " << turn.lineCount << " lines   "
                     << std::flush;
                shown_ = true;
            }
        }
        return TurnAnswer::Continue;
    }
    bool SweepWanted(Sweep sweep) override
    {
        return sweep == Sweep::Horizontal ? options_.finishing.horizontal
                                          : options_.finishing.vertical;
    }
    const PictureRaster &Picture() override { return picture_; }
    MillCanvas &Canvas() override { return canvas_; }

private:
    const BatchOptions &options_;
    const PictureRaster &picture_;
    MillCanvas &canvas_;
    std::ostream &err_;
    bool progress_;
    const BatchInterrupt *interrupt_;
    JobEstimate *estimate_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastShown_{};
};

// The files a run writes. Each is written whole to its temporary file first; only when all of
// them are written, and the run was not interrupted, are they renamed into place, in the order
// added (the program file last). A failure or an interruption leaves every older file alone.
class OutputFiles {
public:
    void Add(const std::string &path, const std::function<void(AtomicFile &)> &write)
    {
        files_.push_back(std::make_unique<AtomicFile>(path));
        write(*files_.back());
        Check(files_.back()->Finish());
    }
    // False, with nothing renamed, when interrupted.
    bool Commit(const BatchInterrupt *interrupt)
    {
        if (interrupt && *interrupt != 0) {
            return false;
        }
        for (const auto &file : files_) {
            Check(file->Commit());
        }
        return true;
    }

private:
    static void Check(const SaveResult &result)
    {
        if (!result.Ok()) {
            throw BatchFailure(result.error);
        }
    }

    std::vector<std::unique_ptr<AtomicFile>> files_;
};

// The relief's files, put in place with the run's others.
void AddReliefFiles(OutputFiles &files, const BatchReliefOutput &relief)
{
    for (const auto &file : relief.files) {
        const std::string &bytes = file.second;
        files.Add(file.first, [&](AtomicFile &out) { out.Write(bytes); });
    }
}

// Megabytes, rounded up, for messages about memory.
std::string Megabytes(double bytes)
{
    return std::to_string(static_cast<long long>(std::ceil(bytes / (1 << 20)))) + " MB";
}

// Refuses a run that would replace one of the files it reads (the input would be lost, and
// the run would have reported success) or write two of its outputs to one file.
void CheckFilesApart(const BatchOptions &o)
{
    struct Named {
        const char *what;
        const std::string &path;
    };
    const Named inputs[] = {
        {"the picture", o.picture},
        {"the program (--program)", o.toolpath.programFile},
        {"the machine settings (--machine)", o.toolpath.machineFile},
        {"the picture to compare (--compare)", o.relief.compare},
        {"the roughing program (--rough-program)", o.roughing.program},
    };
    const Named outputs[] = {
        {"-o", o.output},
        {"--preview", o.preview},
        {"--save-picture", o.savePicture},
        {"--relief", o.relief.relief},
        {"--heightmap", o.relief.heightmap},
        {"--difference", o.relief.difference},
        {"--rough-output", o.roughing.output},
        {"--rough-relief", o.roughing.relief},
    };
    // Compared as files, not as names: "out.nc", "./out.nc", "../here/out.nc" and a link to
    // it, there or not yet, are one file.
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const Named &out = outputs[i];
        if (out.path.empty()) {
            continue;
        }
        const FileIdentity identity = IdentityOf(out.path);
        for (const Named &in : inputs) {
            // An input that is not there is reported when it is read.
            if (!in.path.empty() && identity.rest.empty() && IdentityOf(in.path) == identity) {
                throw BatchFailure("Refusing to write " + out.path + " (" + out.what + "): it is " +
                                   in.what + " this run reads.");
            }
        }
        for (size_t k = i + 1; k < std::size(outputs); ++k) {
            const Named &other = outputs[k];
            if (!other.path.empty() && IdentityOf(other.path) == identity) {
                throw BatchFailure("Refusing to write " + other.path + " twice (" + out.what +
                                   " and " + other.what + ").");
            }
        }
    }
}

struct Run {
    BatchOptions options;
    Picture picture;
    JpegBitmap jpegBitmap;
    std::unique_ptr<EngineState> state = std::make_unique<EngineState>();
    std::unique_ptr<MillcutBitmap> preview;
    MakeNcOutcome outcome;
    std::optional<BatchRoughing> roughing;
};

// Writes the program in s to file as Save CNC does, or in GRBL form.
void WriteStoredProgram(AtomicFile &file, const EngineState &s, bool grblDialect)
{
    if (grblDialect) {
        WriteGrblForm(
            s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); },
            [&](std::string_view bytes) { file.Write(bytes); });
    } else {
        WriteCncLines(file, s.NcProgram, s.NcLineCount);
    }
}

void LoadAndEdit(Run &run)
{
    if (!run.options.noPicture) {
        try {
            LoadPictureFile(run.picture, run.jpegBitmap, run.options.picture, {});
        } catch (const PictureError &e) {
            throw BatchFailure(e.what());
        }
    }
    if (run.options.sizeFromHeightmap) {
        const std::optional<HeightmapFrame> frame = HeightmapFrameOf(run.picture);
        if (!frame) {
            throw BatchFailure("--size-from-heightmap: \"" + run.options.picture +
                               "\" does not say its cells per inch and depth, as a heightmap "
                               "written by --heightmap or Simulate does.");
        }
        // The frame is in inches; the texts are read in the unit of --units.
        FinishingTexts &typed = run.options.texts;
        const ProgramUnit unit = typed.job.conventions.unit;
        std::map<JobBox, std::string> &texts = typed.job.texts;
        texts[JobBox::SizeX] = ShortestNumberText(InUnit(frame->sizeX, unit));
        texts[JobBox::SizeY] = ShortestNumberText(InUnit(frame->sizeY, unit));
        texts[JobBox::CutDepth] = ShortestNumberText(InUnit(frame->depth, unit));
    }
    // An edit may turn or grow the picture, and the area's texts with it.
    for (const BatchEdit &edit : run.options.edits) {
        try {
            RunBatchEdit(run.picture, edit, run.options.threshold, run.options.texts.job.texts);
        } catch (const std::invalid_argument &e) {
            throw BatchFailure(std::string("--edit ") + e.what());
        }
    }
    run.options.finishing = BatchFinishingRequest(run.options.texts);
}

// A relief whose grid is too large is refused before the job, which may run for minutes, rather
// than after it. Values a job would refuse are left to the job's own message.
void CheckReliefGridBeforeTheJob(const Run &run)
{
    const BatchOptions &o = run.options;
    if (!o.relief.Wanted() && o.roughing.relief.empty()) {
        return;
    }
    const FinishingRequest &f = o.finishing;
    std::optional<JobValues> job = ParseJobValues(f.job);
    if (!job) {
        return;
    }
    job->offsetMode = f.offsetMode;
    if (!RefusalReason(*job, f.alongDivisor, f.acrossDivisor, f.horizontal, f.vertical,
                       f.job.conventions.unit)
             .empty()) {
        return;
    }
    std::optional<double> roughingRadius;
    if (o.roughing.Wanted()) {
        roughingRadius = RoughingCutterRadius(o.roughing.settings);
    }
    try {
        CheckBatchReliefGrid(o.relief, *job, run.picture.Width(), roughingRadius);
    } catch (const std::runtime_error &e) {
        throw BatchFailure(e.what());
    }
}

// Runs the job, its lines handed to estimate as they are written; false when it was
// interrupted.
bool MakeProgram(Run &run, std::ostream &err, bool progress, const BatchInterrupt *interrupt,
                 JobEstimate &estimate)
{
    const BatchOptions &o = run.options;
    EngineState &s = *run.state;

    // The preview is drawn only when it is wanted.
    NullCanvas noPreview;
    if (!o.preview.empty()) {
        run.preview = std::make_unique<MillcutBitmap>();
    }
    MillCanvas &canvas = run.preview ? static_cast<MillCanvas &>(*run.preview) : noPreview;
    BatchHost host(o, run.picture, canvas, err, progress, interrupt, &estimate);
    try {
        run.outcome = RunFinishing(s, o.finishing, DepthMapLevelsOf(run.picture), host);
    } catch (const std::bad_alloc &) {
        throw BatchFailure("Not enough memory to hold the program: it had reached " +
                           std::to_string(s.NcLineCount) + " lines.");
    }
    estimate.Publish(s.NcLineCount);
    switch (run.outcome.result) {
    case MakeNcResult::Refused:
    case MakeNcResult::BadText:
        throw BatchFailure(run.outcome.message);
    case MakeNcResult::Abandoned:
        return false;
    default:
        break;
    }
    if (o.roughing.Wanted()) {
        try {
            run.roughing = MakeBatchRoughing(o.roughing, o.finishing, run.picture);
        } catch (const std::runtime_error &e) {
            throw BatchFailure(e.what());
        }
    }
    return true;
}

// The moves of the program in a store, as the machine reads them.
ProgramMoves StoredMoves(const EngineState &s)
{
    const ProgramReadResult read =
        ReadProgramLines(s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); });
    if (!read.error.empty()) {
        throw BatchFailure("The program cannot be simulated: " + read.error);
    }
    return read.program;
}

// The moves of a program file (--rough-program).
ProgramMoves ReadProgramFileMoves(const std::string &path)
{
    std::string text;
    if (const std::string failure = ReadProgramFile(path, text); !failure.empty()) {
        throw BatchFailure(failure);
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw BatchFailure(path + ": the file holds no program.");
    }
    ProgramReadResult read = ReadProgram(text);
    if (!read.error.empty()) {
        throw BatchFailure(path + ": " + read.error);
    }
    return std::move(read.program);
}

// Writes every file asked for; false when interrupted before they were put in place.
bool WriteOutputs(Run &run, std::ostream &err, const BatchInterrupt *interrupt)
{
    const BatchOptions &o = run.options;
    OutputFiles files;
    if (!o.savePicture.empty()) {
        std::string bytes;
        try {
            bytes = PictureBmpBytes(run.picture);
        } catch (const PictureError &e) {
            throw BatchFailure(e.what());
        }
        files.Add(o.savePicture, [&](AtomicFile &file) { file.Write(bytes); });
    }
    if (o.relief.Wanted() || !o.roughing.relief.empty()) {
        // The simulation reads the program as the machine will.
        const EngineState &s = *run.state;
        const ZeroOffset zero = ZeroOffsetOf(o.finishing.job.conventions.zero, s.SizeX, s.SizeY);
        ProgramMoves finishing = StoredMoves(s);
        PlaceWorkZero(finishing, zero.x, zero.y);
        BatchReliefOutput relief;
        if (run.roughing) {
            // Both programs on one block, the roughing first.
            ProgramMoves roughingMoves = StoredMoves(*run.roughing->state);
            PlaceWorkZero(roughingMoves, zero.x, zero.y);
            const BatchReliefRoughing stage = ReliefRoughingOf(o.roughing, roughingMoves);
            relief = RunBatchRelief(o.relief, finishing, run.outcome.values.value(), &run.picture,
                                    interrupt, &stage);
        } else {
            relief = RunBatchRelief(o.relief, finishing, run.outcome.values.value(), &run.picture,
                                    interrupt);
        }
        err << relief.figures;
        AddReliefFiles(files, relief);
    }
    if (run.preview) {
        files.Add(o.preview, [&](AtomicFile &file) { file.Write(MillcutBmpBytes(*run.preview)); });
    }
    if (run.roughing && !o.toolpath.estimateOnly) {
        files.Add(o.roughing.output, [&](AtomicFile &file) {
            WriteStoredProgram(file, *run.roughing->state, o.toolpath.grblDialect);
        });
    }
    if (!o.output.empty() && !o.toolpath.estimateOnly) {
        files.Add(o.output, [&](AtomicFile &file) {
            WriteStoredProgram(file, *run.state, o.toolpath.grblDialect);
        });
    }
    return files.Commit(interrupt);
}

// --program: the program file read once; its relief, the file written again, then its
// estimate. Returns the exit status; a program that cannot be read throws.
int RunProgramFile(const BatchOptions &o, const MachineSettings &machine, std::ostream &err,
                   const BatchInterrupt *interrupt)
{
    std::optional<JobValues> reliefJob;
    // A roughing program read with --rough-program is there to be simulated before this one.
    const bool roughing = !o.roughing.program.empty();
    if (o.relief.Wanted() || roughing) {
        // The program may come from any job, but its relief is simulated only for values a
        // job would take.
        SimulationJobBuild build = BuildSimulationJob(o.finishing);
        if (!build.job) {
            throw BatchFailure(build.refusal);
        }
        reliefJob = build.job;
    }
    const std::string &path = o.toolpath.programFile;
    std::string text;
    if (const std::string failure = ReadProgramFile(path, text); !failure.empty()) {
        throw BatchFailure(failure);
    }
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw BatchFailure(path + ": the file holds no program.");
    }
    // The moves are kept only for the relief; the estimate takes them as they are read.
    GrblPlanner planner(machine);
    ProgramReadResult read;
    ProgramReader streaming([&](const Move &move) { planner.Add(move); });
    streaming.SetArcTolerance(machine.arcToleranceMm);
    try {
        read = reliefJob ? ReadProgram(text, machine.arcToleranceMm)
                         : ReadProgramText(text, std::move(streaming));
    } catch (const std::bad_alloc &) {
        throw BatchFailure(
            "Not enough memory to hold the moves of " + path + " (about " +
            Megabytes(double(std::count(text.begin(), text.end(), '\n') + 1) * sizeof(Move)) +
            ").");
    }
    const auto warn = [&] {
        for (const ControllerWarning &warning : read.warnings) {
            err << "carvemark-batch: warning: " << TerminalSafe(warning.text);
            if (warning.count > 1) {
                err << " (" << warning.count << " lines like it)";
            }
            err << "\n";
        }
    };
    // A program that cannot be read is not simulated, estimated or written again, whatever
    // else was asked: written again it would replace a file with what is not a program.
    if (!read.error.empty()) {
        warn();
        throw BatchFailure(path + ": " + read.error);
    }
    OutputFiles files;
    ProgramMoves roughingMoves =
        roughing ? ReadProgramFileMoves(o.roughing.program) : ProgramMoves();
    if (reliefJob) {
        // Both programs measured from the same work zero.
        const ZeroOffset zero =
            ZeroOffsetOf(o.finishing.job.conventions.zero, reliefJob->sizeX, reliefJob->sizeY);
        PlaceWorkZero(read.program, zero.x, zero.y);
        PlaceWorkZero(roughingMoves, zero.x, zero.y);
        const BatchReliefRoughing stage = ReliefRoughingOf(o.roughing, roughingMoves);
        const BatchReliefOutput relief = RunBatchRelief(o.relief, read.program, *reliefJob, nullptr,
                                                        interrupt, roughing ? &stage : nullptr);
        err << relief.figures;
        AddReliefFiles(files, relief);
    }
    warn();
    if (!o.output.empty() && !o.toolpath.estimateOnly) {
        files.Add(o.output,
                  [&](AtomicFile &file) { WriteProgramText(file, text, o.toolpath.grblDialect); });
    }
    if (!files.Commit(interrupt)) {
        return kBatchInterrupted;
    }
    if (reliefJob) {
        PrintEstimate(read, machine, err);
    } else {
        err << EstimateText(planner.Finish(read.program.endDwellSeconds), EstimateForm::Line)
            << "\n";
    }
    return kBatchOk;
}

} // namespace

int RunBatch(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
             bool progress, const BatchInterrupt *interrupt)
{
    Run run;
    MachineSettings machine;
    std::unique_ptr<JobEstimate> estimate;
    std::optional<MachiningEstimate> finishing;
    std::string finishingWhy;
    try {
        run.options = ParseBatchOptions(args);
        if (run.options.help) {
            out << BatchHelpText();
            return kBatchOk;
        }
        if (run.options.version) {
            out << "carvemark-batch " << CARVEMARK_VERSION << "\n";
            return kBatchOk;
        }
        CheckFilesApart(run.options);
        if (const std::string failure = LoadBatchMachine(run.options.toolpath, machine);
            !failure.empty()) {
            throw BatchFailure(failure);
        }
        const BatchOptions &o = run.options;
        if (!o.toolpath.programFile.empty()) {
            return RunProgramFile(o, machine, err, interrupt);
        }
        LoadAndEdit(run);
        CheckReliefGridBeforeTheJob(run);
        // The job runs before anything is written, so a refused job leaves every file alone.
        if (!o.output.empty() || o.toolpath.estimateOnly || o.relief.Wanted() ||
            o.roughing.Wanted()) {
            // The estimate reads the program while the job writes it and the files are saved.
            estimate = std::make_unique<JobEstimate>(*run.state, machine);
            if (!MakeProgram(run, err, progress, interrupt, *estimate)) {
                return kBatchInterrupted;
            }
        }
        if (!WriteOutputs(run, err, interrupt)) {
            return kBatchInterrupted;
        }
        if (estimate) {
            finishing = estimate->Finish(run.state->NcLineCount, finishingWhy);
        }
    } catch (const std::bad_alloc &) {
        // Where the large pieces are taken, the message says which; this is the rest.
        err << "carvemark-batch: Not enough memory for this run.\n";
        return kBatchFailed;
    } catch (const std::exception &e) {
        // The names in a message are as typed: a name's control characters are escaped here.
        err << "carvemark-batch: " << TerminalSafe(e.what()) << "\n";
        return kBatchFailed;
    }
    if (!run.outcome.message.empty()) {
        err << "carvemark-batch: " << TerminalSafe(run.outcome.message) << "\n";
    }
    if (estimate) {
        err << (finishing ? EstimateText(*finishing, EstimateForm::Line)
                          : NoEstimateLine(finishingWhy))
            << "\n";
    }
    if (run.roughing) {
        if (!run.roughing->outcome.message.empty()) {
            err << "carvemark-batch: " << TerminalSafe(run.roughing->outcome.message) << "\n";
        }
        err << RoughingSummaryLine(run.roughing->outcome,
                                   run.options.finishing.job.conventions.unit)
            << "\n";
        const StoredEstimate roughing = EstimateStoredProgram(*run.roughing->state, machine);
        err << RoughingEstimateLines(roughing.estimate, roughing.error, finishing);
    }
    const bool cutShort =
        run.outcome.result == MakeNcResult::CutShort ||
        (run.roughing && run.roughing->outcome.result == RoughingResult::CutShort);
    return cutShort ? kBatchCutShort : kBatchOk;
}
