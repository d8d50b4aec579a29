#pragma once
// The Simulate window: the carved surface of the program, shaded or against the picture, with
// its figures and its files. It computes on worker threads while the main window stays usable.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QWidget>

#include "engine/JobValues.h"
#include "relief/Relief.h"
#include "toolpath/Moves.h"
#include "ui/Dialogs.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

class SimulateWindow : public QWidget {
    Q_OBJECT
public:
    // Simulates program as the job of values made it, held to picture (the picture as it is
    // now; shared, never written here).
    SimulateWindow(QWidget *parent, WindowDialogs &dialogs, ProgramMoves program,
                   const JobValues &job, const QImage &picture);
    ~SimulateWindow() override;

    // True once the simulation has finished and its results are shown.
    bool Finished() const { return shown_; }
    const HeightField &Field() const { return results_->relief->field; }
    const ReliefFigures &Figures() const { return results_->relief->figures; }

    QComboBox *Cutter = nullptr;
    QComboBox *ViewChoice = nullptr;
    QSpinBox *Exaggeration = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *FiguresText = nullptr;
    QScrollArea *ViewArea = nullptr;
    QLabel *View = nullptr;
    QPushButton *SaveRelief = nullptr;
    QPushButton *SaveDifference = nullptr;
    QPushButton *SaveHeightmap = nullptr;

signals:
    void SimulationFinished();

private:
    // What the worker leaves: the relief, none when it was stopped or failed (error).
    struct Results {
        std::optional<Relief> relief;
        std::string error;
    };

    void Start();
    void StopWorker();
    void Poll();
    void ShowResults();
    void ShowView();
    void Reshade();
    void Save(int which);

    WindowDialogs &dialogs_;
    const ProgramMoves program_;
    const JobValues job_;
    const QImage picture_;
    // The cutter the user chose; none: the one the job's offset choice carves with.
    std::optional<SimCutter> cutter_;
    FileDialogState saveDialog_;
    std::unique_ptr<Results> results_;
    std::unique_ptr<SimulationControl> control_;
    std::atomic<bool> workerDone_{false};
    std::thread worker_;
    QTimer *poll_ = nullptr;
    bool shown_ = false;
};
