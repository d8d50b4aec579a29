#include "roughing/ProtectedSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

DepthGrid ReliefOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                          double cutDepth)
{
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        // Without a picture every point reads as white.
        return DepthGrid(1, 1, sizeX, sizeY, cutDepth);
    }
    DepthGrid relief(picture.Width(), picture.Height(), sizeX, sizeY, cutDepth);
    for (int j = 0; j < picture.Height(); ++j) {
        for (int i = 0; i < picture.Width(); ++i) {
            // The engine reads only the red byte.
            relief.SetLevel8(i, j, picture.Pixel(i, j) & 0xff);
        }
    }
    return relief;
}

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Distance from t to the closed interval [a, b].
double Gap(double t, double a, double b)
{
    return t < a ? a - t : (t > b ? t - b : 0.0);
}

// The first n of 0..count - 1 for which the monotone test holds (count when none does).
template <typename Test> int FirstAtOrAfter(int count, Test test)
{
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (test(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// A pixel that may be highest over the pieces ka..kb of the line.
struct Reach {
    long ka;
    long kb;
    double z;
};

// The highest of the reaches over each piece k0..k1 - 1, into out (-infinity where none is).
void Envelope(std::vector<Reach> &reaches, long k0, long k1, double *out)
{
    std::sort(reaches.begin(), reaches.end(),
              [](const Reach &a, const Reach &b) { return a.ka < b.ka; });
    // The reaches begun so far, highest on top; those ended are dropped when they come up.
    const auto lower = [](const Reach &a, const Reach &b) { return a.z < b.z; };
    std::vector<Reach> heap;
    size_t next = 0;
    long k = k0;
    while (k < k1) {
        while (next < reaches.size() && reaches[next].ka <= k) {
            heap.push_back(reaches[next++]);
            std::push_heap(heap.begin(), heap.end(), lower);
        }
        while (!heap.empty() && heap.front().kb < k) {
            std::pop_heap(heap.begin(), heap.end(), lower);
            heap.pop_back();
        }
        long end = next < reaches.size() ? std::min(k1, reaches[next].ka) : k1;
        if (heap.empty()) {
            std::fill(out + (k - k0), out + (end - k0), kNone);
        } else {
            // The highest holds until it ends or a new reach begins.
            end = std::min(end, heap.front().kb + 1);
            std::fill(out + (k - k0), out + (end - k0), heap.front().z);
        }
        k = std::max(end, k + 1);
    }
}

// The pixels within reach of a line: lineCount lines of pixels across it (pixel rows for a line
// along X), line m at distance whose half-chord (how far along the tool's line the cutter reaches
// into it) is w(m); pixel n of a line spans [lo(n), hi(n)] along the tool's line, increasing with
// n, at height z(m, n). For each pixel only the line that reaches it farthest with the highest
// height so far counts: the lines are taken widest first, and a pixel of a narrower line counts
// only where it stands higher than all wider ones at that place.
template <typename W, typename Lo, typename Hi, typename Z>
std::vector<Reach> Reaches(int lineCount, W w, int count, Lo lo, Hi hi, Z z, long k0, long k1,
                           double g)
{
    std::vector<int> order(static_cast<size_t>(lineCount));
    for (int m = 0; m < lineCount; ++m) {
        order[size_t(m)] = m;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return w(a) > w(b); });
    std::vector<double> highest(size_t(count), kNone);
    std::vector<Reach> reaches;
    if (lineCount == 0) {
        return reaches;
    }
    // Only the pixels whose reach can meet the pieces asked for: a short line (a step between
    // two passes) looks at a few pixels along it, not at all of them.
    const double widest = w(order[0]);
    const int nFirst = FirstAtOrAfter(count, [&](int n) { return hi(n) + widest >= k0 * g - g; });
    const int nEnd = FirstAtOrAfter(count, [&](int n) { return lo(n) - widest > k1 * g + g; });
    for (int m : order) {
        const double reach = w(m);
        for (int n = nFirst; n < nEnd; ++n) {
            const double h = z(m, n);
            if (!(h > highest[size_t(n)])) {
                continue;
            }
            highest[size_t(n)] = h;
            // The pieces that meet [lo - w, hi + w], slightly widened so that rounding never
            // drops one.
            const long ka = std::max(k0, long(std::ceil((lo(n) - reach) / g - 1 - 1e-9)));
            const long kb = std::min(k1 - 1, long(std::floor((hi(n) + reach) / g + 1e-9)));
            if (ka <= kb) {
                reaches.push_back({ka, kb, h});
            }
        }
    }
    return reaches;
}

} // namespace

ProtectedSurface::ProtectedSurface(const DepthGrid &relief, double stock, double r)
    : relief_(relief), stock_(stock), cutter_{CutterShape::Flat, r}
{
}

void ProtectedSurface::LineHeights(LineAxis axis, double fixed, long k0, long k1, double g,
                                   double *out) const
{
    const DepthGrid &p = relief_;
    const double r = cutter_.radius;
    // The lines of pixels across the tool's line within reach, and their half-chords.
    std::vector<int> lines;
    std::vector<double> chords;
    const bool alongX = axis == LineAxis::AlongX;
    const int across = alongX ? p.Height() : p.Width();
    for (int m = 0; m < across; ++m) {
        const Box box = alongX ? p.PixelBox(0, m) : p.PixelBox(m, 0);
        const double d = alongX ? Gap(fixed, box.bottom, box.top) : Gap(fixed, box.left, box.right);
        if (d <= r) {
            lines.push_back(m);
            chords.push_back(std::sqrt(r * r - d * d));
        }
    }
    const auto w = [&](int m) { return chords[size_t(m)]; };
    std::vector<Reach> reaches;
    if (alongX) {
        reaches = Reaches(
            int(lines.size()), w, p.Width(), [&](int i) { return p.ColumnLeft(i); },
            [&](int i) { return p.ColumnLeft(i + 1); },
            [&](int m, int i) { return p.Z(i, lines[size_t(m)]) + stock_; }, k0, k1, g);
    } else {
        // Along Y the pixels run upward from the bottom row.
        const int h = p.Height();
        reaches = Reaches(
            int(lines.size()), w, h, [&](int n) { return p.RowBottom(h - 1 - n); },
            [&](int n) { return p.RowBottom(h - 2 - n); },
            [&](int m, int n) { return p.Z(lines[size_t(m)], h - 1 - n) + stock_; }, k0, k1, g);
    }
    Envelope(reaches, k0, k1, out);
}

double ProtectedSurface::At(double x, double y) const
{
    return DropCutterPlain(relief_, cutter_, x, y) + stock_;
}
