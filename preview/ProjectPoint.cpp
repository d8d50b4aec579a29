#include "preview/ProjectPoint.h"
