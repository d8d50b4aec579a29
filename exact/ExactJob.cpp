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
#include "engine/ProgramWriter.h"
#include "engine/ProjectPoint.h"
#include "engine/SweepWalk.h"
#include "exact/Polyline.h"
#include "words/ParallelFor.h"

namespace {

// A point of the output grid, in ticks.
struct GridPoint {
    int64_t x = 0;
    int64_t y = 0;
    bool operator==(const GridPoint &) const = default;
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

// The tool positions of one sweep, as Make NC visits them, written to the output grid: a point
// equal to the one before is left out, and a position that only continues a pass in its own
// direction replaces the one before it.
struct SweepPath {
    std::vector<GridPoint> points;
    std::vector<int> passes;
    int turns = 0;
};

SweepPath SweepPoints(const ProgramGrid &out, float sizeX, float sizeY, float stepAlong,
                      float stepAcross, Sweep sweep)
{
    const bool horizontal = sweep == Sweep::Horizontal;
    float x = static_cast<float>(kEdgeInset);
    float y = static_cast<float>(kEdgeInset);
    const SweepPlace place{
        horizontal ? x : y, horizontal ? y : x,         stepAlong,
        stepAcross,         horizontal ? sizeX : sizeY, horizontal ? sizeY : sizeX};
    SweepPath path;
    int pass = 0;
    WalkSweep(
        sweep, place,
        [&] {
            ++pass;
            return true;
        },
        [&] {
            const GridPoint p{out.TicksX(x), out.TicksY(y)};
            auto &pts = path.points;
            if (!pts.empty() && pts.back() == p)
                return true;
            const size_t n = pts.size();
            if (n >= 2 && Direction(pts[n - 2], pts[n - 1]) != 0 &&
                Direction(pts[n - 2], pts[n - 1]) == Direction(pts[n - 1], p)) {
                pts.back() = p;
                path.passes.back() = pass;
                return true;
            }
            pts.push_back(p);
            path.passes.push_back(pass);
            return true;
        });
    path.turns = pass;
    return path;
}

// What bounds the cut over every step of a move.
class BandMaker {
public:
    BandMaker(const DepthGrid &grid, const ProgramGrid &out, const Cutter &cutter, double tolerance,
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
    const ProgramGrid &out_;
    HeightPyramid pyramid_;
    Cutter cutter_;
    double tolerance_;
    double floorZ_;
};

// Writes the path's points as program lines and draws them on the preview.
class PathWriter {
public:
    PathWriter(EngineState &s, ProgramWriter &writer, float tiltDegrees)
        : s_(s), writer_(writer), out_(writer.Grid())
    {
        tilt_ = tilts_.For(tiltDegrees);
    }

    void SetCanvas(MillCanvas &canvas) { canvas_ = &canvas; }

    // The approach of a sweep: up, across at rapid, down to the first point.
    void Approach(const GridPoint &p, int64_t z)
    {
        DrawStartMarker(Screen(p, z), *canvas_);
        writer_.Line(writer_.Form().ApproachLine());
        writer_.Line("G00 " + PointText(p));
        writer_.Line("G01 ", MoveText(p, z));
    }

    // A feed move to p at height z (ticks); false when the program is full.
    bool Move(const GridPoint &p, int64_t z)
    {
        const ScreenPoint screen = Screen(p, z);
        canvas_->LineTo(CanvasPos(screen.x), CanvasPos(screen.y));
        return writer_.FeedMove(MoveText(p, z));
    }

    // "X.. Y.." of the last point written, for the messages.
    const std::string &LastPoint() const { return last_; }

private:
    std::string PointText(const GridPoint &p) const
    {
        return "X" + out_.Text(p.x) + " Y" + out_.Text(p.y);
    }

    std::string MoveText(const GridPoint &p, int64_t z)
    {
        std::string point = PointText(p);
        std::string text = point + " Z" + out_.Text(z);
        if (s_.NcLineCount < s_.LineLimit)
            last_ = std::move(point);
        return text;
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
    ProgramWriter &writer_;
    const ProgramGrid &out_;
    TiltCache tilts_;
    Tilt tilt_;
    MillCanvas *canvas_ = nullptr;
    std::string last_;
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

// The tool positions of one wanted sweep and the moves between them.
struct SweepLegs {
    Sweep sweep;
    SweepPath path;
    std::vector<Leg> legs;
};

std::vector<SweepLegs> WantedSweeps(const ProgramGrid &out, const EngineState &s,
                                    const bool wanted[2])
{
    std::vector<SweepLegs> sweeps;
    for (Sweep sweep : {Sweep::Horizontal, Sweep::Vertical}) {
        if (!wanted[sweep == Sweep::Horizontal ? 0 : 1])
            continue;
        SweepLegs run{
            sweep, SweepPoints(out, s.SizeX, s.SizeY, s.StepAlong, s.StepAcross, sweep), {}};
        for (size_t k = 1; k < run.path.points.size(); ++k)
            run.legs.push_back(
                {run.path.points[k - 1], run.path.points[k], run.path.passes[k - 1]});
        sweeps.push_back(std::move(run));
    }
    return sweeps;
}

// What the exact job reads of the relief and the cutter, and how it shares the work.
struct ExactCut {
    const DepthGrid &grid;
    Cutter cutter;
    double floorZ;
    const BandMaker &maker;
    int threads;
};

// Writes the sweeps of an exact job, offering the host a turn where a pass ends, as Make NC does.
class ExactSweeps {
public:
    ExactSweeps(EngineState &s, JobHost &host, ProgramWriter &writer, const ExactCut &cut,
                const JobValues &made, int alongDivisor, int acrossDivisor)
        : s_(s), host_(host), writer_(writer), cut_(cut), path_(s, writer, s.TiltDegrees),
          made_(made), alongDivisor_(alongDivisor), acrossDivisor_(acrossDivisor)
    {
    }

    // Writes every sweep of sweeps; outcome says how the job ended (without its line count).
    MakeNcOutcome Run(const std::vector<SweepLegs> &sweeps)
    {
        MakeNcOutcome outcome;
        outcome.values = made_;
        for (const SweepLegs &run : sweeps) {
            const bool horizontal = run.sweep == Sweep::Horizontal;
            progress_.Plan(made_.sizeX, made_.sizeY, made_.cutterDiameter, alongDivisor_,
                           acrossDivisor_, horizontal, !horizontal || made_.vertical);
            if (!Write(run, outcome))
                return outcome;
            progress_.Done(run.path.turns);
        }
        outcome.progress = 1;
        return outcome;
    }

private:
    // Writes one sweep; false when the job ended in it.
    bool Write(const SweepLegs &run, MakeNcOutcome &outcome)
    {
        if (run.path.points.empty())
            return true;
        path_.SetCanvas(host_.Canvas());
        const GridPoint start = run.path.points.front();
        const ProgramGrid &out = writer_.Grid();
        LegPaths paths(cut_.maker, run.legs, out.TicksPerInch(), cut_.threads);
        int64_t z;
        if (run.legs.empty()) {
            const double h =
                DropCutterPlain(cut_.grid, cut_.cutter, out.X(start.x), out.Y(start.y));
            z = TicksAtOrAbove(std::max(h, cut_.floorZ), out.TicksPerInch());
        } else {
            z = paths.Path(0).startZ;
        }
        path_.Approach(start, z);
        int pass = 0;
        for (size_t k = 0; k < run.legs.size(); ++k) {
            const Leg &leg = run.legs[k];
            if (leg.pass != pass) {
                // The walk had turned leg.pass times when this leg began.
                pass = leg.pass;
                if (!Turn(run.sweep, pass, outcome))
                    return false;
                path_.SetCanvas(host_.Canvas());
            }
            if (!WriteLeg(leg, paths.Path(k), z)) {
                EndedEarly(outcome, false, Where(run.sweep), progress_.Share(pass));
                return false;
            }
        }
        return true;
    }

    // Offers the host the turn after pass passes; false when it ended the job there.
    bool Turn(Sweep sweep, int pass, MakeNcOutcome &outcome)
    {
        const TurnAnswer answer =
            host_.Turn({sweep, pass - 1, s_.NcLineCount, progress_.Share(pass)});
        if (answer == TurnAnswer::Abandon) {
            writer_.Abandon();
            outcome = {MakeNcResult::Abandoned, std::string(), s_.NcLineCount,
                       progress_.Share(pass - 1), made_};
            return false;
        }
        if (answer == TurnAnswer::Stop) {
            EndedEarly(outcome, true, Where(sweep), progress_.Share(pass));
            return false;
        }
        return true;
    }

    // Writes a leg's path from the height z the cutter stands at; false when the store is full.
    bool WriteLeg(const Leg &leg, const LegPath &path, int64_t &z)
    {
        if (z != path.startZ) {
            z = path.startZ;
            if (!path_.Move(leg.from, z))
                return false;
        }
        for (const BandVertex &v : path.vertices) {
            z = v.z;
            if (!path_.Move(leg.At(v.step), z))
                return false;
        }
        return true;
    }

    std::string Where(Sweep sweep) const { return SweepWhereText(sweep, path_.LastPoint()); }

    EngineState &s_;
    JobHost &host_;
    ProgramWriter &writer_;
    const ExactCut &cut_;
    PathWriter path_;
    JobValues made_;
    int alongDivisor_;
    int acrossDivisor_;
    JobProgress progress_;
};

// Why the exact job cannot run with these inputs; empty when it can.
std::string ExactRefusal(int offsetMode, const ExactJobInputs &inputs,
                         const std::array<std::optional<float>, 4> &parsed, int alongDivisor,
                         int acrossDivisor, const bool wanted[2])
{
    if (offsetMode != 1 && offsetMode != 2)
        return "Exact works with End Mill Offset or Ball Mill Offset, not with No Offset.";
    const LengthUnit unit = inputs.texts.conventions.unit;
    if (std::string why = ToleranceRefusal(inputs.tolerance, unit); !why.empty())
        return why;
    if (const std::optional<JobValues> values = JobValuesOf(parsed))
        return RefusalReason(*values, alongDivisor, acrossDivisor, wanted[0], wanted[1], unit);
    return std::string();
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
    const bool wanted[2] = {host.SweepWanted(Sweep::Horizontal), host.SweepWanted(Sweep::Vertical)};
    const std::array<std::optional<float>, 4> parsed = ParseJobSizes(inputs.texts);
    if (std::string why =
            ExactRefusal(offsetMode, inputs, parsed, alongDivisor, acrossDivisor, wanted);
        !why.empty())
        return {MakeNcResult::Refused, why, s.NcLineCount, 0, std::nullopt};

    host.Canvas().SetPenColor(kBlack);
    host.Canvas().SetBrushColor(kWhite);
    ProgramWriter writer(s, inputs.texts.conventions, parsed[0].value_or(0), parsed[1].value_or(0));
    writer.Begin(inputs.texts.texts.at(JobBox::Speed), inputs.texts.texts.at(JobBox::Feed));
    if (!StoreJobSizes(s, parsed))
        return {MakeNcResult::BadText, std::string(), s.NcLineCount, 0, std::nullopt};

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
    const BandMaker maker(grid, writer.Grid(), cutter, inputs.tolerance, floorZ);
    const ExactCut cut{grid, cutter, floorZ, maker, ThreadCount(inputs.threads)};

    const SweepSteps steps = StepsOf(s.CutterDiameter, alongDivisor, acrossDivisor);
    s.StepAlong = steps.along;
    s.StepAcross = steps.across;
    const std::vector<SweepLegs> sweeps = WantedSweeps(writer.Grid(), s, wanted);

    writer.KeepTrailerRoom();
    ExactSweeps written(s, host, writer, cut, made, alongDivisor, acrossDivisor);
    MakeNcOutcome outcome = written.Run(sweeps);
    if (outcome.result != MakeNcResult::Abandoned)
        outcome.lineCount = writer.End();
    return outcome;
}
