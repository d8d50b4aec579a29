// A fixture, not built: the bottom room uses a room above it and Qt.
#include <QString>

#include "text/ShortestNumber.h"
