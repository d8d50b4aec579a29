#include "roughing/RoughingPlan.h"

#include "words/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Z in steps (of step inches) at or above z (inches): the written height never lies below the
// planned one by more than the rounding of the arithmetic that planned it.
int64_t StepsAtOrAbove(double z, double step)
{
    // A height within a millionth of a step above a step counts as on it: the arithmetic that
    // made it (a pixel's depth, the stock) rounds by far less than a step.
    int64_t steps = int64_t(std::ceil(z / step - 1e-6));
    return steps;
}

double Inches(int64_t steps, double step)
{
    return double(steps) * step;
}

// One straight part of a layer's path: along X at y = fixed, or along Y at x = fixed, from
// `from` to `to` (steps); its pieces of one step are numbered from firstPiece on.
struct Leg {
    bool alongX;
    int64_t fixed;
    int64_t from;
    int64_t to;
    int64_t firstPiece;

    int64_t Length() const { return std::llabs(to - from); }
};

// The path every layer follows: the passes along X from Y 0 to SizeY, joined at their ends by
// steps along Y. A vertex is a position on it (0 to Pieces()), a piece the step between vertex
// v and v + 1; each piece knows the highest the protected surface reaches over it.
class LayerPath {
public:
    LayerPath(const ProtectedSurface &surface, const RoughingGeometry &g,
              const std::vector<int64_t> &passes)
    {
        int64_t pieces = 0;
        for (size_t r = 0; r < passes.size(); ++r) {
            const bool forward = r % 2 == 0;
            const int64_t start = forward ? 0 : g.columns;
            const int64_t end = forward ? g.columns : 0;
            AddLeg({true, passes[r], start, end, pieces}, pieces);
            if (r + 1 < passes.size()) {
                AddLeg({false, end, passes[r], passes[r + 1], pieces}, pieces);
            }
        }
        // Every vertex is written below: no time is spent clearing them first.
        height_ = std::make_unique_for_overwrite<double[]>(size_t(pieces) + 1);
        vertices_ = pieces + 1;
        // Every layer asks the height at vertices: each is the higher of the two pieces that
        // meet there. A leg gives those inside it, and its first and last pieces for the
        // vertices where it meets the legs before and after.
        std::vector<double> legFirst(legs_.size());
        std::vector<double> legLast(legs_.size());
        struct LegScratch {
            std::vector<double> line;
            LineWorkspace workspace;
        };
        // The legs are independent of each other: they are shared out among the cores.
        std::vector<LegScratch> scratches(size_t(ThreadCount(0)));
        ParallelFor(0, legs_.size(), 0, NeverStop(), [&](size_t l, int thread) {
            LegScratch &scratch = scratches[size_t(thread)];
            const Leg &leg = legs_[l];
            const int64_t lo = std::min(leg.from, leg.to);
            const int64_t n = leg.Length();
            std::vector<double> &line = scratch.line;
            line.resize(static_cast<size_t>(n));
            surface.LineHeights(leg.alongX ? LineAxis::AlongX : LineAxis::AlongY,
                                Inches(leg.fixed, g.step), long(lo), long(lo + n), g.step,
                                line.data(), scratch.workspace);
            // Piece m of the leg runs from from + m * dir to from + (m + 1) * dir.
            const auto piece = [&](int64_t m) {
                return line[size_t(leg.to > leg.from ? m : n - 1 - m)];
            };
            for (int64_t m = 1; m < n; ++m) {
                height_[size_t(leg.firstPiece + m)] = VertexHeight(piece(m - 1), piece(m));
            }
            legFirst[l] = piece(0);
            legLast[l] = piece(n - 1);
        });
        const int64_t last = pieces;
        for (size_t l = 0; l < legs_.size(); ++l) {
            height_[size_t(legs_[l].firstPiece)] = l == 0
                                                       ? VertexHeight(kNoHeight, legFirst[l], false)
                                                       : VertexHeight(legLast[l - 1], legFirst[l]);
        }
        height_[size_t(last)] =
            legs_.empty() ? kNoHeight : VertexHeight(legLast.back(), kNoHeight, true, false);
        const size_t blocks = size_t(last / kBlock) + 1;
        blockLow_.resize(blocks);
        blockHigh_.resize(blocks);
        constexpr size_t kBlocksAtOnce = 1024;
        ParallelFor(
            0, (blocks + kBlocksAtOnce - 1) / kBlocksAtOnce, 0, NeverStop(), [&](size_t part) {
                for (size_t b = part * kBlocksAtOnce;
                     b < std::min(blocks, (part + 1) * kBlocksAtOnce); ++b) {
                    const int64_t first = int64_t(b) * kBlock;
                    double low = Vertex(first);
                    double high = low;
                    for (int64_t v = first + 1; v < std::min(first + kBlock, last + 1); ++v) {
                        low = std::min(low, Vertex(v));
                        high = std::max(high, Vertex(v));
                    }
                    blockLow_[b] = low;
                    blockHigh_[b] = high;
                }
            });
        corner_.assign(size_t(last) + 1, 0);
        for (const Leg &leg : legs_) {
            if (leg.firstPiece > 0) {
                corner_[size_t(leg.firstPiece)] = 1;
            }
        }
    }

    int64_t Pieces() const { return vertices_ - 1; }
    // The highest the surface reaches at vertex v: over both pieces that meet there.
    double Vertex(int64_t v) const { return height_[size_t(v)]; }
    // The lowest vertex height.
    double Lowest() const { return *std::min_element(blockLow_.begin(), blockLow_.end()); }
    // The highest vertex height from vertex a to b (a <= b).
    double Highest(int64_t a, int64_t b) const
    {
        double h = kNoHeight;
        while (a <= b) {
            if (a % kBlock == 0 && a + kBlock - 1 <= b) {
                h = std::max(h, blockHigh_[size_t(a / kBlock)]);
                a += kBlock;
            } else {
                h = std::max(h, Vertex(a));
                ++a;
            }
        }
        return h;
    }
    // The first vertex from v on, going dir (1 or -1), whose height is below limit (below) or
    // not below it (!below); -1 or Pieces() + 1 when there is none.
    int64_t Next(int64_t v, int64_t dir, double limit, bool below) const
    {
        const int64_t last = Pieces();
        const auto wanted = [&](double h) { return (h < limit) == below; };
        while (v >= 0 && v <= last) {
            // A whole block at once where none of it can be wanted.
            const bool blockStart = dir > 0 ? v % kBlock == 0 : v % kBlock == kBlock - 1;
            if (blockStart && v / kBlock < int64_t(blockLow_.size()) &&
                !wanted(below ? blockLow_[size_t(v / kBlock)] : blockHigh_[size_t(v / kBlock)])) {
                v += dir * kBlock;
                continue;
            }
            if (wanted(Vertex(v))) {
                return v;
            }
            v += dir;
        }
        return v < 0 ? -1 : last + 1;
    }
    // The farthest vertex u from v, going dir (1 or -1) short of vertex stop, with every
    // vertex from v to u from low to high (v itself is).
    int64_t LastWithin(int64_t v, int64_t dir, double low, double high, int64_t stop) const
    {
        int64_t u = v;
        while (u + dir != stop) {
            const int64_t next = u + dir;
            // The block that starts at next (going dir), when it lies before stop.
            const int64_t far = next + dir * (kBlock - 1);
            const bool whole = (dir > 0 ? next % kBlock == 0 : next % kBlock == kBlock - 1) &&
                               (dir > 0 ? far < stop : far > stop);
            if (whole && blockLow_[size_t(next / kBlock)] >= low &&
                blockHigh_[size_t(next / kBlock)] <= high) {
                u = far;
            } else if (Vertex(next) >= low && Vertex(next) <= high) {
                u = next;
            } else {
                break;
            }
        }
        return u;
    }
    // The first corner after vertex v going dir (1 or -1); -1 or Pieces() + 1 when none is.
    int64_t NextCorner(int64_t v, int64_t dir) const
    {
        if (dir > 0) {
            const auto it =
                std::upper_bound(legs_.begin(), legs_.end(), v, [](int64_t value, const Leg &leg) {
                    return value < leg.firstPiece;
                });
            return it == legs_.end() ? Pieces() + 1 : it->firstPiece;
        }
        const auto it =
            std::lower_bound(legs_.begin(), legs_.end(), v,
                             [](const Leg &leg, int64_t value) { return leg.firstPiece < value; });
        // The legs before it start before v; the first leg's start is no corner.
        return it == legs_.begin() || it - 1 == legs_.begin() ? -1 : (it - 1)->firstPiece;
    }
    // Whether v joins two legs (the path turns there).
    bool Corner(int64_t v) const { return corner_[size_t(v)] != 0; }
    // The corners strictly between vertices a and b.
    std::vector<int64_t> CornersBetween(int64_t a, int64_t b) const
    {
        std::vector<int64_t> corners;
        const int64_t lo = std::min(a, b);
        const int64_t hi = std::max(a, b);
        for (const Leg &leg : legs_) {
            if (leg.firstPiece > lo && leg.firstPiece < hi) {
                corners.push_back(leg.firstPiece);
            }
        }
        if (b < a) {
            std::reverse(corners.begin(), corners.end());
        }
        return corners;
    }
    // X and Y of vertex v, steps.
    void Position(int64_t v, int64_t &x, int64_t &y) const
    {
        auto it =
            std::upper_bound(legs_.begin(), legs_.end(), v,
                             [](int64_t value, const Leg &leg) { return value < leg.firstPiece; });
        const Leg &leg = *(it == legs_.begin() ? it : it - 1);
        const int64_t along = leg.from + (leg.to > leg.from ? 1 : -1) * (v - leg.firstPiece);
        x = leg.alongX ? along : leg.fixed;
        y = leg.alongX ? leg.fixed : along;
    }

private:
    // The height at a vertex between the pieces before and after it (where there are such).
    static double VertexHeight(double before, double after, bool hasBefore = true,
                               bool hasAfter = true)
    {
        double h = kNoHeight;
        if (hasBefore) {
            h = std::max(h, before);
        }
        if (hasAfter) {
            h = std::max(h, after);
        }
        return h;
    }

    void AddLeg(const Leg &leg, int64_t &pieces)
    {
        if (leg.Length() > 0) {
            legs_.push_back(leg);
            pieces += leg.Length();
        }
    }

    static constexpr double kNoHeight = -std::numeric_limits<double>::infinity();

    std::vector<Leg> legs_;
    // The highest the surface reaches at each vertex, over both pieces that meet there.
    std::unique_ptr<double[]> height_;
    int64_t vertices_ = 0;
    // The lowest and highest vertex heights of each block of kBlock vertices, from vertex 0: a
    // layer passes over a block at once where none of it is cut, or all of it.
    static constexpr int64_t kBlock = 64;
    std::vector<double> blockLow_;
    std::vector<double> blockHigh_;
    std::vector<uint8_t> corner_;
};

// Writes the moves of the layers into plan.
class Planner {
public:
    Planner(const LayerPath &path, const RoughingGeometry &g, RoughingPlan &plan)
        : path_(path), g_(g), plan_(plan)
    {
    }

    void Run()
    {
        double above = 0; // the height the layer before this one cut to (the block's top)
        for (size_t k = 0; k < plan_.layers.size(); ++k) {
            Layer(k == 0, above, plan_.layers[k], k % 2 == 0 ? 1 : -1);
            above = plan_.layers[k];
        }
    }

private:
    // Cuts one layer at height z where the surface lies below `above`, the height of the layer
    // before; where it does not, an earlier layer cut to the surface already. Where it lies less
    // than half the tolerance below, a cut would remove next to nothing: the block there stays
    // within one and a half tolerances of the surface.
    void Layer(bool first, double above, double z, int direction)
    {
        first_ = first;
        above_ = above;
        z_ = z;
        const int64_t last = path_.Pieces();
        const double skip = above - std::min(g_.tolerance, 0.001) / 2;
        // A stretch is a run of vertices below skip.
        for (int64_t v = direction > 0 ? 0 : last;;) {
            v = path_.Next(v, direction, skip, true);
            if (v < 0 || v > last) {
                break;
            }
            const int64_t end = path_.Next(v, direction, skip, false) - direction;
            Stretch(v, end);
            v = end + direction;
        }
    }

    // The height this layer cuts to at vertex v, inches.
    double Target(int64_t v) const { return std::max(z_, path_.Vertex(v)); }

    // The most material that can be left under the cutter at a vertex of height h before this
    // layer: the block's top before the first, else the height the layer before cut to there,
    // within the tolerance and the written step.
    double Left(double h) const
    {
        if (first_) {
            return 0;
        }
        return std::min(0.0, std::max(above_, h) + g_.tolerance + g_.step);
    }

    void Emit(RoughMoveKind kind, int64_t x, int64_t y, int64_t z)
    {
        plan_.moves.push_back({kind, x, y, z});
        x_ = x;
        y_ = y;
        zNow_ = z;
    }

    // Gets to vertex a of the path and cuts the stretch from a to b.
    void Stretch(int64_t a, int64_t b)
    {
        ++plan_.stretches;
        const int64_t entry = StepsAtOrAbove(Target(a), g_.step);
        if (vertex_ != a) {
            const int64_t lo = std::min(vertex_, a);
            const int64_t hi = std::max(vertex_, a);
            // A vertex more on each side: between two vertices the cutter stood up to a
            // tolerance above the higher. What is left grows with the height, so the most is
            // at the highest vertex.
            const double left =
                Left(path_.Highest(std::max<int64_t>(lo - 1, 0), std::min(hi + 1, path_.Pieces())));
            const int64_t clear =
                std::max({StepsAtOrAbove(left + g_.clearance, g_.step), zNow_, entry});
            // A short way over done pieces (shorter than the cutter's radius and than the way
            // up and down) is ridden over at their height instead of lifting and plunging.
            const int64_t way = hi - lo;
            if (way <= (clear - zNow_) + (clear - entry) && way <= g_.radius / g_.step) {
                Settle(vertex_);
                Follow(vertex_, b);
                return;
            }
            ++plan_.lifts;
            int64_t ax = 0;
            int64_t ay = 0;
            path_.Position(a, ax, ay);
            const std::vector<int64_t> corners = path_.CornersBetween(vertex_, a);
            // Along the path over what it left, or straight across over the block's top when
            // that is the shorter way.
            const int64_t top = std::max(clear, StepsAtOrAbove(g_.clearance, g_.step));
            const double straight = std::hypot(double(ax - x_), double(ay - y_));
            if (corners.size() <= 2 && double(way) <= straight + 2.0 * double(top - clear)) {
                if (clear > zNow_) {
                    Emit(RoughMoveKind::Rapid, x_, y_, clear);
                }
                for (int64_t c : corners) {
                    int64_t cx = 0;
                    int64_t cy = 0;
                    path_.Position(c, cx, cy);
                    Emit(RoughMoveKind::Rapid, cx, cy, clear);
                }
            } else if (top > zNow_) {
                Emit(RoughMoveKind::Rapid, x_, y_, top);
            }
            Emit(RoughMoveKind::Rapid, ax, ay, zNow_);
            vertex_ = a;
        }
        Settle(a);
        Follow(a, b);
    }

    // At vertex v: down to this layer's height there from above, at the plunge feed, or up.
    void Settle(int64_t v)
    {
        const int64_t z = StepsAtOrAbove(Target(v), g_.step);
        if (z < zNow_) {
            Emit(RoughMoveKind::Plunge, x_, y_, z);
        } else if (z > zNow_) {
            Emit(RoughMoveKind::Rapid, x_, y_, z);
        }
    }

    // Feed moves from vertex a (where the cutter stands at this layer's height) to vertex b
    // along the path: each straight, never below the target at a vertex and at most the
    // tolerance above it, ending at every corner.
    void Follow(int64_t a, int64_t b)
    {
        const int64_t dir = b > a ? 1 : -1;
        int64_t start = a;
        double startZ = Inches(zNow_, g_.step);
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        int64_t last = a;
        // Where the run of the path ahead ends: at b or the next corner.
        int64_t stop = a;
        // A short run found is taken one vertex at a time up to here.
        int64_t shortRunEnd = a;
        for (int64_t v = a + dir; v != b + dir;) {
            if (v != b && !path_.Corner(v) && (v - shortRunEnd) * dir > 0) {
                if ((stop - v) * dir <= 0) {
                    const int64_t corner = path_.NextCorner(v, dir);
                    stop = dir > 0 ? std::min(b, corner) : std::max(b, corner);
                }
                // Over a run of vertices at one target height the band narrows steadily: it is
                // checked at the run's ends, and at the vertex where it closes, if it does.
                v = AcrossRun(v, stop, start, startZ, lo, hi, last, shortRunEnd);
            }
            const double d = double(std::llabs(v - start));
            const double target = Target(v);
            const double newLo = std::max(lo, (target - startZ) / d);
            const double newHi = std::min(hi, (target + g_.tolerance - startZ) / d);
            if (newLo <= newHi) {
                lo = newLo;
                hi = newHi;
                last = v;
                if (v != b && !path_.Corner(v)) {
                    v += dir;
                    continue;
                }
            }
            // The line from start ends at last, as low as the band allows.
            const double endZ =
                std::max(startZ + lo * double(std::llabs(last - start)), Target(last));
            int64_t x = 0;
            int64_t y = 0;
            path_.Position(last, x, y);
            const int64_t z = StepsAtOrAbove(endZ, g_.step);
            // A steep way down is a plunge, whatever the pass.
            const bool steep = zNow_ - z > std::llabs(last - start);
            Emit(steep ? RoughMoveKind::Plunge : RoughMoveKind::Feed, x, y, z);
            start = last;
            startZ = Inches(z, g_.step);
            lo = -std::numeric_limits<double>::infinity();
            hi = std::numeric_limits<double>::infinity();
            if (last == b) {
                break;
            }
            if (last == v) {
                v += dir;
            }
        }
        vertex_ = b;
    }

    // From vertex v (neither b nor a corner), on the way to stop (b or the next corner) from
    // start (at height startZ, the band of slopes lo to hi holding up to last): takes the
    // vertices after v that stand at v's target height, short of stop, into the band as
    // Follow's loop would one by one; returns the first vertex it did not take, where the loop
    // goes on. A run too short to be worth it is left to the loop: shortRunEnd is its last vertex.
    int64_t AcrossRun(int64_t v, int64_t stop, int64_t start, double startZ, double &lo, double &hi,
                      int64_t &last, int64_t &shortRunEnd) const
    {
        const int64_t dir = stop > v ? 1 : -1;
        const double target = Target(v);
        // At the layer's own height every vertex no higher is, above it those of v's height.
        const double height = path_.Vertex(v);
        const int64_t end =
            height <= z_
                ? path_.LastWithin(v, dir, -std::numeric_limits<double>::infinity(), z_, stop)
                : path_.LastWithin(v, dir, height, height, stop); // the run's last vertex
        if (std::llabs(end - v) < kShortRun) {
            shortRunEnd = end;
            return v;
        }
        // Along the run the distance d from start grows, so each bound (target - startZ) / d,
        // taken in Follow's own arithmetic, is monotone: the band at a vertex is the one at the
        // run's first vertex narrowed by the bounds at that vertex, and once closed it stays so.
        const double below = target - startZ;
        const double above = target + g_.tolerance - startZ;
        const double firstD = double(std::llabs(v - start));
        const double lo0 = std::max(lo, below / firstD);
        const double hi0 = std::min(hi, above / firstD);
        const auto band = [&](int64_t u, double &bandLo, double &bandHi) {
            const double d = double(std::llabs(u - start));
            bandLo = std::max(lo0, below / d);
            bandHi = std::min(hi0, above / d);
            return bandLo <= bandHi;
        };
        double endLo = 0;
        double endHi = 0;
        if (band(end, endLo, endHi)) {
            lo = endLo;
            hi = endHi;
            last = end;
            return end + dir;
        }
        // The band closes within the run: at the first vertex where it is closed.
        int64_t open = 0; // steps from v that keep it open (at least 0: v is taken)
        int64_t closed = std::llabs(end - v); // steps from v where it is closed
        if (!band(v, endLo, endHi)) {
            return v;
        }
        while (closed - open > 1) {
            const int64_t mid = open + (closed - open) / 2;
            if (band(v + dir * mid, endLo, endHi)) {
                open = mid;
            } else {
                closed = mid;
            }
        }
        band(v + dir * open, lo, hi);
        last = v + dir * open;
        return v + dir * closed;
    }

    // Runs shorter than this are taken one vertex at a time.
    static constexpr int64_t kShortRun = 8;

    const LayerPath &path_;
    const RoughingGeometry &g_;
    RoughingPlan &plan_;
    bool first_ = true;
    double above_ = 0;
    double z_ = 0;
    // Where the cutter stands: the work zero on the block's top at the start.
    int64_t vertex_ = 0;
    int64_t x_ = 0;
    int64_t y_ = 0;
    int64_t zNow_ = 0;
};

} // namespace

std::string RoughingRefusal(const RoughingGeometry &g)
{
    if (g.columns <= 0 || g.rows < 0) {
        return "The area is too small to rough.";
    }
    if (!(g.stepOver >= g.step)) {
        return "The roughing step-over is too small.";
    }
    if (!(g.layerDepth >= g.step)) {
        return "The roughing layer depth is too small.";
    }
    if (!(g.tolerance > 0) || !(g.clearance >= 0)) {
        return "The roughing tolerance must be above 0 and the clearance at least 0.";
    }
    const double passes = std::floor(Inches(g.rows, g.step) / g.stepOver) + 2;
    if (passes * double(g.columns) + double(g.rows) > double(kMaxRoughingPieces)) {
        return "The roughing passes would be too long: make the area smaller or the step-over "
               "larger.";
    }
    return std::string();
}

RoughingPlan PlanRoughing(const ProtectedSurface &surface, const RoughingGeometry &geometry)
{
    RoughingPlan plan;
    for (int64_t r = 0;; ++r) {
        const int64_t y = std::llround(double(r) * geometry.stepOver / geometry.step);
        if (y >= geometry.rows) {
            plan.passes.push_back(geometry.rows);
            break;
        }
        plan.passes.push_back(y);
    }
    const LayerPath path(surface, geometry, plan.passes);
    plan.deepest = path.Lowest();
    if (path.Pieces() == 0 || !(plan.deepest < 0)) {
        plan.deepest = std::max(plan.deepest, 0.0);
        return plan;
    }
    const int layers = int(std::ceil(-plan.deepest / geometry.layerDepth - 1e-9));
    for (int k = 1; k <= layers; ++k) {
        plan.layers.push_back(k == layers ? plan.deepest : plan.deepest * k / layers);
    }
    Planner(path, geometry, plan).Run();
    return plan;
}
