#include "dropcutter/Profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// The grid seen from a line: "along" pixels follow the line, "across" pixels lie beside it.
// Along an X line the along index is the column and the across index the row; along a Y line
// the along index counts rows from the bottom (along = H - 1 - row) and the across index is the
// column. Edges are taken from the grid's own formulas, so distances match DropCutterPlain's.
struct LineView {
    const DepthGrid &grid;
    bool alongX;
    int alongCount() const { return alongX ? grid.Width() : grid.Height(); }
    int acrossCount() const { return alongX ? grid.Height() : grid.Width(); }
    // Low edge of along pixel a (a = alongCount() gives the high edge of the last one).
    double AlongEdge(int a) const
    {
        return alongX ? grid.ColumnLeft(a) : grid.RowBottom(grid.Height() - 1 - a);
    }
    double AcrossLow(int c) const { return alongX ? grid.RowBottom(c) : grid.ColumnLeft(c); }
    double AcrossHigh(int c) const
    {
        return alongX ? grid.RowBottom(c - 1) : grid.ColumnLeft(c + 1);
    }
    double Z(int a, int c) const
    {
        return alongX ? grid.Z(a, c) : grid.Z(c, grid.Height() - 1 - a);
    }
};

} // namespace

void ProfilePlain(const DepthGrid &grid, const Cutter &cutter, const AxisLine &line,
                  const std::vector<double> &s, std::vector<double> &h)
{
    h.resize(s.size());
    for (size_t p = 0; p < s.size(); ++p) {
        h[p] = line.alongX ? DropCutterPlain(grid, cutter, s[p], line.at)
                           : DropCutterPlain(grid, cutter, line.at, s[p]);
    }
}

namespace {

// A pixel that may give the highest height somewhere on a stretch of the line: its box, its Z,
// and the highest height it can give anywhere on the stretch.
struct Candidate {
    double bound;
    double z;
    Box box;
};

// A block of the pyramid waiting to be looked at, and the highest height it can give.
struct Block {
    double bound;
    int level, bi, bj;
    bool operator<(const Block &other) const { return bound < other.bound; }
};

// Finds the pixels that may give the highest height somewhere on the stretch `stretch` (a box
// with no width or no height) with ends `from` and `to`, highest bound first. Looks at blocks
// from the highest bound down: a pixel within reach of both ends gives at least the lower of
// its heights there everywhere between them (its height is concave along the line), so once a
// block's bound lies below the best such floor, it and every block after it are set aside.
class CandidateFinder {
public:
    CandidateFinder(const HeightPyramid &pyramid, const Cutter &cutter)
        : pyramid_(pyramid), grid_(pyramid.Grid()), cutter_(cutter)
    {
    }

    const std::vector<Candidate> &Find(const Box &stretch, const Box &from, const Box &to)
    {
        candidates_.clear();
        blocks_.clear();
        const double r = cutter_.radius;
        const int W = grid_.Width(), H = grid_.Height();
        // Start at blocks about the size of the cutter's reach.
        const double spanPixels =
            std::max((stretch.right - stretch.left + 2 * r) * W / grid_.SizeX(),
                     (stretch.top - stretch.bottom + 2 * r) * H / grid_.SizeY());
        int level = 0;
        while (level + 1 < pyramid_.Levels() && double(2 << level) < spanPixels)
            ++level;
        const PixelWindow w = PixelsNear(grid_, stretch, r);
        floor_ = -std::numeric_limits<double>::infinity();
        from_ = from;
        to_ = to;
        for (int bj = w.j0 >> level; bj <= (w.j1 >> level); ++bj)
            for (int bi = w.i0 >> level; bi <= (w.i1 >> level); ++bi)
                Offer(level, bi, bj, stretch);
        while (!blocks_.empty() && !Beaten(blocks_.front().bound)) {
            std::pop_heap(blocks_.begin(), blocks_.end());
            const Block b = blocks_.back();
            blocks_.pop_back();
            for (int dj = 0; dj < 2; ++dj)
                for (int di = 0; di < 2; ++di)
                    if (2 * b.bi + di < pyramid_.Width(b.level - 1) &&
                        2 * b.bj + dj < pyramid_.Height(b.level - 1))
                        Offer(b.level - 1, 2 * b.bi + di, 2 * b.bj + dj, stretch);
        }
        // Those found before the floor rose past them can give the highest height nowhere.
        // (the pixel that set the floor stays: its bound is the floor itself).
        const double keep = cutter_.shape == CutterShape::Flat ? floor_ : floor_ - kMargin;
        std::erase_if(candidates_, [&](const Candidate &c) { return c.bound < keep; });
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const Candidate &a, const Candidate &b) { return a.bound > b.bound; });
        return candidates_;
    }

private:
    // Heights are computed in doubles: a ball's height between the ends may fall a few units
    // in the last place below the lower end, so there the floor is trusted only to this margin.
    // A flat end mill's height is the pixel's own Z: a bound equal to the floor gives nothing
    // more, and a plateau of equal pixels is set aside at once.
    static constexpr double kMargin = 1e-9;
    bool Beaten(double bound) const
    {
        return cutter_.shape == CutterShape::Flat ? bound <= floor_ : bound < floor_ - kMargin;
    }

    // A block that may hold a candidate waits its turn, highest bound first; a pixel is taken
    // at once: it may raise the floor.
    void Offer(int level, int bi, int bj, const Box &stretch)
    {
        const Box box = pyramid_.BlockBox(level, bi, bj);
        const double z = pyramid_.Highest(level, bi, bj);
        const double bound = PixelTipHeight(cutter_, z, BoxGapSquared(box, stretch));
        if (bound == -std::numeric_limits<double>::infinity() || Beaten(bound))
            return;
        if (level > 0) {
            blocks_.push_back({bound, level, bi, bj});
            std::push_heap(blocks_.begin(), blocks_.end());
            return;
        }
        const double low = std::min(PixelTipHeight(cutter_, z, BoxGapSquared(box, from_)),
                                    PixelTipHeight(cutter_, z, BoxGapSquared(box, to_)));
        floor_ = std::max(floor_, low);
        candidates_.push_back({bound, z, box});
    }

    const HeightPyramid &pyramid_;
    const DepthGrid &grid_;
    Cutter cutter_;
    double floor_ = 0;
    Box from_, to_;
    std::vector<Block> blocks_;
    std::vector<Candidate> candidates_;
};

} // namespace

void ProfileFast(const HeightPyramid &pyramid, const Cutter &cutter, const AxisLine &line,
                 const std::vector<double> &s, std::vector<double> &h)
{
    h.assign(s.size(), kNone);
    const DepthGrid &grid = pyramid.Grid();
    if (grid.Empty() || !(cutter.radius >= 0) || s.empty())
        return;
    const auto pointBox = [&](double v) {
        return line.alongX ? Box{v, v, line.at, line.at} : Box{line.at, line.at, v, v};
    };
    // The line is taken a stretch at a time, about two pixels long: long enough that finding
    // the candidates costs little per point, short enough that few pixels remain candidates.
    const double pixel = line.alongX ? grid.SizeX() / grid.Width() : grid.SizeY() / grid.Height();
    const double stretchLength = 4 * pixel;
    constexpr size_t kStretchPoints = 256;
    CandidateFinder finder(pyramid, cutter);
    for (size_t first = 0; first < s.size();) {
        size_t last = first;
        while (last + 1 < s.size() && last + 1 - first < kStretchPoints &&
               s[last + 1] - s[first] <= stretchLength)
            ++last;
        const Box from = pointBox(s[first]), to = pointBox(s[last]);
        const Box stretch = line.alongX ? Box{s[first], s[last], line.at, line.at}
                                        : Box{line.at, line.at, s[first], s[last]};
        const std::vector<Candidate> &candidates = finder.Find(stretch, from, to);
        for (size_t p = first; p <= last; ++p) {
            const Box at = pointBox(s[p]);
            double best = kNone;
            // A pixel gives no more at a point than its bound over the stretch.
            for (const Candidate &c : candidates) {
                if (c.bound <= best)
                    break;
                best = std::max(best, PixelTipHeight(cutter, c.z, BoxGapSquared(c.box, at)));
            }
            h[p] = best;
        }
        first = last + 1;
    }
}

std::vector<double> IntervalMaxima(const HeightPyramid &pyramid, const Cutter &cutter,
                                   const AxisLine &line, const std::vector<double> &s, bool fast)
{
    const DepthGrid &grid = pyramid.Grid();
    if (s.size() < 2)
        return {};
    // The points to evaluate: the ends of every interval and the pixel edges inside it, in
    // order; first[k] is the index of s[k] among them.
    // Kept from call to call on each thread: a pass's points fill a few hundred kilobytes, which
    // would otherwise be mapped afresh, page by page, for every pass.
    thread_local std::vector<double> points;
    thread_local std::vector<size_t> first;
    thread_local std::vector<double> h;
    points.clear();
    first.resize(s.size());
    const LineView view{grid, line.alongX};
    const int alongCount = grid.Empty() ? -1 : view.alongCount();
    int a = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        if (k > 0) {
            while (a <= alongCount && !(view.AlongEdge(a) > s[k - 1]))
                ++a;
            while (a <= alongCount && view.AlongEdge(a) < s[k]) {
                points.push_back(view.AlongEdge(a));
                ++a;
            }
        }
        first[k] = points.size();
        points.push_back(s[k]);
    }
    if (fast)
        ProfileFast(pyramid, cutter, line, points, h);
    else
        ProfilePlain(grid, cutter, line, points, h);
    std::vector<double> maxima(s.size() - 1);
    for (size_t k = 0; k + 1 < s.size(); ++k)
        maxima[k] = *std::max_element(h.begin() + ptrdiff_t(first[k]),
                                      h.begin() + ptrdiff_t(first[k + 1]) + 1);
    return maxima;
}
