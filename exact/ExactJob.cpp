#include "exact/ExactJob.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "dropcutter/DropCutter.h"
#include "dropcutter/Profile.h"
#include "dropcutter/SegmentBounds.h"
#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"
#include "engine/ProjectPoint.h"
#include "exact/Polyline.h"
#include "words/ParallelFor.h"

namespace {

// The inset of every pass from the edges of the area, inches, as in Make NC.
constexpr double kEdgeInset = 0.001;
// Lines kept free while the sweeps run: the trailer's three lines and " %".
constexpr int kTrailerLines = 4;
// A point of the output grid, in ticks.
struct GridPoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const GridPoint &) const = default;
};

// The grid the program's numbers lie on: a tick is the last decimal the form writes (0.0001 in,
// or 0.001 mm), X and Y counted from the work zero. The heights are worked out for the grid
// points themselves, so what the program says is what was checked, in either unit.
class OutputGrid {
public:
    explicit OutputGrid(const ProgramForm &form) : zero_(form.Zero())
    {
        if (form.Conventions().unit == LengthUnit::Millimetre) {
            format_ = FormatMillimetreNumber;
            decimals_ = 3;
            unitsPerInch_ = kMmPerInch;
            ticksPerUnit_ = 1000;
            ticksPerInch_ = kMmPerInch * 1000;
        }
    }

    // The ticks the program's text names for a coordinate (inches from the area's lower-left
    // corner): the coordinate as it is written.
    int64_t TicksX(double x) const { return TicksOfText((x - zero_.x) * unitsPerInch_); }
    int64_t TicksY(double y) const { return TicksOfText((y - zero_.y) * unitsPerInch_); }
    // Where a grid coordinate lies, inches from the lower-left corner; a height, inches.
    double X(int64_t ticks) const { return double(ticks) / ticksPerInch_ + zero_.x; }
    double Y(int64_t ticks) const { return double(ticks) / ticksPerInch_ + zero_.y; }
    double Z(int64_t ticks) const { return double(ticks) / ticksPerInch_; }
    double TicksPerInch() const { return ticksPerInch_; }
    // The program's text of a grid coordinate or height.
    std::string Text(int64_t ticks) const
    {
        char text[kGcodeNumberMax];
        return std::string(text, format_(double(ticks) / ticksPerUnit_, text));
    }

private:
    int64_t TicksOfText(double v) const
    {
        char text[kGcodeNumberMax];
        const size_t length = format_(v, text);
        int64_t ticks = 0;
        int decimals = -1;
        for (size_t k = 0; k < length; ++k) {
            if (text[k] == '.') {
                decimals = 0;
            } else if (text[k] >= '0' && text[k] <= '9') {
                ticks = ticks * 10 + (text[k] - '0');
                if (decimals >= 0)
                    ++decimals;
            }
        }
        for (; decimals < decimals_; ++decimals)
            ticks *= 10;
        return text[0] == '-' ? -ticks : ticks;
    }

    ZeroOffset zero_;
    size_t (*format_)(double, char *) = FormatGcodeNumber;
    int decimals_ = 4;
    double unitsPerInch_ = 1;
    double ticksPerUnit_ = kTicksPerInch;
    double ticksPerInch_ = kTicksPerInch;
};

// One straight move of the path, between two tool positions of a sweep, and the passes the
// sweep had finished when it began.
struct Leg {
    GridPoint from;
    GridPoint to;
    int pass = 0;

    int64_t Steps() const { return std::max(std::llabs(to.x - from.x), std::llabs(to.y - from.y)); }
    // The grid point k steps along the move: along its longer axis one tick per step, the other
    // coordinate rounded to the nearest tick of the straight line.
    GridPoint At(int64_t k) const
    {
        const int64_t n = Steps();
        if (n == 0)
            return from;
        const auto along = [&](int64_t a, int64_t b) {
            return a + static_cast<int64_t>(std::llround(double(b - a) * double(k) / double(n)));
        };
        return {along(from.x, to.x), along(from.y, to.y)};
    }
};

// The direction of a move for merging: moves along one axis in one sense continue each other.
int Direction(const GridPoint &a, const GridPoint &b)
{
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    if (dy == 0)
        return dx > 0 ? 1 : 2;
    if (dx == 0)
        return dy > 0 ? 3 : 4;
    return 0;
}

// The tool positions of one sweep, as Make NC visits them (same 32-bit arithmetic, same turns
// and ends), written to the output grid: a point equal to the one before is left out, and a
// position that only continues a pass in its own direction replaces the one before it.
struct SweepPath {
    std::vector<GridPoint> points;
    std::vector<int> passes;
};

SweepPath SweepPoints(const OutputGrid &out, float sizeX, float sizeY, float stepAlong,
                      float stepAcross, Sweep sweep)
{
    const bool horizontal = sweep == Sweep::Horizontal;
    float x = static_cast<float>(kEdgeInset);
    float y = static_cast<float>(kEdgeInset);
    float &along = horizontal ? x : y;
    float &across = horizontal ? y : x;
    const float alongSize = horizontal ? sizeX : sizeY;
    const float acrossSize = horizontal ? sizeY : sizeX;
    // The horizontal sweep turns when X falls below 0, the vertical one below 0.001.
    const float lowLimit = horizontal ? 0.0f : static_cast<float>(kEdgeInset);
    SweepPath path;
    int pass = 0;
    const auto add = [&] {
        const GridPoint p{out.TicksX(x), out.TicksY(y)};
        auto &pts = path.points;
        if (!pts.empty() && pts.back() == p)
            return;
        const size_t n = pts.size();
        if (n >= 2 && Direction(pts[n - 2], pts[n - 1]) != 0 &&
            Direction(pts[n - 2], pts[n - 1]) == Direction(pts[n - 1], p)) {
            pts.back() = p;
            path.passes.back() = pass;
            return;
        }
        pts.push_back(p);
        path.passes.push_back(pass);
    };
    while (across < acrossSize || along < alongSize) {
        if (along < lowLimit) {
            ++pass;
            stepAlong = std::fabs(stepAlong);
            along = static_cast<float>(kEdgeInset);
            add();
            across = static_cast<float>(double(across) + stepAcross);
        }
        if (along > alongSize) {
            ++pass;
            stepAlong = -std::fabs(stepAlong);
            along = static_cast<float>(double(alongSize) - kEdgeInset);
            add();
            across = static_cast<float>(double(across) + stepAcross);
        }
        if (across < acrossSize)
            add();
        along = static_cast<float>(double(along) + stepAlong);
    }
    return path;
}

// What bounds the cut over every step of a move.
class BandMaker {
public:
    BandMaker(const DepthGrid &grid, const OutputGrid &out, const Cutter &cutter, double tolerance,
              double floorZ)
        : grid_(grid), out_(out), pyramid_(grid), cutter_(cutter), tolerance_(tolerance),
          floorZ_(floorZ)
    {
    }

    std::vector<Band> Bands(const Leg &leg) const
    {
        const int64_t n = leg.Steps();
        std::vector<Band> bands(static_cast<size_t>(n));
        if (leg.from.x == leg.to.x || leg.from.y == leg.to.y) {
            // Along an axis: the exact highest height over every step.
            const bool alongX = leg.from.y == leg.to.y;
            const int64_t start =
                alongX ? std::min(leg.from.x, leg.to.x) : std::min(leg.from.y, leg.to.y);
            thread_local std::vector<double> s;
            s.resize(static_cast<size_t>(n) + 1);
            for (int64_t k = 0; k <= n; ++k)
                s[size_t(k)] = alongX ? out_.X(start + k) : out_.Y(start + k);
            const AxisLine line{alongX, alongX ? out_.Y(leg.from.y) : out_.X(leg.from.x)};
            std::vector<double> highest = IntervalMaxima(pyramid_, cutter_, line, s);
            const bool backward = alongX ? leg.to.x < leg.from.x : leg.to.y < leg.from.y;
            if (backward)
                std::reverse(highest.begin(), highest.end());
            // The cut keeps at or above the highest height of each tick and at most the
            // tolerance above the highest height within a tick of it: a steep slope or a jump
            // is then followed by a sloping line, not by a stair of vertical moves. A tick of a
            // dip one or two ticks wide keeps to its own height: where one pixel leaves the
            // cutter's reach a tick or two before the next enters it, the cutter goes down into
            // the dip and carves the whole disc the lower height allows, rather than bridging it
            // and leaving the disc up to a pixel's depth too high.
            // Beyond the ends of the move a tick counts as higher: the move's end is a corner
            // of the path, and a dip there is one too.
            const double beyond = std::numeric_limits<double>::infinity();
            const auto height = [&](int64_t k) {
                return k >= 0 && k < n ? highest[size_t(k)] : beyond;
            };
            for (int64_t k = 0; k < n; ++k) {
                const size_t at = size_t(k);
                const double before = height(k - 1), own = height(k), after = height(k + 1);
                const bool dip =
                    (own < before && own < after) ||
                    (own < before && std::max(own, after) < std::min(before, height(k + 2))) ||
                    (own < after && std::max(before, own) < std::min(height(k - 2), after));
                const double near = dip ? own
                                        : std::max({before < beyond ? before : own, own,
                                                    after < beyond ? after : own});
                bands[at] = {std::max(highest[at], floorZ_), std::max(near, floorZ_) + tolerance_};
            }
        } else {
            Slanted(leg, 0, n, bands);
        }
        return bands;
    }

private:
    Band Exact(double highest) const
    {
        const double low = std::max(highest, floorZ_);
        return {low, low + tolerance_};
    }

    // A slanted move (the closing move of a sweep): its grid points, and so the written lines
    // between them, lie within a tick of its straight line, so every bound is taken over the
    // chord with a tick to spare. A run of steps whose heights lie within half the tolerance of
    // each other shares one band; other runs are halved, down to single steps.
    void Slanted(const Leg &leg, int64_t first, int64_t last, std::vector<Band> &bands) const
    {
        const GridPoint a = leg.At(first), b = leg.At(last);
        const HeightBounds h =
            SegmentHeightBoundsFast(pyramid_, cutter_, out_.X(a.x), out_.Y(a.y), out_.X(b.x),
                                    out_.Y(b.y), 1 / out_.TicksPerInch());
        const double low = std::max(h.upper, floorZ_);
        const double lowest = std::max(h.lower, floorZ_);
        if (last - first == 1 || low <= lowest + tolerance_ / 2) {
            const double high = last - first == 1 ? low + tolerance_ : lowest + tolerance_;
            for (int64_t k = first; k < last; ++k)
                bands[size_t(k)] = {low, high};
            return;
        }
        const int64_t middle = first + (last - first) / 2;
        Slanted(leg, first, middle, bands);
        Slanted(leg, middle, last, bands);
    }

    const DepthGrid &grid_;
    const OutputGrid &out_;
    HeightPyramid pyramid_;
    Cutter cutter_;
    double tolerance_;
    double floorZ_;
};

// Writes the path's points as program lines and draws them on the preview.
class PathWriter {
public:
    PathWriter(EngineState &s, const ProgramForm &form, const OutputGrid &out, int repeatG01,
               float tiltDegrees)
        : s_(s), form_(form), out_(out), word_(repeatG01 == 1 ? "G01 " : "")
    {
        tilt_ = tilts_.For(tiltDegrees);
    }

    void SetCanvas(MillCanvas &canvas) { canvas_ = &canvas; }

    // The approach of a sweep: up, across at rapid, down to the first point.
    void Approach(const GridPoint &p, int64_t z)
    {
        DrawStartMarker(Screen(p, z), *canvas_);
        AppendNumberedLine(s_, form_.ApproachLine());
        AppendNumberedLine(s_, "G00 X" + out_.Text(p.x) + " Y" + out_.Text(p.y));
        AppendNumberedLine(s_, "G01 ", MoveText(p, z));
    }

    // A feed move to p at height z (ticks); false when the program is full.
    bool Move(const GridPoint &p, int64_t z)
    {
        const ScreenPoint screen = Screen(p, z);
        canvas_->LineTo(CanvasPos(screen.x), CanvasPos(screen.y));
        AppendNumberedLine(s_, word_, MoveText(p, z));
        return !s_.ProgramFull;
    }

private:
    std::string MoveText(const GridPoint &p, int64_t z)
    {
        return "X" + out_.Text(p.x) + " Y" + out_.Text(p.y) + " Z" + out_.Text(z);
    }

    ScreenPoint Screen(const GridPoint &p, int64_t z)
    {
        // The preview draws a depth as a fraction of the cut depth, as for the other modes.
        const float fraction =
            s_.CutDepth != 0 ? static_cast<float>(-out_.Z(z) / s_.CutDepth) : 0.0f;
        return ProjectPoint({static_cast<float>(out_.X(p.x)), static_cast<float>(out_.Y(p.y)),
                             s_.SizeX, s_.SizeY, fraction, s_.CutDepth},
                            tilt_, canvas_->Width(), canvas_->Height());
    }

    EngineState &s_;
    const ProgramForm &form_;
    const OutputGrid &out_;
    std::string word_;
    TiltCache tilts_;
    Tilt tilt_;
    MillCanvas *canvas_ = nullptr;
};

// The written path of one leg. Where it starts is decided by the bands on either side of its
// first point alone, and it ends where the next leg starts when it can, so each leg is fitted on
// its own and the program does not depend on the number of threads.
struct LegPath {
    int64_t startZ = 0;
    std::vector<BandVertex> vertices;
};

// The paths of a sweep's legs, a batch at a time: the bands of a batch and of the leg after it
// (whose start the batch's last leg ends at) on threads, then the fitting on threads.
class LegPaths {
public:
    LegPaths(const BandMaker &maker, const std::vector<Leg> &legs, double ticksPerInch, int threads)
        : maker_(maker), legs_(legs), bands_(legs.size()), ready_(legs.size(), false),
          starts_(legs.size(), 0), ticksPerInch_(ticksPerInch), threads_(threads)
    {
    }

    // The path of leg k; legs are asked for in order.
    const LegPath &Path(size_t k)
    {
        if (k < first_ || k >= first_ + paths_.size())
            Prepare(k);
        return paths_[k - first_];
    }

private:
    void Prepare(size_t first)
    {
        const size_t batch = size_t(std::max(8, 4 * threads_));
        const size_t last = std::min(first + batch, legs_.size());
        ParallelFor(first, std::min(last + 1, legs_.size()), threads_, NeverStop(), [&](size_t k) {
            if (!ready_[k])
                bands_[k] = maker_.Bands(legs_[k]);
        });
        std::fill(ready_.begin() + std::ptrdiff_t(first),
                  ready_.begin() + std::ptrdiff_t(std::min(last + 1, legs_.size())), true);
        // Where each leg starts: at the lowest height both the last band of the leg before and its
        // own first band allow, or at the lowest its own band allows where they do not meet.
        // (The batch's first leg had its start worked out with the batch before.)
        for (size_t k = first == 0 ? 0 : first + 1; k < std::min(last + 1, legs_.size()); ++k) {
            const Band &own = bands_[k].front();
            starts_[k] = StartHeight(own, ticksPerInch_);
            if (k > 0) {
                const Band &before = bands_[k - 1].back();
                const int64_t low = TicksAtOrAbove(std::max(before.low, own.low), ticksPerInch_);
                if (low <= TicksAtOrBelow(std::min(before.high, own.high), ticksPerInch_))
                    starts_[k] = low;
            }
        }
        first_ = first;
        paths_.assign(last - first, LegPath{});
        ParallelFor(first, last, threads_, NeverStop(), [&](size_t k) {
            LegPath &path = paths_[k - first];
            path.startZ = starts_[k];
            std::optional<int64_t> endZ;
            if (k + 1 < legs_.size())
                endZ = starts_[k + 1];
            path.vertices = FitPolyline(bands_[k], path.startZ, ticksPerInch_, endZ);
        });
        for (size_t k = first; k < last; ++k)
            std::vector<Band>().swap(bands_[k]);
    }

    const BandMaker &maker_;
    const std::vector<Leg> &legs_;
    std::vector<std::vector<Band>> bands_;
    std::vector<bool> ready_;
    std::vector<int64_t> starts_;
    double ticksPerInch_;
    int threads_;
    size_t first_ = 0;
    std::vector<LegPath> paths_;
};

DepthGrid GridOfPicture(const PictureRaster &picture, double sizeX, double sizeY, double depth)
{
    // Without a picture every point is white, as in the other modes.
    if (picture.Width() < 1 || picture.Height() < 1)
        return DepthGrid(1, 1, sizeX, sizeY, depth);
    DepthGrid grid(picture.Width(), picture.Height(), sizeX, sizeY, depth);
    // A row at a time: one call for all its pixels.
    const int width = grid.Width();
    std::vector<int> xs(static_cast<size_t>(width)), ys(xs.size()), colors(xs.size());
    for (int i = 0; i < width; ++i)
        xs[size_t(i)] = i;
    for (int j = 0; j < grid.Height(); ++j) {
        std::fill(ys.begin(), ys.end(), j);
        picture.Pixels(xs.data(), ys.data(), width, colors.data());
        for (int i = 0; i < width; ++i)
            grid.SetLevel8(i, j, colors[size_t(i)] & 0xFF);
    }
    return grid;
}

std::string SweepName(Sweep sweep)
{
    return sweep == Sweep::Horizontal ? "horizontal" : "vertical";
}

} // namespace

std::string ToleranceRefusal(double tolerance, LengthUnit unit)
{
    if (!(tolerance >= kSmallestTolerance && tolerance <= kLargestTolerance)) {
        return "Tolerance must lie between " + LengthText(kSmallestTolerance, unit) + " and " +
               LengthText(kLargestTolerance, unit) +
               (unit == LengthUnit::Millimetre ? " mm." : " inch.");
    }
    return std::string();
}

MakeNcOutcome MakeExactNc(EngineState &s, const ExactJobInputs &inputs, JobHost &host)
{
    // Every setting is read here, once: nothing changed while the job runs reaches it.
    const int offsetMode = s.OffsetMode;
    const int alongDivisor = s.AlongDivisor;
    const int acrossDivisor = s.AcrossDivisor;
    const int repeatG01 = s.RepeatG01;
    const float tiltDegrees = s.TiltDegrees;
    const bool wanted[2] = {host.SweepWanted(Sweep::Horizontal), host.SweepWanted(Sweep::Vertical)};

    if (offsetMode != 1 && offsetMode != 2)
        return {MakeNcResult::Refused,
                "Exact works with End Mill Offset or Ball Mill Offset, not with No Offset.",
                s.NcLineCount, 0, std::nullopt};
    const ProgramConventions &conventions = inputs.texts.conventions;
    if (std::string why = ToleranceRefusal(inputs.tolerance, conventions.unit); !why.empty())
        return {MakeNcResult::Refused, why, s.NcLineCount, 0, std::nullopt};

    const std::array<std::optional<float>, 4> parsed = ParseJobSizes(inputs.texts);
    if (const std::optional<JobValues> values = JobValuesOf(parsed)) {
        std::string why = RefusalReason(*values, alongDivisor, acrossDivisor, wanted[0], wanted[1],
                                        conventions.unit);
        if (!why.empty())
            return {MakeNcResult::Refused, why, s.NcLineCount, 0, std::nullopt};
    }

    host.Canvas().SetPenColor(kBlack);
    host.Canvas().SetBrushColor(kWhite);
    StartNewProgram(s);
    ProgramForm form(conventions, parsed[0].value_or(0), parsed[1].value_or(0));
    AppendProgramHeader(s, form, inputs.texts.texts.at(JobBox::Speed),
                        inputs.texts.texts.at(JobBox::Feed));
    float *fields[] = {&s.SizeX, &s.SizeY, &s.CutDepth, &s.CutterDiameter};
    for (int i = 0; i < 4; ++i) {
        if (!parsed[i])
            return {MakeNcResult::BadText, std::string(), s.NcLineCount, 0, std::nullopt};
        *fields[i] = *parsed[i];
    }
    const OutputGrid out(form);
    const double ticksPerInch = out.TicksPerInch();

    // What the program is made from: the simulated relief carves it with the offset's cutter.
    JobValues made{s.SizeX, s.SizeY, s.CutDepth, s.CutterDiameter};
    made.offsetMode = offsetMode;
    made.horizontal = wanted[0];
    made.vertical = wanted[1];
    made.pictureKey = host.Picture().Key();
    const DepthGrid grid = inputs.depthMap.width > 0
                               ? DepthGrid(inputs.depthMap, s.SizeX, s.SizeY, s.CutDepth)
                               : GridOfPicture(host.Picture(), s.SizeX, s.SizeY, s.CutDepth);
    const Cutter cutter = made.CutterMade();
    // Where no pixel lies under the cutter (beyond the area), the cut goes no deeper than black.
    const double floorZ = std::min(0.0, -double(s.CutDepth));
    const BandMaker maker(grid, out, cutter, inputs.tolerance, floorZ);
    const int threads = ThreadCount(inputs.threads);

    const float stepAlong = static_cast<float>(double(s.CutterDiameter) / alongDivisor);
    const float stepAcross = static_cast<float>(double(s.CutterDiameter) / acrossDivisor);
    s.StepAlong = stepAlong;
    s.StepAcross = stepAcross;
    struct SweepLegs {
        Sweep sweep;
        SweepPath path;
        std::vector<Leg> legs;
    };
    std::vector<SweepLegs> sweeps;
    size_t totalLegs = 0;
    for (Sweep sweep : {Sweep::Horizontal, Sweep::Vertical}) {
        if (!wanted[sweep == Sweep::Horizontal ? 0 : 1])
            continue;
        SweepLegs run{sweep, SweepPoints(out, s.SizeX, s.SizeY, stepAlong, stepAcross, sweep), {}};
        for (size_t k = 1; k < run.path.points.size(); ++k)
            run.legs.push_back({run.path.points[k - 1], run.path.points[k], run.path.passes[k]});
        totalLegs += run.legs.size();
        sweeps.push_back(std::move(run));
    }

    PathWriter writer(s, form, out, repeatG01, tiltDegrees);
    MakeNcOutcome outcome;
    s.LineLimit = kNcCapacity - kTrailerLines;
    size_t legsDone = 0;
    const auto share = [&] { return totalLegs > 0 ? double(legsDone) / totalLegs : 1.0; };
    bool ended = false;
    for (const SweepLegs &run : sweeps) {
        if (run.path.points.empty())
            continue;
        writer.SetCanvas(host.Canvas());
        const GridPoint start = run.path.points.front();
        LegPaths paths(maker, run.legs, ticksPerInch, threads);
        int64_t z;
        if (run.legs.empty()) {
            const double h = DropCutterPlain(grid, cutter, out.X(start.x), out.Y(start.y));
            z = TicksAtOrAbove(std::max(h, floorZ), ticksPerInch);
        } else {
            z = paths.Path(0).startZ;
        }
        writer.Approach(start, z);
        int pass = 0;
        int passesDone = 0;
        for (size_t k = 0; k < run.legs.size() && !ended; ++k) {
            const Leg &leg = run.legs[k];
            if (leg.pass != pass) {
                pass = leg.pass;
                const TurnAnswer answer =
                    host.Turn({run.sweep, passesDone, s.NcLineCount, share()});
                if (answer == TurnAnswer::Abandon) {
                    s.LineLimit = kNcCapacity;
                    return {MakeNcResult::Abandoned, std::string(), s.NcLineCount, share(), made};
                }
                if (answer == TurnAnswer::Stop) {
                    outcome.result = MakeNcResult::Stopped;
                    outcome.message = "Make NC was stopped in the " + SweepName(run.sweep) +
                                      " sweep after " +
                                      std::to_string(static_cast<int>(share() * 100)) +
                                      "% of the passes; the program ends there with the "
                                      "retract and stop lines.";
                    ended = true;
                    break;
                }
                ++passesDone;
                writer.SetCanvas(host.Canvas());
            }
            const LegPath &path = paths.Path(k);
            bool room = true;
            if (z != path.startZ) {
                z = path.startZ;
                room = writer.Move(leg.from, z);
            }
            for (const BandVertex &v : path.vertices) {
                if (!room)
                    break;
                z = v.z;
                room = writer.Move(leg.At(v.step), z);
            }
            ++legsDone;
            if (!room) {
                outcome.result = MakeNcResult::CutShort;
                outcome.message = "The program reached 1,000,000 lines and was cut short in the " +
                                  SweepName(run.sweep) + " sweep after " +
                                  std::to_string(static_cast<int>(share() * 100)) +
                                  "% of the passes; it ends there with the retract and stop "
                                  "lines.";
                ended = true;
            }
        }
        if (ended)
            break;
    }
    outcome.progress = outcome.result == MakeNcResult::Finished ? 1 : share();
    outcome.values = made;
    s.LineLimit = kNcCapacity;
    s.ProgramFull = false;
    AppendProgramTrailer(s, form);
    outcome.lineCount = s.NcLineCount;
    return outcome;
}
