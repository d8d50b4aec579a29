// Simulate: the program read back and carved in simulation, in a window of its own.

#include "ui/Unit1.h"

#include <QAction>

#include "engine/EngineState.h"
#include "toolpath/ProgramReader.h"
#include "ui/SimulateWindow.h"

SimulateWindow *TForm1::OpenSimulateWindow() const
{
    return simulateWindow_.data();
}

void TForm1::Simulate1Click()
{
    Guarded([&] {
        if (jobRunning_) {
            return;
        }
        // The values of the job that made the stored program: a job refused since left both
        // the program and them as they were.
        if (!programJob_ || !programJob_->values || engine_.NcLineCount == 0) {
            ShowMessage(QStringLiteral("There is no program to simulate: make one with Make NC "
                                       "first."));
            return;
        }
        // The moves are read now, before events run again: a Make NC started later does not
        // change them.
        ProgramReadResult read =
            ReadProgramLines(engine_.NcLineCount, [&](int i) { return engine_.NcProgram.Line(i); });
        if (!read.error.empty()) {
            ShowMessage(QStringLiteral("The program cannot be simulated: ") +
                        QString::fromStdString(read.error));
            return;
        }
        auto *window = new SimulateWindow(this, dialogs_, std::move(read.program),
                                          *programJob_->values, picture_.Image());
        window->setAttribute(Qt::WA_DeleteOnClose);
        simulateWindow_ = window;
        window->show();
    });
}
