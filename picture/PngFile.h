#pragma once
// PNG files of plain rasters: the bytes of 8-bit colour and 16-bit gray pictures, and saving them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fileio/SaveResult.h"

// The PNG bytes of a width x height picture of three bytes (red, green, blue) per pixel, row
// by row from the top; empty when it cannot be encoded.
std::string RgbPngBytes(int width, int height, const std::vector<uint8_t> &rgb);

// The PNG bytes of a width x height 16-bit grayscale picture of one level per pixel, row by row
// from the top, with text chunks (key, value); empty when it cannot be encoded.
std::string Gray16PngBytes(int width, int height, const std::vector<uint16_t> &levels,
                           const std::vector<std::pair<std::string, std::string>> &texts);

// Writes the bytes of a PNG file to path through a temporary file renamed into place (an
// older file is left as it was when that fails); empty bytes are a picture that could not be
// encoded.
SaveResult SavePngFile(const std::string &bytes, const std::string &path);
