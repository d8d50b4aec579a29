// A fixture, not built: an engine file that uses a folder the layers do not know.
#include "angled/Angled.h"
#include "engine/EngineState.h"
#include "fileio/AtomicFile.h"
