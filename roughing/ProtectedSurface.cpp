#include "roughing/ProtectedSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

PixelRelief ReliefOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                            double cutDepth)
{
    PixelRelief relief;
    relief.sizeX = sizeX;
    relief.sizeY = sizeY;
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        // Without a picture every point reads as white: one white pixel over the whole area.
        relief.width = 1;
        relief.height = 1;
        relief.z.assign(1, 0.0);
        return relief;
    }
    relief.width = picture.Width();
    relief.height = picture.Height();
    relief.z.resize(size_t(relief.width) * size_t(relief.height));
    for (int j = 0; j < relief.height; ++j) {
        for (int i = 0; i < relief.width; ++i) {
            // The engine reads only the red byte; a read outside counts as white.
            const int red = picture.Pixel(i, j) & 0xff;
            relief.z[size_t(j) * size_t(relief.width) + size_t(i)] =
                -(1.0 - red / 255.0) * cutDepth;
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
    for (int m : order) {
        const double reach = w(m);
        for (int n = 0; n < count; ++n) {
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

ProtectedSurface::ProtectedSurface(const PixelRelief &relief, double stock, double r)
    : relief_(relief), stock_(stock), r_(r)
{
}

void ProtectedSurface::LineHeights(LineAxis axis, double fixed, long k0, long k1, double g,
                                   double *out) const
{
    const PixelRelief &p = relief_;
    // The lines of pixels across the tool's line within reach, and their half-chords.
    std::vector<int> lines;
    std::vector<double> chords;
    const bool alongX = axis == LineAxis::AlongX;
    const int across = alongX ? p.height : p.width;
    for (int m = 0; m < across; ++m) {
        const double d = alongX ? Gap(fixed, p.Bottom(m), p.Top(m))
                                : Gap(fixed, p.Left(m), p.Right(m));
        if (d <= r_) {
            lines.push_back(m);
            chords.push_back(std::sqrt(r_ * r_ - d * d));
        }
    }
    const auto w = [&](int m) { return chords[size_t(m)]; };
    std::vector<Reach> reaches;
    if (alongX) {
        reaches = Reaches(
            int(lines.size()), w, p.width, [&](int i) { return p.Left(i); },
            [&](int i) { return p.Right(i); },
            [&](int m, int i) { return p.Z(i, lines[size_t(m)]) + stock_; }, k0, k1, g);
    } else {
        // Along Y the pixels run upward from the bottom row.
        const int h = p.height;
        reaches = Reaches(
            int(lines.size()), w, h, [&](int n) { return p.Bottom(h - 1 - n); },
            [&](int n) { return p.Top(h - 1 - n); },
            [&](int m, int n) { return p.Z(lines[size_t(m)], h - 1 - n) + stock_; }, k0, k1, g);
    }
    Envelope(reaches, k0, k1, out);
}

double ProtectedSurface::At(double x, double y) const
{
    const PixelRelief &p = relief_;
    double best = kNone;
    for (int j = 0; j < p.height; ++j) {
        const double dy = Gap(y, p.Bottom(j), p.Top(j));
        if (dy > r_) {
            continue;
        }
        for (int i = 0; i < p.width; ++i) {
            const double dx = Gap(x, p.Left(i), p.Right(i));
            if (dx * dx + dy * dy <= r_ * r_) {
                best = std::max(best, p.Z(i, j) + stock_);
            }
        }
    }
    return best;
}
