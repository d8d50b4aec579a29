#include "engine/CutterOffset.h"
