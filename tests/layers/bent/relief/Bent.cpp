// A fixture, not built: the relief may use the engine's pixel mapping, not its job or the picture.
#include "engine/MakeNc.h"
#include "engine/PixelMapping.h"
#include "picture/PngFile.h"
#include "toolpath/Moves.h"
