#pragma once
// "Print Millcut Picture" without its dialogs: one page, the picture centred as large as it fits
// at a whole number of its pixels per inch.

#include <string>

#include "preview/MillcutBitmap.h"

class QPrinter;

// The lowest whole number of picture pixels per inch (so the largest print) at which a picture
// of pictureWidth x pictureHeight pixels fits a printable area of widthInches x heightInches;
// 0 when the area is empty.
int LowestFittingDpi(double widthInches, double heightInches,
                     int pictureWidth = MillcutBitmap::kWidth,
                     int pictureHeight = MillcutBitmap::kHeight);

// Prints one page on printer (already set up by the print dialog). The page is turned to the
// orientation in which the picture prints larger, and the picture is drawn at
// LowestFittingDpi: centred as MillcutPrintPlacement places it on the printable area measured
// in pixels of that resolution. Returns an empty text on success, otherwise what went wrong.
std::string PrintMillcutPicture(const MillcutBitmap &bitmap, QPrinter &printer);
