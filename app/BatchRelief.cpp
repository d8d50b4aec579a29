/*
 * Simulates a program's cutting and returns the figures and the encoded PNG files in memory;
 * nothing is written to disk here. RunBatchRelief picks the picture to compare with, builds the
 * request, runs the simulation under a watcher thread that passes an interruption on, and encodes
 * the views that were asked for. CheckBatchReliefGrid tests the simulation grid without
 * simulating, and the two parsers serve the option table. Failures in the run leave as
 * std::runtime_error, bad option texts as std::invalid_argument.
 */
#include "app/BatchRelief.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "engine/EngineState.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"
#include "picture/PictureLevels.h"
#include "picture/PngFile.h"
#include "relief/Relief.h"
#include "toolpath/ProgramReader.h"

int ParseReliefCellsPerInch(const std::string &text)
{
    int value = 0;
    // Six digits are enough for 100000. Leading zeros count: "000200" gives 200, "0000200" is
    // refused.
    bool ok = !text.empty() && text.size() <= 6;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (!ok || value < 1 || value > 100000) {
        throw std::invalid_argument(
            "--relief-cells-per-inch takes a whole number from 1 to 100000, not \"" + text + "\".");
    }
    return value;
}

// The numbers are read back in RunBatchRelief, where 1 is the ball, 0 the flat cutter and a
// negative value means that no shape was chosen.
int ParseSimCutter(const std::string &text)
{
    if (text == "flat") {
        return 0;
    }
    if (text == "ball") {
        return 1;
    }
    throw std::invalid_argument("--sim-cutter takes flat or ball, not \"" + text + "\".");
}

namespace {

// The simulation, stopped soon after an interruption: a watcher passes the signal's flag on.
std::optional<Relief> SimulateUntilInterrupted(const ProgramMoves &program,
                                               const ReliefRequest &request,
                                               const BatchInterrupt *interrupt)
{
    if (!interrupt) {
        return SimulateJobRelief(program, request);
    }
    // The watcher uses these by reference, so they stand before it and must outlive it; every way
    // out after its start joins it first.
    SimulationControl control;
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    std::thread watcher;
    try {
        watcher = std::thread([&] {
            std::unique_lock<std::mutex> lock(mutex);
            while (!finished && *interrupt == 0) {
                // The flag is only polled, as nothing notifies this condition when it changes: an
                // interruption is noticed within about 10 ms. The notification from stopWatching
                // ends the wait early, and a false wake-up does no harm because the loop tests
                // both conditions again.
                wake.wait_for(lock, std::chrono::milliseconds(10));
            }
            if (*interrupt != 0) {
                control.stop = true;
            }
        });
    } catch (const std::system_error &) {
        // No thread to be had: the simulation runs without listening for the signal.
        return SimulateJobRelief(program, request);
    }
    const auto stopWatching = [&] {
        {
            // Setting the flag under the mutex keeps the change from falling between the watcher's
            // test and its wait, where the notification would be lost.
            const std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        wake.notify_one();
        watcher.join();
    };
    try {
        std::optional<Relief> relief = SimulateJobRelief(program, request, &control);
        stopWatching();
        return relief;
    } catch (...) {
        // The thread must be joined on this path too: destroying a std::thread that is still
        // joinable ends the whole process.
        stopWatching();
        throw;
    }
}

} // namespace

void CheckBatchReliefGrid(const BatchReliefOptions &options, const JobValues &job, int pictureWidth,
                          std::optional<double> roughingRadius)
{
    // Only the picture's width sets the default density.
    DepthLevels picture;
    picture.width = pictureWidth;
    ReliefRequest request;
    request.job = job;
    request.picture = &picture;
    request.cellsPerInch = options.cellsPerInch;
    // The radius falls back to 0, so whether there is a roughing at all is told separately by the
    // second argument below.
    request.roughingRadius = roughingRadius.value_or(0);
    if (const std::string why = ReliefGridRefusal(request, roughingRadius.has_value());
        !why.empty()) {
        throw std::runtime_error(why);
    }
}

BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const ProgramMoves &program,
                                 const JobValues &job, const Picture *picture,
                                 const BatchInterrupt *interrupt,
                                 const BatchReliefRoughing *roughing)
{
    // Declared outside the block because picture points to it afterwards. A picture from --compare
    // takes the place of the one passed in.
    Picture compared;
    if (!options.compare.empty()) {
        JpegBitmap jpegBitmap;
        try {
            LoadPictureFile(compared, jpegBitmap, options.compare, {});
        } catch (const PictureError &e) {
            throw std::runtime_error(e.what());
        }
        picture = &compared;
    }
    // Kept in a variable of its own because the request is given its address and the simulation
    // reads it later.
    const DepthLevels levels = picture ? DepthLevelsOf(*picture) : DepthLevels();
    SimulationChoices choices;
    choices.cellsPerInch = options.cellsPerInch;
    if (options.cutter >= 0) {
        choices.cutter = options.cutter == 1 ? CutterShape::Ball : CutterShape::Flat;
    }
    const ReliefRequest request = BuildSimulationRequest(job, choices, picture ? &levels : nullptr,
                                                         roughing ? &roughing->stage : nullptr);
    const std::optional<Relief> simulated = SimulateUntilInterrupted(program, request, interrupt);
    BatchReliefOutput output;
    // No relief means that the simulation was stopped; the caller gets an output without figures
    // or files.
    if (!simulated) {
        return output;
    }
    const Relief &relief = *simulated;
    output.figures = relief.Report(options.unit);
    // An empty path means that this view was not asked for. Empty bytes mean that encoding failed,
    // and the exception then discards the views already collected.
    const auto add = [&](const std::string &path, std::string bytes) {
        if (path.empty()) {
            return;
        }
        if (bytes.empty()) {
            throw std::runtime_error("The relief picture for " + path +
                                     " could not be encoded as PNG.");
        }
        output.files.emplace_back(path, std::move(bytes));
    };
    const auto rgb = [](const RgbImage &view) {
        return RgbPngBytes(view.width, view.height, view.rgb);
    };
    add(options.relief, rgb(relief.shaded));
    add(options.difference, rgb(relief.difference));
    if (roughing) {
        add(roughing->relief, rgb(relief.roughingShaded));
    }
    if (!options.heightmap.empty()) {
        // The cut depth sets the scale from white to black. The texts go into the PNG with the
        // levels, so that --size-from-heightmap can read the size and depth back.
        const HeightmapImage h = Heightmap(relief.field, job.cutDepth);
        add(options.heightmap, Gray16PngBytes(h.width, h.height, h.levels, h.texts));
    }
    return output;
}

BatchReliefOutput RunBatchRelief(const BatchReliefOptions &options, const NcProgramStore &store,
                                 int lineCount, const JobValues &job, const Picture *picture,
                                 const BatchInterrupt *interrupt)
{
    // The program is read back from its text lines, so what is simulated is what the lines say.
    // This form passes no roughing on.
    const ProgramReadResult read =
        ReadProgramLines(lineCount, [&](int i) { return store.Line(i); });
    if (!read.error.empty()) {
        throw std::runtime_error("The program cannot be simulated: " + read.error);
    }
    return RunBatchRelief(options, read.program, job, picture, interrupt);
}
