#pragma once
// What the text chunks of a simulated relief's heightmap say about it: enough to carve the
// heightmap again at its own size and depth.

#include <optional>
#include <string>

class Picture;

struct HeightmapFrame {
    // The area the heightmap's cells cover, inches: its columns and rows / CellsPerInch.
    double sizeX = 0;
    double sizeY = 0;
    // The depth of its black, inches.
    double depth = 0;
    // Where its top-left corner lay in the work coordinates of the program it was simulated
    // from, inches (0 when the file does not say).
    double originX = 0;
    double originY = 0;
};

// The frame of picture from its CellsPerInch, Depth, OriginX and OriginY texts, as the
// simulation's heightmap carries them; none when CellsPerInch or Depth is missing or not a
// positive number, or the picture is empty.
std::optional<HeightmapFrame> HeightmapFrameOf(const Picture &picture);
