#pragma once
// The batch tool's --edit steps: the Image Edit menu's commands, named on the command line and
// run on the picture in the order given.

#include <map>
#include <string>
#include <variant>

#include "engine/MakeNc.h"
#include "picture/GrayEdits.h"
#include "picture/PictureEdit.h"

class Picture;

// One step. Lengths are in the unit of --units, as the size boxes are.
struct BatchEdit {
    enum class Kind { Specified, Levels, AutoLevels, Smooth, Mirror, Flip, Rotate, Border };
    Kind kind = Kind::Specified;
    PictureEdit specified = PictureEdit::Gray;
    LevelsSettings levels;
    // Smooth's radius (its standard deviation) or the border's width.
    double length = 0;
    Turn turn = Turn::Right90;
    bool white = true;
};

// The step text names ("gray", "levels:B,W,G", "smooth:R", "rotate:90", "border:W,white", ...);
// maxRadius is Smooth's largest radius in the unit typed. Throws std::invalid_argument with what
// is wrong, without the option's name.
BatchEdit ParseBatchEdit(const std::string &text, double maxRadius);

// The names of the steps, for --help.
extern const char kBatchEditNames[];

// Runs edit on picture, with threshold for the threshold edits. A turn exchanges the SizeX and
// SizeY texts, a border makes both larger by its margins (the relief keeps its size); Smooth and
// Border read them to turn lengths into pixels. Throws std::invalid_argument when the sizes are
// not positive numbers or the picture would grow too large.
void RunBatchEdit(Picture &picture, const BatchEdit &edit, int threshold,
                  std::map<JobBox, std::string> &texts);
