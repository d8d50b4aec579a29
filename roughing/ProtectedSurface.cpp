#include "roughing/ProtectedSurface.h"

#include <algorithm>
#include <cmath>
#include <deque>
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

// One line of pixels across the tool's line (a pixel row for a line along X): pixel n of it
// spans [lo(n), hi(n)] along the line, increasing with n, and stands at height z(n). A pixel is
// within reach of the tool at t when t lies in [lo(n) - w, hi(n) + w]; over each piece
// [k g, (k + 1) g] the highest pixel within reach at some point of it is stamped into out.
template <typename Lo, typename Hi, typename Z>
void StampReach(int count, Lo lo, Hi hi, Z z, double w, long k0, long k1, double g, double *out)
{
    // The pieces that meet [lo - w, hi + w], slightly widened so that rounding never drops one.
    const auto first = [&](int n) {
        return long(std::ceil((lo(n) - w) / g - 1 - 1e-9));
    };
    const auto last = [&](int n) { return long(std::floor((hi(n) + w) / g + 1e-9)); };
    std::deque<int> window; // pixels within reach, their heights decreasing
    int next = 0;
    long k = k0;
    while (next < count && last(next) < k0) {
        ++next;
    }
    while (k < k1) {
        while (next < count && first(next) <= k) {
            while (!window.empty() && z(window.back()) <= z(next)) {
                window.pop_back();
            }
            window.push_back(next++);
        }
        while (!window.empty() && last(window.front()) < k) {
            window.pop_front();
        }
        long end = k1;
        if (next < count) {
            end = std::min(end, std::max(first(next), k + 1));
        }
        if (window.empty()) {
            if (next >= count) {
                return;
            }
            k = end;
            continue;
        }
        end = std::min(end, last(window.front()) + 1);
        const double h = z(window.front());
        for (long m = k; m < end; ++m) {
            out[m - k0] = std::max(out[m - k0], h);
        }
        k = end;
    }
}

} // namespace

ProtectedSurface::ProtectedSurface(const PixelRelief &relief, double stock, double r)
    : relief_(relief), stock_(stock), r_(r)
{
}

void ProtectedSurface::LineHeights(LineAxis axis, double fixed, long k0, long k1, double g,
                                   double *out) const
{
    std::fill(out, out + (k1 - k0), kNone);
    const PixelRelief &p = relief_;
    if (p.width == 0 || p.height == 0) {
        return;
    }
    if (axis == LineAxis::AlongX) {
        for (int j = 0; j < p.height; ++j) {
            const double d = Gap(fixed, p.Bottom(j), p.Top(j));
            if (d > r_) {
                continue;
            }
            const double w = std::sqrt(r_ * r_ - d * d);
            StampReach(
                p.width, [&](int i) { return p.Left(i); }, [&](int i) { return p.Right(i); },
                [&](int i) { return p.Z(i, j) + stock_; }, w, k0, k1, g, out);
        }
    } else {
        for (int i = 0; i < p.width; ++i) {
            const double d = Gap(fixed, p.Left(i), p.Right(i));
            if (d > r_) {
                continue;
            }
            const double w = std::sqrt(r_ * r_ - d * d);
            // Along Y the pixels run upward from the bottom row.
            const int h = p.height;
            StampReach(
                h, [&](int n) { return p.Bottom(h - 1 - n); },
                [&](int n) { return p.Top(h - 1 - n); },
                [&](int n) { return p.Z(i, h - 1 - n) + stock_; }, w, k0, k1, g, out);
        }
    }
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
