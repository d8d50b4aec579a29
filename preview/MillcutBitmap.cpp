#include "preview/MillcutBitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fileio/AtomicFile.h"

namespace {

// Coordinates handed to the canvas may lie anywhere in the int range; the clipping below
// multiplies differences of them, which needs more than 64 bits.
__extension__ using Wide = __int128;
__extension__ using UWide = unsigned __int128;

// The bitmap has only black and white: a colour becomes the nearer of the two.
bool IsWhite(int color)
{
    const int r = color & 0xFF;
    const int g = (color >> 8) & 0xFF;
    const int b = (color >> 16) & 0xFF;
    return r + g + b >= 383;
}

void Paint(std::uint8_t &byte, std::uint8_t mask, bool white)
{
    if (white)
        byte = static_cast<std::uint8_t>(byte | mask);
    else
        byte = static_cast<std::uint8_t>(byte & ~mask);
}

long long Sign(long long v)
{
    return (v > 0) - (v < 0);
}

// Whether the pixel centre at u (= 2 x + 1 - (left + right), in half pixels from the centre)
// on the row at v lies inside the ellipse inscribed in a w x h box: u²h² + v²w² <= w²h².
bool InsideEllipse(long long u, long long v, long long w, long long h)
{
    const UWide uu = static_cast<UWide>(u < 0 ? -u : u);
    const UWide vv = static_cast<UWide>(v < 0 ? -v : v);
    const UWide ww = static_cast<UWide>(w);
    const UWide hh = static_cast<UWide>(h);
    // |v| < h on every row of the box, so the right side stays positive.
    return uu * uu * hh * hh <= ww * ww * (hh * hh - vv * vv);
}

struct Span {
    long long lo = 0;
    long long hi = -1;
};

// The columns of row y whose pixel centres lie inside the ellipse inscribed in the box with
// columns left..right - 1 and rows top..bottom - 1 (empty when y is outside it).
Span EllipseRowSpan(long long left, long long right, long long top, long long bottom, long long y)
{
    const long long w = right - left;
    const long long h = bottom - top;
    if (w <= 0 || h <= 0 || y < top || y >= bottom)
        return {};
    const long long v = 2 * y + 1 - (top + bottom);
    // u runs in steps of 2 and has the parity of 1 + w; start from the real bound and settle
    // it exactly.
    const long double bound =
        static_cast<long double>(w) *
        std::sqrt(static_cast<long double>(h) * h - static_cast<long double>(v) * v) / h;
    long long u = static_cast<long long>(std::floor(bound));
    if (((u ^ (1 + w)) & 1) != 0)
        --u;
    while (InsideEllipse(u + 2, v, w, h))
        u += 2;
    while (u >= 0 && !InsideEllipse(u, v, w, h))
        u -= 2;
    if (u < 0)
        return {};
    // x = (u + left + right - 1) / 2, exact for u of the right parity.
    return {(-u + left + right - 1) / 2, (u + left + right - 1) / 2};
}

// Steps along a line from point first to point last. Point i sits at major position
// major0 + majorStep * i and minor position minor0 + minorStep * ((2 i b + a) div 2a). The pen
// covers the 3 x 3 pixels around each point, so every major position from first - 1 to
// last + 1 gets one span across the line: from the least to the greatest minor position of the
// points there and at its two neighbours, widened by one pixel each side. paint(major, lo, hi)
// paints one such span.
template <typename Paint>
inline void WalkLine(long long major0, long long majorStep, long long minor0, long long minorStep,
                     long long a, long long b, long long first, long long last, Paint paint)
{
    const long long twoA = 2 * a;
    long long offset = 0;
    long long rest = a;
    if (first == 0) {
        // A line drawn from its start: offset 0, remainder a.
    } else if (a > 0 && first < (1LL << 30) && b < (1LL << 31)) {
        // The usual case, short lines: no wide division.
        const long long num = 2 * first * b + a;
        offset = num / twoA;
        rest = num % twoA;
    } else if (a > 0) {
        const Wide num = Wide(2) * first * b + a;
        offset = static_cast<long long>(num / twoA);
        rest = static_cast<long long>(num % twoA);
    }

    long long current = minor0 + minorStep * offset;
    paint(major0 + majorStep * (first - 1), current - 1, current + 1);
    long long previous = current;
    for (long long i = first; i <= last; ++i) {
        long long lo = std::min(previous, current);
        long long hi = std::max(previous, current);
        long long next = current;
        if (i < last) {
            rest += 2 * b;
            if (rest >= twoA) {
                rest -= twoA;
                ++offset;
            }
            next = minor0 + minorStep * offset;
            lo = std::min(lo, next);
            hi = std::max(hi, next);
        }
        paint(major0 + majorStep * i, lo - 1, hi + 1);
        previous = current;
        current = next;
    }
    paint(major0 + majorStep * (last + 1), current - 1, current + 1);
}

// Lines of up to kShortLine pixels each way, the most common in a job, are painted from a
// table worked out once by WalkLine: for each dx and dy, one mask per row of the pixels the line
// covers, from the row above its upper end down, bit 15 the column left of its left end.
constexpr int kShortLine = 7;
constexpr int kShortLineRows = kShortLine + 3;
constexpr int kShortLineSide = 2 * kShortLine + 1;
struct ShortLine {
    std::uint16_t rows[kShortLineRows];
};
using ShortLineTable = std::array<ShortLine, kShortLineSide * kShortLineSide>;

ShortLineTable MakeShortLineTable()
{
    ShortLineTable table{};
    for (int dx = -kShortLine; dx <= kShortLine; ++dx) {
        for (int dy = -kShortLine; dy <= kShortLine; ++dy) {
            ShortLine &shape = table[(dx + kShortLine) * kShortLineSide + dy + kShortLine];
            auto set = [&shape](long long x, long long y) {
                shape.rows[y] = static_cast<std::uint16_t>(shape.rows[y] | (0x8000u >> x));
            };
            const long long x0 = 1 - std::min(dx, 0);
            const long long y0 = 1 - std::min(dy, 0);
            const long long a = std::max(std::abs(dx), std::abs(dy));
            const long long b = std::min(std::abs(dx), std::abs(dy));
            if (std::abs(dx) >= std::abs(dy)) {
                WalkLine(x0, dx < 0 ? -1 : 1, y0, Sign(dy), a, b, 0, a,
                         [&](long long x, long long lo, long long hi) {
                             for (long long y = lo; y <= hi; ++y)
                                 set(x, y);
                         });
            } else {
                WalkLine(y0, dy < 0 ? -1 : 1, x0, Sign(dx), a, b, 0, a,
                         [&](long long y, long long lo, long long hi) {
                             for (long long x = lo; x <= hi; ++x)
                                 set(x, y);
                         });
            }
        }
    }
    return table;
}

// A line from (x0, y0) inside the bitmap, pen and all, by dx, dy of at most kShortLine each.
void PaintShortLine(std::uint8_t *bits, int x0, int y0, int dx, int dy, bool white)
{
    static const ShortLineTable shapes = MakeShortLineTable();
    const ShortLine &shape = shapes[(dx + kShortLine) * kShortLineSide + dy + kShortLine];
    const int left = std::min(x0, x0 + dx) - 1;
    const int top = std::min(y0, y0 + dy) - 1;
    const int shift = left & 7;
    const std::uint32_t fill = white ? 0xFFFFFFFFu : 0u;
    std::uint8_t *p = bits + top * MillcutBitmap::kBytesPerLine + (left >> 3);
    const int rows = std::abs(dy) + 3;
    for (int r = 0; r < rows; ++r, p += MillcutBitmap::kBytesPerLine) {
        const std::uint32_t mask = (std::uint32_t{shape.rows[r]} << 16) >> shift;
        std::uint32_t word = std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                             std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
        word = (word & ~mask) | (mask & fill);
        p[0] = static_cast<std::uint8_t>(word >> 24);
        p[1] = static_cast<std::uint8_t>(word >> 16);
        p[2] = static_cast<std::uint8_t>(word >> 8);
        p[3] = static_cast<std::uint8_t>(word);
    }
}

void PutLe(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

// Four bytes more than the rows: a short line is painted four bytes of a row at a time.
MillcutBitmap::MillcutBitmap() : bits_(static_cast<size_t>(kBytesPerLine) * kHeight + 4, 0xFF) {}

void MillcutBitmap::SetPenColor(int color)
{
    penWhite_ = IsWhite(color);
    penDotDrawn_ = false;
}

void MillcutBitmap::SetBrushColor(int color)
{
    brushWhite_ = IsWhite(color);
}

void MillcutBitmap::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
    penDotDrawn_ = false;
}

void MillcutBitmap::LineTo(int x, int y)
{
    // The job often draws a line to where the pen already is, right after a line that ended
    // there: the pen's dot is on the bitmap already.
    if (penDotDrawn_ && x == penX_ && y == penY_)
        return;
    // Inside means the pen of both ends, and so of every point between, is within the bitmap.
    auto inside = [](int v, int limit) { return v >= 1 && v <= limit - 2; };
    if (inside(penX_, kWidth) && inside(x, kWidth) && inside(penY_, kHeight) &&
        inside(y, kHeight)) {
        const int dx = x - penX_;
        const int dy = y - penY_;
        if (std::abs(dx) <= kShortLine && std::abs(dy) <= kShortLine)
            PaintShortLine(bits_.data(), penX_, penY_, dx, dy, penWhite_);
        else
            DrawInside(penX_, penY_, x, y);
    } else {
        DrawLine(penX_, penY_, x, y);
    }
    penX_ = x;
    penY_ = y;
    penDotDrawn_ = true;
}

void MillcutBitmap::Clear()
{
    brushWhite_ = true;
    penDotDrawn_ = false;
    std::fill(bits_.begin(), bits_.end(), std::uint8_t{0xFF});
}

int MillcutBitmap::Pixel(int x, int y) const
{
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight)
        return -1;
    const std::uint8_t byte = bits_[static_cast<size_t>(y) * kBytesPerLine + (x >> 3)];
    return (byte & (0x80 >> (x & 7))) != 0 ? kWhite : kBlack;
}

void MillcutBitmap::PaintRowSpan(long long y, long long x1, long long x2, bool white)
{
    if (y < 0 || y >= kHeight)
        return;
    x1 = std::max(x1, 0LL);
    x2 = std::min(x2, static_cast<long long>(kWidth - 1));
    if (x1 > x2)
        return;
    std::uint8_t *row = bits_.data() + y * kBytesPerLine;
    const long long b1 = x1 >> 3;
    const long long b2 = x2 >> 3;
    const auto m1 = static_cast<std::uint8_t>(0xFF >> (x1 & 7));
    const auto m2 = static_cast<std::uint8_t>(0xFF << (7 - (x2 & 7)));
    if (b1 == b2) {
        Paint(row[b1], static_cast<std::uint8_t>(m1 & m2), white);
        return;
    }
    Paint(row[b1], m1, white);
    std::memset(row + b1 + 1, white ? 0xFF : 0x00, static_cast<size_t>(b2 - b1 - 1));
    Paint(row[b2], m2, white);
}

void MillcutBitmap::PaintColumnSpan(long long x, long long y1, long long y2, bool white)
{
    if (x < 0 || x >= kWidth)
        return;
    y1 = std::max(y1, 0LL);
    y2 = std::min(y2, static_cast<long long>(kHeight - 1));
    const auto mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
    std::uint8_t *p = bits_.data() + y1 * kBytesPerLine + (x >> 3);
    for (long long y = y1; y <= y2; ++y, p += kBytesPerLine)
        Paint(*p, mask, white);
}

// The line's points step along its major axis (the longer of dx and dy) one pixel at a time;
// point i sits at minor offset round(i * b / a), halves rounded away from the start.
//
// Only the points whose pen can touch the bitmap are visited: the range of i is clipped to the
// bitmap grown by one pixel before stepping, so a line billions of pixels long costs no more
// than one that crosses the bitmap.
void MillcutBitmap::DrawLine(long long x0, long long y0, long long x1, long long y1)
{
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const long long major0 = xMajor ? x0 : y0;
    const long long minor0 = xMajor ? y0 : x0;
    const long long majorDelta = xMajor ? x1 - x0 : y1 - y0;
    const long long minorDelta = xMajor ? y1 - y0 : x1 - x0;
    const long long majorLimit = xMajor ? kWidth : kHeight;
    const long long minorLimit = xMajor ? kHeight : kWidth;
    const long long a = std::llabs(majorDelta);
    const long long b = std::llabs(minorDelta);
    // A single point steps nowhere; any direction gives it its three positions.
    const long long majorStep = a == 0 ? 1 : Sign(majorDelta);
    const long long minorStep = Sign(minorDelta);

    // Major position major0 + majorStep * i within -1 .. majorLimit.
    long long first = 0;
    long long last = a;
    if (majorStep > 0) {
        first = std::max(first, -1 - major0);
        last = std::min(last, majorLimit - major0);
    } else {
        first = std::max(first, major0 - majorLimit);
        last = std::min(last, major0 + 1);
    }
    if (first > last)
        return;

    // Minor offset k (0 .. b) within -1 .. minorLimit after the step direction is applied.
    const long long kLow = minorStep >= 0 ? -1 - minor0 : minor0 - minorLimit;
    const long long kHigh = minorStep >= 0 ? minorLimit - minor0 : minor0 + 1;
    if (kHigh < 0 || kLow > b)
        return;
    if (b > 0) {
        // The offset of point i reaches k from i >= (2k - 1) a / 2b on, and stays at most k
        // up to i <= ((2k + 1) a - 1) / 2b.
        if (kLow > 0) {
            const Wide num = Wide(2 * kLow - 1) * a;
            const Wide den = Wide(2) * b;
            first = std::max(first, static_cast<long long>((num + den - 1) / den));
        }
        if (kHigh < b) {
            const Wide num = Wide(2 * kHigh + 1) * a - 1;
            last = std::min(last, static_cast<long long>(num / (Wide(2) * b)));
        }
        if (first > last)
            return;
    }

    const bool white = penWhite_;
    if (xMajor) {
        WalkLine(
            major0, majorStep, minor0, minorStep, a, b, first, last,
            [&](long long x, long long lo, long long hi) { PaintColumnSpan(x, lo, hi, white); });
    } else {
        WalkLine(major0, majorStep, minor0, minorStep, a, b, first, last,
                 [&](long long y, long long lo, long long hi) { PaintRowSpan(y, lo, hi, white); });
    }
}

// Lines well inside the bitmap are drawn without any clipping, one span per row.
void MillcutBitmap::DrawInside(int x0, int y0, int x1, int y1)
{
    const std::uint8_t fill = penWhite_ ? 0xFF : 0x00;
    std::uint8_t *bits = bits_.data();
    auto put = [fill](std::uint8_t *p, unsigned mask) {
        *p = static_cast<std::uint8_t>((*p & ~mask) | (mask & fill));
    };
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int a = std::max(std::abs(dx), std::abs(dy));
    const int b = std::min(std::abs(dx), std::abs(dy));
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    if (std::abs(dx) >= std::abs(dy)) {
        // Stepping along x, the points come in runs, one run a row. Row k of the line gets the
        // runs k - 1, k and k + 1: from the first point of the one to the last of the other,
        // widened by one pixel.
        auto row = [&](int k, int iFrom, int iTo) {
            int lo = x0 + sx * iFrom;
            int hi = x0 + sx * iTo;
            if (lo > hi)
                std::swap(lo, hi);
            --lo;
            ++hi;
            std::uint8_t *line = bits + (y0 + sy * k) * kBytesPerLine;
            const int b1 = lo >> 3;
            const int b2 = hi >> 3;
            const unsigned m1 = 0xFFu >> (lo & 7);
            const unsigned m2 = (0xFF00u >> (1 + (hi & 7))) & 0xFFu;
            if (b1 == b2) {
                put(line + b1, m1 & m2);
                return;
            }
            put(line + b1, m1);
            for (int i = b1 + 1; i < b2; ++i)
                line[i] = fill;
            put(line + b2, m2);
        };
        // (2 i b + a) mod 2a; the run of point i + 1 starts when it wraps.
        int rest = a;
        // First points of the current run and the two before it (runs before the first count
        // as starting with it).
        int start0 = 0;
        int start1 = 0;
        int start2 = 0;
        int k = 0;
        for (int i = 0; i <= a; ++i) {
            bool runEnds = i == a;
            if (!runEnds) {
                rest += 2 * b;
                if (rest >= 2 * a) {
                    rest -= 2 * a;
                    runEnds = true;
                }
            }
            if (runEnds) {
                row(k - 1, start2, i);
                start2 = start1;
                start1 = start0;
                start0 = i + 1;
                ++k;
            }
        }
        row(b, start2, a);
        row(b + 1, start1, a);
    } else {
        // Stepping along y, each row gets one span of at most 5 pixels.
        WalkLine(
            y0, sy, x0, dx == 0 ? 0 : sx, a, b, 0, a, [&](long long y, long long lo, long long hi) {
                const unsigned span = ((0xFFFFu << (16 - (hi - lo + 1))) & 0xFFFFu) >> (lo & 7);
                std::uint8_t *p = bits + y * kBytesPerLine + (lo >> 3);
                put(p, span >> 8);
                if ((span & 0xFF) != 0)
                    put(p + 1, span & 0xFF);
            });
    }
}

void MillcutBitmap::Ellipse(int x1, int y1, int x2, int y2)
{
    const long long left = std::min(x1, x2);
    const long long right = std::max(x1, x2);
    const long long top = std::min(y1, y2);
    const long long bottom = std::max(y1, y2);
    penDotDrawn_ = false;
    const long long yFirst = std::max(top, 0LL);
    const long long yLast = std::min(bottom - 1, static_cast<long long>(kHeight - 1));
    const long long pen = kPenWidth;
    for (long long y = yFirst; y <= yLast; ++y) {
        const Span outer = EllipseRowSpan(left, right, top, bottom, y);
        if (outer.lo > outer.hi)
            continue;
        PaintRowSpan(y, outer.lo, outer.hi, penWhite_);
        const Span inner = EllipseRowSpan(left + pen, right - pen, top + pen, bottom - pen, y);
        if (inner.lo <= inner.hi)
            PaintRowSpan(y, inner.lo, inner.hi, brushWhite_);
    }
}

std::vector<bool> ReferenceLine(long long x0, long long y0, long long x1, long long y1)
{
    constexpr long long W = MillcutBitmap::kWidth;
    constexpr long long H = MillcutBitmap::kHeight;
    std::vector<bool> black(size_t(W) * H, false);
    auto stamp = [&](long long x, long long y) {
        for (long long yy = y - 1; yy <= y + 1; ++yy)
            for (long long xx = x - 1; xx <= x + 1; ++xx)
                if (xx >= 0 && xx < W && yy >= 0 && yy < H)
                    black[size_t(yy) * W + size_t(xx)] = true;
    };
    const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    const long long ma0 = xMajor ? x0 : y0, mi0 = xMajor ? y0 : x0;
    const long long ma1 = xMajor ? x1 : y1, mi1 = xMajor ? y1 : x1;
    const long long a = std::llabs(ma1 - ma0), b = std::llabs(mi1 - mi0);
    const long long limit = xMajor ? W : H;
    // Only the major positions from just before the bitmap to just past it can leave a pixel.
    for (long long m = -1; m <= limit; ++m) {
        const long long i = ma1 >= ma0 ? m - ma0 : ma0 - m;
        if (i < 0 || i > a)
            continue;
        const long long off =
            a == 0 ? 0 : static_cast<long long>((Wide(2) * i * b + a) / (Wide(2) * a));
        const long long mi = mi1 >= mi0 ? mi0 + off : mi0 - off;
        if (xMajor)
            stamp(m, mi);
        else
            stamp(mi, m);
    }
    return black;
}

std::string MillcutBmpBytes(const MillcutBitmap &bitmap)
{
    constexpr std::uint32_t kHeaderSize = 14 + 40 + 2 * 4;
    constexpr std::uint32_t kImageSize =
        static_cast<std::uint32_t>(MillcutBitmap::kBytesPerLine) * MillcutBitmap::kHeight;
    std::string out;
    out.reserve(kHeaderSize + kImageSize);
    // File header.
    out += "BM";
    PutLe(out, kHeaderSize + kImageSize, 4);
    PutLe(out, 0, 4);
    PutLe(out, kHeaderSize, 4);
    // Info header: a positive height stores the rows bottom-up.
    PutLe(out, 40, 4);
    PutLe(out, MillcutBitmap::kWidth, 4);
    PutLe(out, MillcutBitmap::kHeight, 4);
    PutLe(out, 1, 2); // planes
    PutLe(out, 1, 2); // bits per pixel
    PutLe(out, 0, 4); // no compression
    PutLe(out, kImageSize, 4);
    PutLe(out, 0, 4); // pixels per metre, x and y: not recorded
    PutLe(out, 0, 4);
    PutLe(out, 2, 4); // colours used
    PutLe(out, 0, 4);
    // Colour table, blue green red and a spare byte: 0 black, 1 white.
    PutLe(out, 0x000000, 4);
    PutLe(out, 0xFFFFFF, 4);
    // 200 bytes a row is already a multiple of 4: no padding.
    const char *bits = reinterpret_cast<const char *>(bitmap.Bits());
    for (int y = MillcutBitmap::kHeight - 1; y >= 0; --y)
        out.append(bits + static_cast<size_t>(y) * MillcutBitmap::kBytesPerLine,
                   MillcutBitmap::kBytesPerLine);
    return out;
}

SaveResult SaveMillcutPicture(const MillcutBitmap &bitmap, const std::string &path)
{
    return SaveFileBytes(path, MillcutBmpBytes(bitmap));
}

PrintPlacement MillcutPrintPlacement(int pageWidth, int pageHeight, int pictureWidth,
                                     int pictureHeight)
{
    // Division of int truncates toward zero, as the placement wants for pages smaller than the
    // picture; the differences are taken wide so no page size overflows them.
    const long long x = (static_cast<long long>(pageWidth) - pictureWidth) / 2;
    const long long y = (static_cast<long long>(pageHeight) - pictureHeight) / 2;
    return {static_cast<int>(x), static_cast<int>(y)};
}
