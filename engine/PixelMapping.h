#pragma once
// How a position of the area maps to a pixel of the picture, and a pixel's colour to a depth.

#include "engine/PictureRaster.h"

// The colour at the pixel holding (u, v), pixel units; -1 outside the picture.
int SamplePicture(const PictureRaster &picture, float u, float v);

// 1 - red / 255 of a colour (red is its low byte), as a 32-bit float; -1 reads as white (0).
float DepthOfColor(int color);

// The depth fraction of the pixel under the tool position (toolX, toolY) of an area of
// sizeX x sizeY (inches): the pixel the program's depth at that position comes from.
float DepthUnderTool(const PictureRaster &picture, float toolX, float toolY, float sizeX,
                     float sizeY);

// The pixel column or row for a 32-bit coordinate, truncated toward zero; coordinates beyond
// the int range give a position outside any picture.
inline int PixelIndex(float coordinate)
{
    if (!(coordinate > -2147483648.0f && coordinate < 2147483648.0f)) {
        return -1;
    }
    return static_cast<int>(coordinate);
}
