// Simulate: the program read back and carved in simulation, in a window of its own.

#include "ui/Unit1.h"

#include <QAction>
#include <QMenuBar>

#include "engine/EngineState.h"
#include "toolpath/ProgramReader.h"
#include "ui/SimulateWindow.h"

void TForm1::BuildSimulate()
{
    // On the menu bar after Make NC.
    Simulate1 = new QAction(QStringLiteral("&Simulate"), MainMenu1);
    Simulate1->setObjectName(QStringLiteral("Simulate1"));
    MainMenu1->insertAction(ClearNC1, Simulate1);
    ConnectCommand(Simulate1, &TForm1::Simulate1Click);
    // Make NC is off exactly while a job runs: Simulate is off then too, and the job's values
    // are taken as it starts (the offset choice, the picture) and ends (the parsed boxes).
    connect(MakeNC1, &QAction::enabledChanged, this, [this](bool enabled) {
        Simulate1->setEnabled(enabled);
        if (!enabled) {
            lastJob_.offsetMode = engine_.OffsetMode;
            lastJob_.pictureKey = picture_.Image().cacheKey();
            return;
        }
        lastJob_.made = true;
        lastJob_.sizeX = engine_.SizeX;
        lastJob_.sizeY = engine_.SizeY;
        lastJob_.cutDepth = engine_.CutDepth;
        lastJob_.cutterDiameter = engine_.CutterDiameter;
    });
}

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
        if (!lastJob_.made || engine_.NcLineCount == 0) {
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
        SimulateInputs inputs;
        inputs.program = std::move(read.program);
        inputs.sizeX = lastJob_.sizeX;
        inputs.sizeY = lastJob_.sizeY;
        inputs.cutDepth = lastJob_.cutDepth;
        inputs.cutterRadius = double(lastJob_.cutterDiameter) * 0.5;
        inputs.cutter = CutterOfOffsetMode(lastJob_.offsetMode);
        inputs.cutterChoice = lastJob_.offsetMode != 1 && lastJob_.offsetMode != 2;
        inputs.cellsPerInch =
            DefaultCellsPerInch(picture_.Width(), inputs.sizeX, inputs.sizeY, inputs.cutterRadius);
        inputs.picture = picture_.Image();
        inputs.pictureChanged = picture_.Image().cacheKey() != lastJob_.pictureKey;
        auto *window = new SimulateWindow(this, dialogs_, std::move(inputs));
        window->setAttribute(Qt::WA_DeleteOnClose);
        simulateWindow_ = window;
        window->show();
    });
}
