#pragma once
// The CNC program file: every stored line followed by CR LF, nothing else.

#include <string>

#include "engine/EngineState.h"
#include "fileio/AtomicFile.h"

// Writes lines 0 to lineCount - 1 of program to file, each followed by CR LF.
void WriteCncLines(AtomicFile &file, const NcProgramStore &program, int lineCount);

// Writes lines 0 to lineCount - 1 of program to path. The bytes go to a temporary file in the
// same folder that is renamed into place, so a failure leaves any older file as it was.
SaveResult SaveCncFile(const NcProgramStore &program, int lineCount, const std::string &path);
