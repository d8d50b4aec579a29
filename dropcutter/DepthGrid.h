#pragma once
// The relief a picture asks for: W x H pixels, each a closed rectangle of the area, flat at its
// own depth. Outside the area nothing is protected.

#include <cstddef>
#include <cstdint>
#include <vector>

// A closed axis-aligned rectangle, inches (work coordinates, Y up).
struct Box {
    double left = 0, right = 0, bottom = 0, top = 0;
};

// A picture's levels as the relief reads them: width x height values, row 0 at the top, each
// from 0 (black, full depth) to maxLevel (white): 255 for an 8-bit picture, 65535 for a 16-bit
// depth map.
struct DepthLevels {
    int width = 0;
    int height = 0;
    int maxLevel = 255;
    std::vector<uint16_t> levels;
};

// The levels level(x, y) of a width x height picture (row 0 at the top), 0 to maxLevel.
template <typename LevelAt>
DepthLevels MakeDepthLevels(int width, int height, int maxLevel, LevelAt level)
{
    DepthLevels levels{width, height, maxLevel, {}};
    if (width < 1 || height < 1)
        return levels;
    levels.levels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            levels.levels[size_t(y) * size_t(width) + size_t(x)] =
                static_cast<uint16_t>(level(x, y));
    return levels;
}

// The Z of every level, worked out once per grid: a pixel holds its level (two bytes rather than
// the eight of its Z), and its Z is the table's entry, the same value bit for bit as working it
// out for the pixel.
class DepthGrid {
public:
    // The levels a grid holds: 16-bit ones (an 8-bit level red is held as red * 257, whose
    // fraction 1 - red * 257 / 65535 is the same double as 1 - red / 255, both quotients being
    // the correctly rounded value of one fraction).
    static constexpr int kMaxLevel = 65535;

    DepthGrid() = default;
    // The relief of levels over an area of sizeX x sizeY inches, depth inches deep: the
    // fraction of each pixel is 1 - level / maxLevel.
    DepthGrid(const DepthLevels &levels, double sizeX, double sizeY, double depth);
    // A grid of width x height pixels, all white (Z 0), over an area of sizeX x sizeY inches
    // whose black is depth inches deep. A width or height below 1 gives an empty grid.
    DepthGrid(int width, int height, double sizeX, double sizeY, double depth);

    int Width() const { return width_; }
    int Height() const { return height_; }
    double SizeX() const { return sizeX_; }
    double SizeY() const { return sizeY_; }
    double Depth() const { return depth_; }
    bool Empty() const { return width_ < 1 || height_ < 1; }

    // Pixel (i, j), row 0 at the top, is the closed rectangle
    // [i*SizeX/W, (i+1)*SizeX/W] x [SizeY*(H-j-1)/H, SizeY*(H-j)/H], in double precision.
    double ColumnLeft(int i) const { return double(i) * sizeX_ / width_; }
    double RowBottom(int j) const { return sizeY_ * double(height_ - j - 1) / height_; }
    Box PixelBox(int i, int j) const
    {
        return {ColumnLeft(i), ColumnLeft(i + 1), RowBottom(j), RowBottom(j - 1)};
    }

    // Sets pixel (i, j) from an 8-bit level (fraction 1 - red/255, red 0 to 255) or a 16-bit one
    // (1 - value/65535, value 0 to 65535): its Z becomes -(fraction*Depth). For a grid made
    // white or from 8- or 16-bit levels.
    void SetLevel8(int i, int j, int red) { SetLevel16(i, j, red * 257); }
    void SetLevel16(int i, int j, int value)
    {
        levels_[size_t(j) * size_t(width_) + size_t(i)] = static_cast<uint16_t>(value);
    }

    // Z of the flat top of pixel (i, j), inches (0 white, -Depth black).
    double Z(int i, int j) const { return zOfLevel_[Level(i, j)]; }
    // The level pixel (i, j) holds, and the Z of a level held.
    uint16_t Level(int i, int j) const { return levels_[size_t(j) * size_t(width_) + size_t(i)]; }
    double ZOfLevel(uint16_t level) const { return zOfLevel_[level]; }

private:
    void MakeLevelTable(int maxLevel);

    int width_ = 0;
    int height_ = 0;
    double sizeX_ = 0;
    double sizeY_ = 0;
    double depth_ = 0;
    std::vector<uint16_t> levels_;
    std::vector<double> zOfLevel_;
};
