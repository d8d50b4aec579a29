// A fixture, not built: the drop-cutter uses the file writer.
#include "fileio/AtomicFile.h"
