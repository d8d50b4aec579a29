// A fixture, not built: tests of no folder of the tree.
#include "engine/MakeNc.h"
