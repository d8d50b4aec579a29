#pragma once
// The program's icon, a cutter over a carved groove: one drawing for the window, the desktop
// entry's PNG sizes and its SVG.

#include <QIcon>
#include <QImage>
#include <QString>

// The drawing at size x size pixels on a transparent background.
QImage CarvemarkIconImage(int size);
// The same drawing as an SVG document with a 16 x 16 view box.
QString CarvemarkIconSvg();
// The window's icon: the drawing at 16 and 32 pixels.
QIcon CarvemarkIcon();
