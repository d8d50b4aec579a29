#pragma once
// The drop-cutter's height along a line of the area parallel to X or Y, at many points at once,
// and its highest value over each interval between written points.

#include <vector>

#include "dropcutter/DepthGrid.h"
#include "dropcutter/DropCutter.h"
#include "dropcutter/HeightPyramid.h"

// A line parallel to an axis: along X at Y = at, or along Y at X = at (inches).
struct AxisLine {
    bool alongX = true;
    double at = 0;
};

// The drop-cutter height at each of the positions s (inches along the line, in increasing
// order) into h: the same values as DropCutterPlain at each point, bit for bit. Plain evaluates
// every pixel near each point; the fast one takes the line a short stretch at a time, finds the
// few pixels that can be highest anywhere on the stretch through the pyramid of block maxima,
// and evaluates only those, highest bound first, at each point of the stretch.
void ProfilePlain(const DepthGrid &grid, const Cutter &cutter, const AxisLine &line,
                  const std::vector<double> &s, std::vector<double> &h);
void ProfileFast(const HeightPyramid &pyramid, const Cutter &cutter, const AxisLine &line,
                 const std::vector<double> &s, std::vector<double> &h);

// The highest drop-cutter height over each closed interval [s[k], s[k+1]] of the line (s in
// increasing order; s.size() - 1 results). Along an axis-parallel line each pixel's height is
// monotone between two consecutive edges of its own rectangle (its distance to the axis only
// grows or only shrinks, and its reach is a closed interval around its span), so the highest
// height of an interval lies at one of its ends or at a pixel edge inside it: the profile is
// evaluated at exactly those points, every jump included. fast chooses ProfileFast.
std::vector<double> IntervalMaxima(const HeightPyramid &pyramid, const Cutter &cutter,
                                   const AxisLine &line, const std::vector<double> &s,
                                   bool fast = true);
