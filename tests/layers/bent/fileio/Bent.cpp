// A fixture, not built: the file writer uses the engine and Qt.
#include <QFile>

#include "engine/EngineState.h"
