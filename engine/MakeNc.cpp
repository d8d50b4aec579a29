#include "engine/MakeNc.h"
