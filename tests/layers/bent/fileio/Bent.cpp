// A fixture, not built: the file writer uses the engine.
#include "engine/EngineState.h"
