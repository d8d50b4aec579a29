#include "engine/AtomicFile.h"
