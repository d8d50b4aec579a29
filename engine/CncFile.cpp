#include "engine/CncFile.h"
