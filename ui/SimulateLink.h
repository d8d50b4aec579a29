#pragma once
// What the main window keeps for the Simulate command: the values the last Make NC ran with.

#include <QtGlobal>

struct LastJobValues {
    // A Make NC has run since the window opened.
    bool made = false;
    // Area, depth and cutter as the job read them from its boxes, inches.
    float sizeX = 0;
    float sizeY = 0;
    float cutDepth = 0;
    float cutterDiameter = 0;
    // The offset choice when the job started: it chooses the simulated cutter's shape.
    int offsetMode = 0;
    // The picture's cache key when the job started: a different key now means the picture was
    // edited or replaced since.
    qint64 pictureKey = 0;
};
