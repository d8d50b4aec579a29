// A fixture, not built: the picture uses the simulated relief.
#include "relief/Relief.h"
