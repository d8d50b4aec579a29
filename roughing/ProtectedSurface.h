#pragma once
// The surface a roughing pass must stay above: the relief a picture asks for (its pixels as
// closed rectangles flat at their depths), raised by the stock to leave, as a flat end mill sees
// it through the exact drop-cutter.

#include "dropcutter/DepthGrid.h"
#include "dropcutter/DropCutter.h"
#include "engine/PictureRaster.h"

// The relief of picture over an area of sizeX x sizeY inches, cutDepth deep where it is black;
// the engine reads the red byte, and a picture with no pixels reads as one white pixel.
DepthGrid ReliefOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                          double cutDepth);

enum class LineAxis { AlongX, AlongY };

class ProtectedSurface {
public:
    // relief raised by stock, under a flat end mill of radius r (inches).
    ProtectedSurface(const DepthGrid &relief, double stock, double r);

    // The highest tip height over each closed piece [k g, (k + 1) g], k from k0 to k1 - 1, of
    // the line y = fixed (AlongX) or x = fixed (AlongY), into out[k - k0]; -infinity where no
    // pixel is within reach. Inches.
    void LineHeights(LineAxis axis, double fixed, long k0, long k1, double g, double *out) const;

    // The tip height at one position (x, y), inches; -infinity where no pixel is within reach.
    double At(double x, double y) const;

    double Radius() const { return cutter_.radius; }

private:
    const DepthGrid &relief_;
    double stock_;
    Cutter cutter_;
};
