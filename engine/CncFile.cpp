#include "engine/CncFile.h"

#include "engine/AtomicFile.h"

std::string SaveCncFile(const NcProgramStore &program, int lineCount, const std::string &path)
{
    AtomicFile file(path);
    for (int i = 0; i < lineCount && file.Error().empty(); ++i) {
        file.Write(program.Line(i));
        file.Write("\r\n");
    }
    return file.Commit();
}
