// A fixture, not built: the program reader uses Qt and the engine.
#include <QString>

#include "engine/MakeNc.h"
#include "toolpath/Moves.h"
