#pragma once
// The five picture edits: their pixel rules, the edit pass over a picture and the threshold swatch.

#include <string>

#include <QImage>

class Picture;

enum class PictureEdit { Gray, Invert, ThresholdBW, ThresholdUp, ThresholdDown };

// Gray level (0..255) of a colour red + 256 * green + 65536 * blue: the plain mean of the three.
int GrayOf(int color);

// New level (0..255) of a pixel of gray level gray (0..255) under edit, against threshold.
int EditLevel(PictureEdit edit, int gray, int threshold);

struct LevelRule;
// The same rule in the form the picture applies it in bulk (see LevelRule in Picture.h).
LevelRule LevelRuleOf(PictureEdit edit, int threshold);

// What the edit pass needs of the window while it runs.
class EditHost {
public:
    virtual ~EditHost() = default;
    // The current threshold level (the slider position, 0..255).
    virtual int ThresholdLevel() = 0;
    // Shows the progress text (a percentage, then "100") in the progress label.
    virtual void ShowProgress(const std::string &text) = 0;
    // Lets pending window events run; false when the pass must stop (the window is closing).
    virtual bool ProcessMessages() = 0;
};

// Rewrites every pixel of picture by edit, column after column. At columns 1, 101, 201, ... shows
// (x * 100) / width and lets events run; afterwards reads the threshold, width and height again,
// since a moved slider or a replaced picture changes the rest of the pass; ends by showing "100".
// Returns false when the host asked to stop (nothing more is touched then), true otherwise.
bool RunEdit(Picture &picture, PictureEdit edit, EditHost &host);

// The swatch colour of a threshold level: the gray of its low byte (red = green = blue).
int SwatchColor(int thresholdLevel);

// Paints the threshold swatch image in SwatchColor(thresholdLevel): a null swatch is first made
// white at 25 x 17, then filled from (1, 1) over everything up to a border of pure green
// (0x008000).
void PaintThresholdSwatch(QImage &swatch, int thresholdLevel);
