// A fixture, not built: an engine file that uses what the engine must not.
#include "engine/Bent.h"

#include <QString>

#include "picture/Picture.h"
#include "preview/MillcutBitmap.h"
#include "toolpath/Moves.h"
