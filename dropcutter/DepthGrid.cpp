#include "dropcutter/DepthGrid.h"

DepthGrid::DepthGrid(int width, int height, double sizeX, double sizeY, double depth)
    : width_(width < 1 || height < 1 ? 0 : width), height_(width < 1 || height < 1 ? 0 : height),
      sizeX_(sizeX), sizeY_(sizeY), depth_(depth), z_(size_t(width_) * size_t(height_), -0.0)
{
}

void DepthGrid::SetFraction(int i, int j, double fraction)
{
    z_[size_t(j) * size_t(width_) + size_t(i)] = -(fraction * depth_);
}

DepthGrid::DepthGrid(const DepthLevels &levels, double sizeX, double sizeY, double depth)
    : DepthGrid(levels.width, levels.height, sizeX, sizeY, depth)
{
    if (Empty() || levels.levels.size() < size_t(width_) * size_t(height_))
        return;
    for (size_t k = 0; k < z_.size(); ++k)
        z_[k] = -((1.0 - double(levels.levels[k]) / levels.maxLevel) * depth_);
}
