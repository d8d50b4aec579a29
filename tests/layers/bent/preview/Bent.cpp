// A fixture, not built: the preview uses the window.
#include "engine/MillCanvas.h"
#include "ui/Unit1.h"
