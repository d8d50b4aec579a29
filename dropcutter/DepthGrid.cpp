#include "dropcutter/DepthGrid.h"

#include <algorithm>

DepthGrid::DepthGrid(int width, int height, double sizeX, double sizeY, double depth)
    : width_(width < 1 || height < 1 ? 0 : width), height_(width < 1 || height < 1 ? 0 : height),
      sizeX_(sizeX), sizeY_(sizeY), depth_(depth),
      levels_(size_t(width_) * size_t(height_), uint16_t(kMaxLevel))
{
    MakeLevelTable(kMaxLevel);
    // White is -0 whatever the depth, as a grid made white has always held.
    zOfLevel_[kMaxLevel] = -0.0;
}

void DepthGrid::MakeLevelTable(int maxLevel)
{
    zOfLevel_.resize(size_t(kMaxLevel) + 1);
    for (size_t level = 0; level < zOfLevel_.size(); ++level)
        zOfLevel_[level] = -((1.0 - double(level) / maxLevel) * depth_);
}

DepthGrid::DepthGrid(const DepthLevels &levels, double sizeX, double sizeY, double depth)
    : DepthGrid(levels.width, levels.height, sizeX, sizeY, depth)
{
    if (Empty() || levels.levels.size() < levels_.size())
        return;
    // 8-bit levels are held as 16-bit ones, the same Z bit for bit; levels of any other scale
    // are held as they are, against a table of their own.
    const bool eightBit =
        levels.maxLevel == 255 &&
        std::all_of(levels.levels.begin(), levels.levels.begin() + std::ptrdiff_t(levels_.size()),
                    [](uint16_t v) { return v <= 255; });
    MakeLevelTable(eightBit ? kMaxLevel : levels.maxLevel);
    for (size_t k = 0; k < levels_.size(); ++k)
        levels_[k] = eightBit ? uint16_t(levels.levels[k] * 257) : levels.levels[k];
}
