#pragma once
// The millcut picture as a QImage, for showing it and for painting it on a page.

#include <QImage>

#include "preview/MillcutBitmap.h"

class QPainter;

// A Format_Mono image over the bitmap's own pixels (no copy; black and white colour table).
// It reads the bitmap as it is when drawn, so it must not outlive the bitmap; changing the
// image copies the pixels first and leaves the bitmap alone.
QImage MillcutImage(const MillcutBitmap &bitmap);

// Draws the picture on painter, one device pixel per bitmap pixel, with its top-left corner at
// MillcutPrintPlacement(pageWidth, pageHeight).
void PaintMillcutPicture(QPainter &painter, const MillcutBitmap &bitmap, int pageWidth,
                         int pageHeight);
