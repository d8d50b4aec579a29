#pragma once
// The highest pixel of every block of a depth grid, at block sizes 2, 4, 8 ... pixels: it lets a
// drop-cutter set aside whole blocks that cannot reach the cutter's height.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dropcutter/DepthGrid.h"

class HeightPyramid {
public:
    // Keeps a reference to grid, which must outlive the pyramid.
    explicit HeightPyramid(const DepthGrid &grid);

    const DepthGrid &Grid() const { return grid_; }
    // Levels, 0 (the pixels themselves) to Levels() - 1 (the grid in one block or a few).
    int Levels() const { return int(widths_.size()); }
    // Blocks across and down at a level: a block of level k holds pixels i >> k == bi and
    // j >> k == bj.
    int Width(int level) const { return widths_[size_t(level)]; }
    int Height(int level) const { return heights_[size_t(level)]; }
    // The highest Z of block (bi, bj) of a level, inches.
    double Highest(int level, int bi, int bj) const
    {
        return grid_.ZOfLevel(HighestLevel(level, bi, bj));
    }
    // The grid's level of that Z.
    uint16_t HighestLevel(int level, int bi, int bj) const
    {
        return level == 0 ? grid_.Level(bi, bj)
                          : maxima_[size_t(level) - 1]
                                   [size_t(bj) * size_t(widths_[size_t(level)]) + size_t(bi)];
    }
    // The closed rectangle a block covers, from the grid's own edges (so every pixel box of the
    // block lies inside it, bit for bit; at level 0 it is the pixel's box).
    Box BlockBox(int level, int bi, int bj) const
    {
        const int i0 = bi << level, j0 = bj << level;
        const int i1 = std::min(((bi + 1) << level) - 1, grid_.Width() - 1);
        const int j1 = std::min(((bj + 1) << level) - 1, grid_.Height() - 1);
        // Rows count down from the top: the block's bottom is its last row's, its top its first's.
        return {columnLeft_[size_t(i0)], columnLeft_[size_t(i1) + 1], rowBottom_[size_t(j1) + 1],
                rowBottom_[size_t(j0)]};
    }

private:
    const DepthGrid &grid_;
    std::vector<int> widths_;
    std::vector<int> heights_;
    std::vector<std::vector<uint16_t>> maxima_; // levels 1 and up: grid levels
    // The grid's own edges: ColumnLeft(0 .. W), and RowBottom(j - 1) at j = 0 .. H.
    std::vector<double> columnLeft_;
    std::vector<double> rowBottom_;
};
