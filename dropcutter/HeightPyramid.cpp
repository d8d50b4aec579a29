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
        const int w = (widths_.back() + 1) / 2, h = (heights_.back() + 1) / 2;
        const int belowW = widths_.back(), belowH = heights_.back();
        std::vector<double> maxima(size_t(w) * size_t(h));
        for (int bj = 0; bj < h; ++bj) {
            for (int bi = 0; bi < w; ++bi) {
                double top = Highest(level - 1, 2 * bi, 2 * bj);
                if (2 * bi + 1 < belowW)
                    top = std::max(top, Highest(level - 1, 2 * bi + 1, 2 * bj));
                if (2 * bj + 1 < belowH) {
                    top = std::max(top, Highest(level - 1, 2 * bi, 2 * bj + 1));
                    if (2 * bi + 1 < belowW)
                        top = std::max(top, Highest(level - 1, 2 * bi + 1, 2 * bj + 1));
                }
                maxima[size_t(bj) * size_t(w) + size_t(bi)] = top;
            }
        }
        widths_.push_back(w);
        heights_.push_back(h);
        maxima_.push_back(std::move(maxima));
    }
}
