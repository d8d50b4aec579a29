// Simulate: the program read back and carved in simulation, in a window of its own.

#include "ui/Unit1.h"

#include <QAction>
#include <QComboBox>
#include <QSpinBox>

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
        // The lines are copied now, before events run again, so that a Make NC started later
        // does not change them; the Simulate window reads them on its worker, showing how far
        // it has come.
        const int count = engine_.NcLineCount;
        size_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            bytes += engine_.NcProgram.Line(i).size() + 1;
        }
        std::string text;
        text.reserve(bytes);
        for (int i = 0; i < count; ++i) {
            text.append(engine_.NcProgram.Line(i)).push_back('\n');
        }
        // The program measures X and Y from its work zero; the simulation from the area's
        // lower-left corner.
        const JobValues &job = *programJob_->values;
        const ZeroOffset zero = ZeroOffsetOf(programConventions_.zero, job.sizeX, job.sizeY);
        ShowSimulateWindow(new SimulateWindow(this, dialogs_, std::move(text), count, job,
                                              picture_.Image(), zero, conventions_.unit,
                                              RoughingToSimulate(job)));
    });
}

SimulateRoughing TForm1::RoughingToSimulate(const JobValues &job) const
{
    SimulateRoughing roughing;
    if (roughing_->NcLineCount == 0) {
        return roughing;
    }
    // A roughing made for another area, depth, picture or work zero would carve a block that
    // is not the one the program finishes.
    const RoughingInputs &made = roughingInputs_;
    if (made.sizeX != job.sizeX || made.sizeY != job.sizeY || made.cutDepth != job.cutDepth ||
        roughingPictureKey_ != job.pictureKey || roughingZero_ != programConventions_.zero) {
        roughing.otherJob = true;
        return roughing;
    }
    ProgramReadResult read = ReadProgramLines(roughing_->NcLineCount,
                                              [&](int i) { return roughing_->NcProgram.Line(i); });
    if (!read.error.empty()) {
        throw std::runtime_error("The roughing program cannot be simulated: " + read.error);
    }
    const ZeroOffset zero = ZeroOffsetOf(roughingZero_, job.sizeX, job.sizeY);
    PlaceWorkZero(read.program, zero.x, zero.y);
    roughing.program = std::move(read.program);
    roughing.settings = made.settings;
    return roughing;
}

void TForm1::ShowSimulateWindow(SimulateWindow *window)
{
    // One Simulate window: a new simulation takes the place of the open one, where it stood,
    // and the view and exaggeration chosen last in this run stay as they were.
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (simulateWindow_) {
        window->setGeometry(simulateWindow_->geometry());
        simulateWindow_->close();
    }
    window->ChooseView(simulateChoices_.view);
    window->Exaggeration->setValue(simulateChoices_.exaggeration);
    connect(window->ViewChoice, &QComboBox::currentIndexChanged, this,
            [this, window] { simulateChoices_.view = window->ShownView(); });
    connect(window->Exaggeration, &QSpinBox::valueChanged, this,
            [this](int value) { simulateChoices_.exaggeration = value; });
    simulateWindow_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}
