#pragma once
// The step-over diagram: the overlap of the cutter's footprint for the two divisors.

#include <QImage>

constexpr int kDiagramWidth = 160;
constexpr int kDiagramHeight = 120;

// The ellipse inscribed in the box from (x1, y1) to (x2, y2), the box's right column and bottom
// row not painted: outlined one pixel wide in black and filled white, over whatever is there.
void DrawBoxEllipse(QImage &image, int x1, int y1, int x2, int y2);

// Paints image (160 x 120, 32-bit) white, then one 40 x 40 circle per cutter position: along
// columns 40 / along pixels apart, across rows 40 / across pixels apart, the lowest row first.
void DrawStepOverCircles(QImage &image, int along, int across);
