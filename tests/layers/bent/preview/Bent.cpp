// A fixture, not built: the preview uses the window and the picture.
#include "engine/MillCanvas.h"
#include "picture/Picture.h"
#include "ui/Unit1.h"
