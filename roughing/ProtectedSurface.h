#pragma once
// The surface a roughing pass must stay above: the relief a picture asks for (its pixels as
// closed rectangles flat at their depths), raised by the stock to leave, as a flat end mill sees
// it through the exact drop-cutter.

#include <cstdint>
#include <utility>
#include <vector>

#include "dropcutter/DepthGrid.h"
#include "dropcutter/DropCutter.h"
#include "engine/PictureRaster.h"

// The relief of picture over an area of sizeX x sizeY inches, cutDepth deep where it is black;
// the engine reads the red byte, and a picture with no pixels reads as one white pixel.
DepthGrid ReliefOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                          double cutDepth);

// The same relief as the picture's levels: the red byte of each pixel, row 0 at the top, 0 black
// (cutDepth deep) to 255 white (Z 0). A flat cutter's height is the highest pixel it reaches, and
// a higher level is never a lower pixel, so the levels are all it needs: an eighth of the memory
// of the heights, and read from the picture a row at a time on every core.
struct ReliefLevels {
    int width = 1;
    int height = 1;
    double sizeX = 0;
    double sizeY = 0;
    double depth = 0;
    std::vector<uint8_t> levels{255};
};
ReliefLevels ReliefLevelsOfPicture(const PictureRaster &picture, double sizeX, double sizeY,
                                   double cutDepth);

enum class LineAxis { AlongX, AlongY };

// The scratch space of ProtectedSurface::LineHeights, kept by its caller from line to line (one
// per thread) so that a line allocates nothing once the first has run.
struct LineWorkspace {
    std::vector<int> lines;
    std::vector<double> chords;
    std::vector<int> order;
    std::vector<uint8_t> highest;
    std::vector<uint8_t> column;
    // The pixels that stand higher than every wider line's in their column, by level: along
    // index n in the low half, line order index j in the high half.
    std::vector<uint64_t> raised[256];
    // The pieces a level's pixels reach, first and last.
    std::vector<std::pair<long, long>> reaches;
    std::vector<int32_t> next;
};

class ProtectedSurface {
public:
    // relief raised by stock, under a flat end mill of radius r (inches). Keeps a reference to
    // relief, which must outlive the surface.
    ProtectedSurface(const ReliefLevels &relief, double stock, double r);

    // The highest tip height over each closed piece [k g, (k + 1) g], k from k0 to k1 - 1, of
    // the line y = fixed (AlongX) or x = fixed (AlongY), into out[k - k0]; -infinity where no
    // pixel is within reach. Inches. The same values as ProtectedLineHeightsPlain on the
    // relief's heights, bit for bit. Safe to call from several threads at once.
    void LineHeights(LineAxis axis, double fixed, long k0, long k1, double g, double *out,
                     LineWorkspace &workspace) const;
    void LineHeights(LineAxis axis, double fixed, long k0, long k1, double g, double *out) const
    {
        LineWorkspace workspace;
        LineHeights(axis, fixed, k0, k1, g, out, workspace);
    }

    double Radius() const { return r_; }

private:
    const ReliefLevels &relief_;
    double r_;
    // The tip height over each level: its Z, as the relief's heights hold it, plus the stock.
    double heightOf_[256];
    // The relief's own pixel edges: columnLeft_[i] for i = 0 .. W, rowBottom_[j + 1] the bottom
    // of row j for j = -1 .. H - 1 (the top of row j is rowBottom_[j]).
    std::vector<double> columnLeft_;
    std::vector<double> rowBottom_;
};

// The plain reference the surface is held to, on the relief's heights: every pixel within reach
// of the line is looked at, and each is taken over the pieces its reach meets.
void ProtectedLineHeightsPlain(const DepthGrid &relief, double stock, double r, LineAxis axis,
                               double fixed, long k0, long k1, double g, double *out);

// The tip height at one position (x, y) of relief raised by stock, under a flat end mill of
// radius r, inches; -infinity where no pixel is within reach.
double ProtectedHeightAt(const DepthGrid &relief, double stock, double r, double x, double y);
