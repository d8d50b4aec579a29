#pragma once
// Saving a program held in a store, as Save CNC writes it or in the form GRBL takes: one way for
// Make NC's program and the roughing's alike.

#include <string>

#include "ui/Dialogs.h"

class NcProgramStore;
class QWidget;

// How the program file is written: every line as in the store, or without the G80 word and the
// " %" line that GRBL 1.1 refuses.
enum class ProgramFileForm { AsWritten, Grbl };

struct ProgramSave {
    bool written = false;
    std::string error; // why the file could not be written; empty when written or cancelled
};

// Asks for a name in state's dialog (the programs' folder, ".nc" added, the filter of the form)
// and writes lines 0 to lineCount - 1 of store to it in form; nothing when the person cancels.
ProgramSave SaveStoredProgram(WindowDialogs &dialogs, QWidget *parent, FileDialogState &state,
                              const NcProgramStore &store, int lineCount, ProgramFileForm form);
