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
#include "engine/ProgramForm.h"
#include "relief/Relief.h"
#include "roughing/MakeRoughing.h"
#include "toolpath/Moves.h"
#include "ui/Dialogs.h"

class QComboBox;
class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class ReliefView;

// A roughing program that Simulate carves before the program on the same block.
struct SimulateRoughing {
    // Its moves, X and Y from the area's lower-left corner; none: no roughing is carved.
    std::optional<ProgramMoves> program;
    // The settings it was made with: its flat cutter and the stock it leaves over the relief.
    RoughingSettings settings;
    // A roughing program exists but was made for other job values than the program: the
    // program is carved alone, and the window says so.
    bool otherJob = false;
};

class SimulateWindow : public QWidget {
    Q_OBJECT
public:
    // Reads programText (lineCount lines, each ended by LF) and simulates it as the job of
    // values made it, with its work zero at zero on the area, held to picture (the picture as it
    // is now; shared, never written here), after roughing when it holds a program. Lengths are
    // shown in unit.
    SimulateWindow(QWidget *parent, WindowDialogs &dialogs, std::string programText, int lineCount,
                   const JobValues &job, const QImage &picture, ZeroOffset zero = {},
                   ProgramUnit unit = ProgramUnit::Inch, SimulateRoughing roughing = {});
    ~SimulateWindow() override;

    // True once the simulation has finished and its results are shown.
    bool Finished() const { return shown_; }
    const HeightField &Field() const { return results_->relief->field; }
    const ReliefFigures &Figures() const { return results_->relief->figures; }
    // The relief the picture asks for, one Z per cell of Field(); empty without a picture.
    const std::vector<float> &Wanted() const { return results_->relief->wanted; }

    // The views ViewChoice offers, by the number its items carry: the finished surface shaded,
    // its difference to the picture, and, with a roughing, the block after the roughing alone.
    enum ViewKind { kShadedView = 0, kDifferenceView = 1, kAfterRoughingView = 2 };
    // The view shown, and chooses view when the window offers it.
    int ShownView() const;
    void ChooseView(int view);

    // Says in the title and the figures that a later Make NC has replaced the program shown.
    void ProgramReplaced();

    QComboBox *Cutter = nullptr;
    QComboBox *ViewChoice = nullptr;
    QSpinBox *Exaggeration = nullptr;
    QProgressBar *Progress = nullptr;
    QLabel *FiguresText = nullptr;
    // The view: fitted at first, zoomed with the wheel and Ctrl+plus/minus, panned by dragging.
    ReliefView *View = nullptr;
    // The cell under the pointer: X, Y, simulated Z, asked Z and their difference.
    QLabel *CellText = nullptr;
    // What the colours and the border mean.
    QLabel *Legend = nullptr;
    // A note that stands out: the picture changed since Make NC, the program was replaced.
    QLabel *Note = nullptr;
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
    // The view, the cell readout, the legend and the note, with their tooltips and keys.
    void BuildViewParts(QBoxLayout *body, QBoxLayout *below);
    void ShowCell(int column, int row);
    void ShowLegend();
    void AddNote(const QString &text);
    // The explanation of the figure on the line of FiguresText under at; empty for none.
    QString FigureTip(QPoint at) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The unit of the figures, and a length (inches) in it as the window shows it, without
    // the unit's name.
    LengthUnit ShownUnit() const;
    QString Length(double inches) const;
    // The surface the view shows: after the roughing alone, or after both.
    const HeightField &ShownField() const;

    WindowDialogs &dialogs_;
    const ProgramUnit unit_;
    // The program's text until the worker has read it into program_, and where its X0 Y0 lies
    // on the area.
    std::string programText_;
    const int lineCount_;
    const ZeroOffset zero_;
    std::optional<ProgramMoves> program_;
    // The lines the worker has read so far, and the share of the progress bar they fill.
    std::atomic<int> linesRead_{0};
    double readShare_ = 0;
    const SimulateRoughing roughing_;
    const JobValues job_;
    const QImage picture_;
    // The cutter the user chose; none: the one the job's offset choice carves with.
    std::optional<CutterShape> cutter_;
    FileDialogState saveDialog_;
    std::unique_ptr<Results> results_;
    std::unique_ptr<SimulationControl> control_;
    std::atomic<bool> workerDone_{false};
    std::thread worker_;
    QTimer *poll_ = nullptr;
    bool shown_ = false;
    QStringList notes_;
};
