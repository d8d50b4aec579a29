#include "engine/GcodeNumber.h"
