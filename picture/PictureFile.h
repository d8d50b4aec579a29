#pragma once
// Loading BMP, JPEG and PNG pictures into the workspace and saving the picture as a BMP file.

#include <functional>
#include <string>

#include <QImage>

#include "fileio/SaveResult.h"

class Picture;
class JpegBitmap;

// The largest picture that loads, in pixels (width x height): 100 megapixels.
constexpr long long kMaxPicturePixels = 100'000'000;

enum class PictureFileKind { Bmp, Jpeg, Png, Unknown };

// Kind of picture file by the extension of path, any letter case: .bmp; .jpg, .jpeg or .jpe;
// .png.
PictureFileKind PictureFileKindOf(const std::string &path);

// The last three characters of path (fewer if shorter), as the tilt box shows them after a load.
std::string ExtensionText(const std::string &path);

// Throws PictureError when path names something that is neither a file nor a folder (a pipe or a
// device, whose reading would block or never end). A missing file or a folder is left to the
// open, which reports it.
void RefuseSpecialFile(const std::string &path);

// Reads the BMP file at path (UTF-8) as BMP whatever its content looks like. Throws PictureError.
QImage ReadBmpFile(const std::string &path);

// Reads the PNG file at path (UTF-8) as the picture holds it: a 16-bit grayscale file (with or
// without alpha) as a depth map of 16-bit levels (Format_Grayscale16) with its text chunks,
// every other one as an 8-bit picture (palette and 1- to 4-bit files as Qt gives them, 16-bit
// colour rounded to 8 bits as v / 257); alpha is put over white. Throws PictureError.
QImage ReadPngFile(const std::string &path);

// Loads the picture file at path into picture, chosen by the extension. A JPEG is decoded into
// jpegBitmap first, the picture set to a copy of it, then afterPictureSet runs (the window lets
// pending events run there so the new picture shows). Throws PictureError with a readable text
// for an unknown extension or an unreadable file, and then leaves the picture as it was.
void LoadPictureFile(Picture &picture, JpegBitmap &jpegBitmap, const std::string &path,
                     const std::function<void()> &afterPictureSet);

// The BMP file bytes of picture in its own layout (a depth map as 8-bit gray). Throws
// PictureError when there is no picture or Qt cannot make them.
std::string PictureBmpBytes(const Picture &picture);

// Writes picture to path as a BMP file in the picture's own layout, whatever the extension, through
// a temporary file renamed into place. Fails when there is no picture (nothing is written then)
// or the file cannot be written (an existing file is kept intact).
SaveResult SavePictureFile(const Picture &picture, const std::string &path);
