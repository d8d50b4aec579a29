// A fixture, not built: the bottom room uses nothing of ours.
#include "text/TextLines.h"
#include "words/Units.h"
