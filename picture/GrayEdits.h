#pragma once
// The edits carvers make before carving, after the five of the Image Edit menu: levels,
// smoothing, mirror, flip, quarter turns and a border. Each reads the picture's gray levels and
// makes a new gray picture, leaving the one it read alone: the caller keeps that one for undo,
// or keeps it as it is when the edit is stopped.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QImage>

class Picture;

// The picture's gray levels as the new edits work on them: an 8-bit gray image
// (Format_Grayscale8), or a depth map's 16-bit levels (Format_Grayscale16), which stay 16-bit.
struct GrayPicture {
    QImage image;
    // True when the picture had colours, which were turned to gray by the plain mean of red,
    // green and blue, as Convert to Grayscale does.
    bool fromColour = false;
};

// The gray levels of picture (a null image when it is empty).
GrayPicture GrayOfPicture(const Picture &picture);

// Asked between bounded pieces of a long edit, on the thread that called the edit, with the
// share done so far (0..99); false stops the edit, which then gives nothing.
using EditProgress = std::function<bool(int percent)>;

// Levels on the 0..255 scale (x 257 on a depth map's levels): a level v at or below black
// becomes 0, at or above white the top of the scale, and between them
// ((v - black) / (white - black))^(1 / gamma) of the scale, rounded to the nearest level.
struct LevelsSettings {
    int black = 0;
    int white = 255;
    double gamma = 1;
};
constexpr double kGammaLowest = 0.2;
constexpr double kGammaHighest = 5;

// How many pixels of gray have each level, by 8-bit level (a depth map's level v counts as the
// gray it shows, v / 257 rounded).
std::array<std::int64_t, 256> GrayHistogram(const QImage &gray);
// Black and white at the 0.5 % and 99.5 % points of gray's levels (gamma 1); white stays above
// black.
LevelsSettings AutoLevels(const QImage &gray);
// The new level of level (0..top, top 255 or 65535) under settings.
int LevelsLevel(int level, int top, const LevelsSettings &settings);

// The quarter turns, clockwise.
enum class Turn { Right90, Half, Left90 };

// Each takes a gray image (Format_Grayscale8 or Format_Grayscale16) and gives one of the same
// format; nothing when progress stopped it.
std::optional<QImage> Levelled(const QImage &gray, const LevelsSettings &settings,
                               const EditProgress &progress = {});
// Left and right exchanged.
std::optional<QImage> Mirrored(const QImage &gray, const EditProgress &progress = {});
// Top and bottom exchanged.
std::optional<QImage> Flipped(const QImage &gray, const EditProgress &progress = {});
// Turned clockwise by turn; a quarter turn exchanges width and height.
std::optional<QImage> Turned(const QImage &gray, Turn turn, const EditProgress &progress = {});
// marginX columns on the left and on the right, marginY rows at the top and at the bottom, of
// white (the top of the scale) or black.
std::optional<QImage> Bordered(const QImage &gray, int marginX, int marginY, bool white,
                               const EditProgress &progress = {});
// A Gaussian blur of standard deviation sigmaX pixels along X and sigmaY along Y, its kernel
// reaching 3 standard deviations, the edge pixels repeated beyond the edge. Recursive: its cost
// does not grow with the radius, and it is within a level of SmoothedPlain.
std::optional<QImage> Smoothed(const QImage &gray, double sigmaX, double sigmaY,
                               const EditProgress &progress = {});
// The same blur summed plainly over every pixel the kernel reaches: the reference Smoothed is
// held to.
QImage SmoothedPlain(const QImage &gray, double sigmaX, double sigmaY);

// Lengths on the picture: a length over the area's size along one axis, in pixels of that
// axis (size and length in the same unit). Smooth's standard deviation.
double PixelsOf(double length, double areaSize, int pixels);
// A border's width in whole pixels of one axis, rounded to nearest.
int BorderPixels(double width, double areaSize, int pixels);
