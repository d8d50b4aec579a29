#pragma once
// The values a Make NC job runs with: what the program it makes is made from.

#include "words/Cutter.h"

struct JobValues {
    // Area, depth and cutter as the job holds them: 32-bit floats, inches.
    float sizeX = 0;
    float sizeY = 0;
    float cutDepth = 0;
    float cutterDiameter = 0;
    // The offset choice as the job started: 0 none, 1 end mill, 2 ball mill.
    int offsetMode = 0;
    // The sweeps the job made (or began).
    bool horizontal = false;
    bool vertical = false;
    // PictureRaster::Key of the picture as the job started.
    long long pictureKey = 0;

    // The cutter's radius, inches.
    double CutterRadius() const { return CutterRadiusOf(cutterDiameter); }
    // The cutter the program was made for.
    Cutter CutterMade() const { return CutterOf(offsetMode, cutterDiameter); }
};
