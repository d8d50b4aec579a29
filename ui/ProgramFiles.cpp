/*
 * Asks for a file name and writes the first lineCount lines of a program store to it, through the
 * GRBL writer or through SaveCncFile. The form picks both the filter offered and the writer, and
 * either way the outcome ends up in one SaveResult that becomes the returned ProgramSave.
 */
#include "ui/ProgramFiles.h"

#include "engine/CncFile.h"
#include "engine/EngineState.h"
#include "fileio/AtomicFile.h"
#include "toolpath/GrblForm.h"
#include "ui/SaveNames.h"

namespace {

// GRBL does not read NGC files, so its form does not offer them.
const char kProgramFilter[] = "CNC programs (*.nc);;Tape files (*.tap);;NGC programs (*.ngc);;"
                              "G-code files (*.gcode);;All files (*)";
const char kGrblProgramFilter[] = "CNC programs (*.nc);;Tape files (*.tap);;G-code files "
                                  "(*.gcode);;All files (*)";

} // namespace

ProgramSave SaveStoredProgram(WindowDialogs &dialogs, QWidget *parent, FileDialogState &state,
                              const NcProgramStore &store, int lineCount, ProgramFileForm form)
{
    state.defaultExt = QStringLiteral(".nc");
    state.filter =
        QString::fromLatin1(form == ProgramFileForm::Grbl ? kGrblProgramFilter : kProgramFilter);
    const auto path = ChooseSaveName(dialogs, parent, state, FileKind::Programs);
    // A cancelled dialog returns written false with an empty error.
    if (!path)
        return {};
    SaveResult saved;
    if (form == ProgramFileForm::Grbl) {
        AtomicFile file(path->toStdString());
        WriteGrblForm(
            lineCount, [&](int i) { return store.Line(i); },
            [&](std::string_view bytes) { file.Write(bytes); });
        // Commit comes after the last Write, since the outcome of the whole save is taken from it.
        saved = file.Commit();
    } else {
        saved = SaveCncFile(store, lineCount, path->toStdString());
    }
    return {saved.Ok(), saved.error};
}
