#include "engine/PixelMapping.h"

namespace {

struct DepthTable {
    float depth[256];
    DepthTable()
    {
        for (int red = 0; red < 256; ++red) {
            depth[red] = static_cast<float>(1.0 - red / 255.0);
        }
    }
};
const DepthTable kDepths;

} // namespace

float DepthOfColor(int color)
{
    return kDepths.depth[color & 0xFF];
}

int SamplePicture(const PictureRaster &picture, float u, float v)
{
    const int x = PixelIndex(u);
    const int y = PixelIndex(v);
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) {
        return -1;
    }
    return picture.Pixel(x, y);
}

float DepthUnderTool(const PictureRaster &picture, float toolX, float toolY, float sizeX,
                     float sizeY)
{
    // Rows run downward: toolY = 0 lies one row below the picture. The quotient is formed
    // first, then multiplied, and each pixel coordinate is rounded to a single before it is
    // truncated.
    const int w = picture.Width();
    const int h = picture.Height();
    const float px = static_cast<float>(w * (double(toolX) / sizeX));
    const float py = static_cast<float>(h - h * (double(toolY) / sizeY));
    return DepthOfColor(SamplePicture(picture, px, py));
}
