#pragma once
// The simulated relief meets the picture and the disk: the relief the picture asks for, read as
// the engine reads it, and the relief's PNG files.

#include <string>
#include <vector>

#include "fileio/SaveResult.h"
#include "engine/PictureRaster.h"
#include "toolpath/HeightField.h"
#include "toolpath/ReliefViews.h"

// Z the picture asks for at the centre of every cell of grid inside the area (NaN elsewhere):
// -(1 - red / 255) * cutDepth of the pixel the engine's depth sample maps the point to, with the
// area and depth as 32-bit values as a job holds them. A point with no pixel reads white (0).
std::vector<float> WantedReliefOfPicture(const ReliefGrid &grid, const PictureRaster &picture,
                                         float sizeX, float sizeY, float cutDepth);

// The PNG file bytes of a view (8-bit RGB) and of the 16-bit grayscale heightmap with its text
// chunks (HeightmapLevels and HeightmapTexts).
std::string RgbPngBytes(const RgbImage &image);
std::string HeightmapPngBytes(const HeightField &field, double depth);

// Writes bytes to path through a temporary file renamed into place (an older file is left as it
// was when that fails).
SaveResult SaveReliefFile(const std::string &bytes, const std::string &path);
