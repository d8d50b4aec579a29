// A fixture, not built: the roughing uses the window.
#include "relief/HeightField.h"
#include "ui/Unit1.h"
