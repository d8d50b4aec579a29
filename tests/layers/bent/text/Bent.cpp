// A fixture, not built: the plain text helpers use Qt and the file writer.
#include <QString>

#include "fileio/AtomicFile.h"
