#include "preview/MillcutBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/AtomicFile.h"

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

long long Sign(long long v) { return (v > 0) - (v < 0); }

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
    if (a > 0 && first < (1LL << 30) && b < (1LL << 31)) {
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

void PutLe(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

MillcutBitmap::MillcutBitmap() : bits_(static_cast<size_t>(kBytesPerLine) * kHeight, 0xFF) {}

void MillcutBitmap::SetPenColor(int color) { penWhite_ = IsWhite(color); }

void MillcutBitmap::SetBrushColor(int color) { brushWhite_ = IsWhite(color); }

void MillcutBitmap::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void MillcutBitmap::LineTo(int x, int y)
{
    // Inside means the pen of both ends, and so of every point between, is within the bitmap.
    auto inside = [](int v, int limit) { return v >= 1 && v <= limit - 2; };
    if (inside(penX_, kWidth) && inside(x, kWidth) && inside(penY_, kHeight) &&
        inside(y, kHeight))
        DrawInside(penX_, penY_, x, y);
    else
        DrawLine(penX_, penY_, x, y);
    penX_ = x;
    penY_ = y;
}

void MillcutBitmap::Clear()
{
    brushWhite_ = true;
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
        WalkLine(major0, majorStep, minor0, minorStep, a, b, first, last,
                 [&](long long x, long long lo, long long hi) { PaintColumnSpan(x, lo, hi, white); });
    } else {
        WalkLine(major0, majorStep, minor0, minorStep, a, b, first, last,
                 [&](long long y, long long lo, long long hi) { PaintRowSpan(y, lo, hi, white); });
    }
}

// Most lines of a job are a few pixels long and well inside the bitmap: they are drawn without
// any clipping, a span of at most 5 pixels (3 plus a step either side) at a time.
void MillcutBitmap::DrawInside(int x0, int y0, int x1, int y1)
{
    const std::uint8_t fill = penWhite_ ? 0xFF : 0x00;
    std::uint8_t *bits = bits_.data();
    auto put = [fill](std::uint8_t *p, unsigned mask) {
        *p = static_cast<std::uint8_t>((*p & ~mask) | (mask & fill));
    };
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    if (std::abs(dx) >= std::abs(dy)) {
        WalkLine(x0, dx < 0 ? -1 : 1, y0, Sign(dy), std::abs(dx), std::abs(dy), 0, std::abs(dx),
                 [&](long long x, long long lo, long long hi) {
                     const unsigned mask = 0x80u >> (x & 7);
                     std::uint8_t *p = bits + lo * kBytesPerLine + (x >> 3);
                     for (long long y = lo; y <= hi; ++y, p += kBytesPerLine)
                         put(p, mask);
                 });
    } else {
        WalkLine(y0, dy < 0 ? -1 : 1, x0, Sign(dx), std::abs(dy), std::abs(dx), 0, std::abs(dy),
                 [&](long long y, long long lo, long long hi) {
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

std::string SaveMillcutPicture(const MillcutBitmap &bitmap, const std::string &path)
{
    AtomicFile file(path);
    file.Write(MillcutBmpBytes(bitmap));
    return file.Commit();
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
