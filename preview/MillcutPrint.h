#pragma once
// "Print Millcut Picture" without its dialogs: one page, the picture centred at its natural size.

#include <string>

#include "preview/MillcutBitmap.h"

class QPrinter;

// Prints one page on printer (already set up by the print dialog): the picture at one printer
// pixel per bitmap pixel, centred on the printable area as MillcutPrintPlacement places it.
// Returns an empty text on success, otherwise what went wrong.
std::string PrintMillcutPicture(const MillcutBitmap &bitmap, QPrinter &printer);
