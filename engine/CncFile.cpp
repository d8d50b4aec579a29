/*
 * Streams stored program lines through an AtomicFile, whose first error is the result of the save.
 */
#include "engine/CncFile.h"

void WriteCncLines(AtomicFile &file, const NcProgramStore &program, int lineCount)
{
    // Stops at the first failed write; a lineCount of 0 writes nothing.
    for (int i = 0; i < lineCount && file.Error().empty(); ++i) {
        file.Write(program.Line(i));
        file.Write("\r\n");
    }
}

SaveResult SaveCncFile(const NcProgramStore &program, int lineCount, const std::string &path)
{
    AtomicFile file(path);
    WriteCncLines(file, program, lineCount);
    return file.Commit();
}
