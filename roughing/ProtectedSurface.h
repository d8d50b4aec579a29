#pragma once
// The surface a roughing pass must stay above: the relief a picture asks for, each pixel a closed
// rectangle flat at its depth, raised by the stock to leave, as a flat end mill sees it.

#include <cstddef>
#include <vector>

#include "engine/PictureRaster.h"

// The relief a picture asks for over an area of sizeX x sizeY inches: pixel (i, j) (row 0 at
// the top) is the closed rectangle [i sizeX / W, (i + 1) sizeX / W] x
// [sizeY (H - j - 1) / H, sizeY (H - j) / H], flat at z = -(1 - red / 255) depth.
struct PixelRelief {
    int width = 0;
    int height = 0;
    double sizeX = 0;
    double sizeY = 0;
    std::vector<double> z; // row by row from row 0, inches (0 = top of the block)

    double Z(int i, int j) const { return z[size_t(j) * size_t(width) + size_t(i)]; }
    double Left(int i) const { return i * sizeX / width; }
    double Right(int i) const { return (i + 1) * sizeX / width; }
    double Bottom(int j) const { return sizeY * (height - j - 1) / height; }
    double Top(int j) const { return sizeY * (height - j) / height; }
};

PixelRelief ReliefOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                            double cutDepth);

enum class LineAxis { AlongX, AlongY };

// The relief raised by stock, seen by a flat end mill of radius r: at a tool position the lowest
// tip height at which the cutter enters no pixel's column, that is the highest raised pixel
// whose rectangle lies within r of the tool's axis.
class ProtectedSurface {
public:
    ProtectedSurface(const PixelRelief &relief, double stock, double r);

    // The highest tip height over each closed piece [k g, (k + 1) g], k from k0 to k1 - 1, of
    // the line y = fixed (AlongX) or x = fixed (AlongY), into out[k - k0]; -infinity where no
    // pixel is within reach. Inches.
    void LineHeights(LineAxis axis, double fixed, long k0, long k1, double g, double *out) const;

    // The tip height at one position (x, y), inches; -infinity where no pixel is within reach.
    double At(double x, double y) const;

    double Radius() const { return r_; }

private:
    const PixelRelief &relief_;
    double stock_;
    double r_;
};
