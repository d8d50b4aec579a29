/*
 * Builds block maxima from the bottom up. Level 0 is read straight from the grid, and each further
 * level takes the highest of up to four blocks below, until one block remains. Later changes to
 * the grid's pixels do not reach the stored maxima.
 */
#include "dropcutter/HeightPyramid.h"

#include <algorithm>

HeightPyramid::HeightPyramid(const DepthGrid &grid) : grid_(grid)
{
    if (grid.Empty())
        return;
    for (int i = 0; i <= grid.Width(); ++i)
        columnLeft_.push_back(grid.ColumnLeft(i));
    for (int j = 0; j <= grid.Height(); ++j)
        rowBottom_.push_back(grid.RowBottom(j - 1));
    widths_.push_back(grid.Width());
    heights_.push_back(grid.Height());
    while (widths_.back() > 1 || heights_.back() > 1) {
        const int level = Levels();
        // Rounds up so that an odd last column or row keeps a block: 5 pixels across give 3, then
        // 2, then 1.
        const int w = (widths_.back() + 1) / 2, h = (heights_.back() + 1) / 2;
        const int belowW = widths_.back(), belowH = heights_.back();
        std::vector<uint16_t> maxima(size_t(w) * size_t(h));
        // The level of the highest Z of the four blocks below (the first of equal ones).
        const auto higher = [&](uint16_t top, int bi, int bj) {
            const uint16_t other = HighestLevel(level - 1, bi, bj);
            // Compares Z, not level numbers: with a negative depth the larger level has the lower
            // Z.
            return grid.ZOfLevel(other) > grid.ZOfLevel(top) ? other : top;
        };
        for (int bj = 0; bj < h; ++bj) {
            for (int bi = 0; bi < w; ++bi) {
                uint16_t top = HighestLevel(level - 1, 2 * bi, 2 * bj);
                if (2 * bi + 1 < belowW)
                    top = higher(top, 2 * bi + 1, 2 * bj);
                if (2 * bj + 1 < belowH) {
                    top = higher(top, 2 * bi, 2 * bj + 1);
                    if (2 * bi + 1 < belowW)
                        top = higher(top, 2 * bi + 1, 2 * bj + 1);
                }
                maxima[size_t(bj) * size_t(w) + size_t(bi)] = top;
            }
        }
        widths_.push_back(w);
        heights_.push_back(h);
        // Level k lands at index k - 1, since level 0 stores no maxima.
        maxima_.push_back(std::move(maxima));
    }
}
