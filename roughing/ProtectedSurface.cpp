#include "roughing/ProtectedSurface.h"

#include "words/ParallelFor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

DepthGrid ReliefOfPicture(const PictureRaster &picture, double sizeX, double sizeY, double cutDepth)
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

ReliefLevels ReliefLevelsOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                                   double cutDepth)
{
    ReliefLevels relief;
    relief.sizeX = sizeX;
    relief.sizeY = sizeY;
    relief.depth = cutDepth;
    if (picture.Width() <= 0 || picture.Height() <= 0) {
        // Without a picture every point reads as white.
        return relief;
    }
    const int w = picture.Width();
    const int h = picture.Height();
    relief.width = w;
    relief.height = h;
    relief.levels.resize(size_t(w) * size_t(h));
    // The rows are shared out among the cores, each read in one call.
    struct RowScratch {
        std::vector<int> xs;
        std::vector<int> ys;
        std::vector<int> colors;
    };
    const size_t count = size_t(w);
    uint8_t *levels = relief.levels.data();
    std::vector<RowScratch> scratches(size_t(ThreadCount(0)));
    ParallelFor(0, size_t(h), 0, NeverStop(), [&](size_t j, int thread) {
        RowScratch &scratch = scratches[size_t(thread)];
        if (scratch.xs.empty()) {
            for (size_t i = 0; i < count; ++i) {
                scratch.xs.push_back(int(i));
            }
            scratch.colors.resize(count);
        }
        scratch.ys.assign(count, int(j));
        picture.Pixels(scratch.xs.data(), scratch.ys.data(), int(count), scratch.colors.data());
        uint8_t *row = levels + j * count;
        const int *color = scratch.colors.data();
        size_t i = 0;
#if defined(__SSE2__)
        // Sixteen at a time: the red bytes (0 to 255) packed into bytes without saturating.
        const __m128i red = _mm_set1_epi32(0xff);
        const auto four = [&](size_t at) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(color + at)),
                                 red);
        };
        for (; i + 16 <= count; i += 16) {
            const __m128i low = _mm_packs_epi32(four(i), four(i + 4));
            const __m128i high = _mm_packs_epi32(four(i + 8), four(i + 12));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + i), _mm_packus_epi16(low, high));
        }
#endif
        for (; i < count; ++i) {
            // The engine reads only the red byte.
            row[i] = uint8_t(color[i] & 0xff);
        }
    });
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

void ProtectedLineHeightsPlain(const DepthGrid &relief, double stock, double r, LineAxis axis,
                               double fixed, long k0, long k1, double g, double *out)
{
    const DepthGrid &p = relief;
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
            [&](int m, int i) { return p.Z(i, lines[size_t(m)]) + stock; }, k0, k1, g);
    } else {
        // Along Y the pixels run upward from the bottom row.
        const int h = p.Height();
        reaches = Reaches(
            int(lines.size()), w, h, [&](int n) { return p.RowBottom(h - 1 - n); },
            [&](int n) { return p.RowBottom(h - 2 - n); },
            [&](int m, int n) { return p.Z(lines[size_t(m)], h - 1 - n) + stock; }, k0, k1, g);
    }
    Envelope(reaches, k0, k1, out);
}

double ProtectedHeightAt(const DepthGrid &relief, double stock, double r, double x, double y)
{
    return DropCutterPlain(relief, Cutter{CutterShape::Flat, r}, x, y) + stock;
}

namespace {

// long(std::ceil(x)) and long(std::floor(x)) for |x| below 2^62, without the library call.
long CeilToLong(double x)
{
    const long t = long(x);
    return double(t) < x ? t + 1 : t;
}

long FloorToLong(double x)
{
    const long t = long(x);
    return double(t) > x ? t - 1 : t;
}

// The pieces of a line not yet given a height: each points at or before the first unpainted
// piece after it (itself when unpainted), so painting in order from the highest height down
// gives every piece the highest height whose reach meets it, each piece painted once.
class Painter {
public:
    Painter(long count, std::vector<int32_t> &next) : next_(next), left_(count)
    {
        next_.resize(size_t(count) + 1);
        for (long k = 0; k <= count; ++k) {
            next_[size_t(k)] = int32_t(k);
        }
    }
    bool Done() const { return left_ == 0; }
    // Gives height to every piece still unpainted.
    void PaintTheRest(double height, double *out)
    {
        if (left_ > 0) {
            Paint(0, long(next_.size()) - 2, height, out);
        }
    }
    // Gives height to the unpainted pieces a to b of out.
    void Paint(long a, long b, double height, double *out)
    {
        for (long k = Find(a); k <= b;) {
            // The unpainted run from k, then the first unpainted piece after it.
            long end = k;
            while (end <= b && next_[size_t(end)] == end) {
                out[end] = height;
                ++end;
            }
            const int32_t after = int32_t(Find(end));
            for (long m = k; m < end; ++m) {
                next_[size_t(m)] = after;
            }
            left_ -= end - k;
            k = after;
        }
    }

private:
    long Find(long k)
    {
        while (next_[size_t(k)] != k) {
            const int32_t up = next_[size_t(next_[size_t(k)])];
            next_[size_t(k)] = up;
            k = up;
        }
        return k;
    }

    std::vector<int32_t> &next_;
    long left_;
};

} // namespace

ProtectedSurface::ProtectedSurface(const ReliefLevels &relief, double stock, double r)
    : relief_(relief), r_(r)
{
    // The heights and edges through the relief's own formulas: a row of 256 pixels one per level,
    // and grids of one row and one column of the relief's size.
    DepthGrid levels(256, 1, 1, 1, relief.depth);
    for (int level = 0; level < 256; ++level) {
        levels.SetLevel8(level, 0, level);
        heightOf_[level] = levels.Z(level, 0) + stock;
    }
    const DepthGrid columns(relief.width, 1, relief.sizeX, relief.sizeY, 0);
    for (int i = 0; i <= relief.width; ++i) {
        columnLeft_.push_back(columns.ColumnLeft(i));
    }
    const DepthGrid rows(1, relief.height, relief.sizeX, relief.sizeY, 0);
    for (int j = -1; j < relief.height; ++j) {
        rowBottom_.push_back(rows.RowBottom(j));
    }
}

void ProtectedSurface::LineHeights(LineAxis axis, double fixed, long k0, long k1, double g,
                                   double *out, LineWorkspace &ws) const
{
    const double r = r_;
    const int W = relief_.width;
    const int H = relief_.height;
    const bool alongX = axis == LineAxis::AlongX;
    // The lines across within reach, widest first.
    ws.lines.clear();
    ws.chords.clear();
    const int acrossCount = alongX ? H : W;
    for (int m = 0; m < acrossCount; ++m) {
        const double low = alongX ? rowBottom_[size_t(m) + 1] : columnLeft_[size_t(m)];
        const double high = alongX ? rowBottom_[size_t(m)] : columnLeft_[size_t(m) + 1];
        const double d = Gap(fixed, low, high);
        if (d <= r) {
            ws.lines.push_back(m);
            ws.chords.push_back(std::sqrt(r * r - d * d));
        }
    }
    ws.order.resize(ws.lines.size());
    for (size_t j = 0; j < ws.order.size(); ++j) {
        ws.order[j] = int(j);
    }
    std::stable_sort(ws.order.begin(), ws.order.end(),
                     [&](int a, int b) { return ws.chords[size_t(a)] > ws.chords[size_t(b)]; });
    if (ws.lines.empty() || k1 <= k0) {
        std::fill(out, out + std::max(k1 - k0, 0L), kNone);
        return;
    }
    // Pixel n along the line spans [lo(n), hi(n)]; along Y the pixels run upward from the
    // bottom row.
    const int count = alongX ? W : H;
    const auto lo = [&](int n) {
        return alongX ? columnLeft_[size_t(n)] : rowBottom_[size_t(H - 1 - n) + 1];
    };
    const auto hi = [&](int n) {
        return alongX ? columnLeft_[size_t(n) + 1] : rowBottom_[size_t(H - 1 - n)];
    };
    // Only the pixels whose reach can meet the pieces asked for.
    const double widest = ws.chords[size_t(ws.order[0])];
    const int nFirst = FirstAtOrAfter(count, [&](int n) { return hi(n) + widest >= k0 * g - g; });
    const int nEnd = FirstAtOrAfter(count, [&](int n) { return lo(n) - widest > k1 * g + g; });
    if (nFirst >= nEnd) {
        std::fill(out, out + (k1 - k0), kNone);
        return;
    }

    // Each column along the line, line by line from the widest: a pixel counts only where it
    // stands higher than all wider ones (their reach holds its own), so the highest so far is
    // kept per column and only the pixels that raise it are recorded. Most do not, and sixteen
    // of them are passed over with a few wide comparisons.
    const int span = nEnd - nFirst;
    ws.highest.assign(size_t(span), 0);
    for (std::vector<uint64_t> &raised : ws.raised) {
        raised.clear();
    }
    const uint8_t *levels = relief_.levels.data();
    uint8_t *highest = ws.highest.data();
    const auto record = [&](int n, uint64_t j, uint8_t level) {
        highest[n] = level;
        ws.raised[level].push_back(uint64_t(uint32_t(nFirst + n)) | j << 32);
    };
    for (size_t j = 0; j < ws.order.size(); ++j) {
        const int m = ws.lines[size_t(ws.order[j])];
        const uint8_t *row = nullptr;
        if (alongX) {
            row = levels + size_t(m) * size_t(W) + size_t(nFirst);
        } else {
            ws.column.resize(size_t(span));
            for (int n = 0; n < span; ++n) {
                ws.column[size_t(n)] = levels[size_t(H - 1 - (nFirst + n)) * size_t(W) + size_t(m)];
            }
            row = ws.column.data();
        }
        if (j == 0) {
            // The widest line: every pixel stands higher than nothing.
            for (int n = 0; n < span; ++n) {
                record(n, j, row[n]);
            }
            continue;
        }
        int n = 0;
#if defined(__SSE2__)
        for (; n + 16 <= span; n += 16) {
            const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + n));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(highest + n));
            unsigned rise = unsigned(
                ~_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(now, before), before)) & 0xffff);
            while (rise != 0) {
                const int at = n + std::countr_zero(rise);
                record(at, j, row[at]);
                rise &= rise - 1;
            }
        }
#endif
        for (; n < span; ++n) {
            if (row[n] > highest[n]) {
                record(n, j, row[n]);
            }
        }
    }

    // From the highest level down, each recorded pixel over the pieces its reach meets (slightly
    // widened so that rounding never drops one), as the plain one takes them.
    // The pieces of a level's pixels are worked out together first, so that the divisions
    // overlap instead of waiting on the painting one by one.
    Painter painter(k1 - k0, ws.next);
    for (int level = 255; level >= 0 && !painter.Done(); --level) {
        const std::vector<uint64_t> &raised = ws.raised[size_t(level)];
        ws.reaches.resize(raised.size());
        for (size_t i = 0; i < raised.size(); ++i) {
            const int n = int(uint32_t(raised[i]));
            const double reach = ws.chords[size_t(ws.order[size_t(raised[i] >> 32)])];
            ws.reaches[i] = {std::max(k0, CeilToLong((lo(n) - reach) / g - 1 - 1e-9)) - k0,
                             std::min(k1 - 1, FloorToLong((hi(n) + reach) / g + 1e-9)) - k0};
        }
        const double height = heightOf_[level];
        for (const auto &[ka, kb] : ws.reaches) {
            if (ka <= kb) {
                painter.Paint(ka, kb, height, out);
            }
        }
    }
    // Where no pixel reaches.
    painter.PaintTheRest(kNone, out);
}
