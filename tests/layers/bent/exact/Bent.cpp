// A fixture, not built: the exact job uses the roughing.
#include "dropcutter/DropCutter.h"
#include "roughing/MakeRoughing.h"
