#include "engine/EvaluatePoint.h"
