#include "engine/Listing.h"
