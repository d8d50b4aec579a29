#pragma once
// The main window: every control and menu command, and the handlers that carry them to the
// engine, the picture and the preview.

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include "engine/MakeNc.h"
#include "picture/GrayEdits.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "requests/FinishingRequest.h"
#include "requests/RoughingRequest.h"
#include "roughing/MakeRoughing.h"
#include "toolpath/MachineSettings.h"
#include "ui/Dialogs.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QRadioButton;
class QScrollBar;

class QPrinter;

class ControlMaker;
class ExactControls;
class ImageBox;
class SimulateWindow;
struct SimulateRoughing;
class JpegBitmap;
class MachineDialog;
class RoughingDialog;
class QDialog;
class MillcutBitmap;
struct EngineState;

class TForm1 : public QMainWindow, private JobHost, private EditHost {
    Q_OBJECT
public:
    // Builds every control in its starting state, then runs FormCreate. The engine state, the
    // preview bitmap, the JPEG bitmap and the dialogs belong to the caller and must outlive the
    // window.
    TForm1(EngineState &engine, MillcutBitmap &millcut, JpegBitmap &jpegBitmap,
           WindowDialogs &dialogs);
    ~TForm1() override;

    // The level of the threshold edits: ScrollBar2's position from the window's creation on.
    int ThresholdLevel() override { return thresholdLevel_; }
    // The picture of Image1: the source of the relief and the object of the edits.
    ::Picture &SourcePicture() { return picture_; }
    // True while Make NC, an image edit or a picture load is under way.
    bool Busy() const { return busy_ > 0; }

    // Window events.
    void FormCreate();
    void FormActivate();

    // Job parameter controls.
    // Puts the number guard on box, with fallback as the text it stands for when the box is
    // left empty or half typed; a box added to the window takes the same guard.
    void GuardNumberBox(QLineEdit *box, const QString &fallback);
    // Ends the editing of every guarded box (a half-typed text becomes the box's fallback); every
    // command runs this before it reads anything.
    void CommitNumberBoxes();
    // Sounds when the guard refuses a key or a paste; tests listen in its place.
    std::function<void()> RefusedKeyBeep;
    void ScrollBar4Change();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void Edit5Change();
    void Edit6Change();
    void Edit3Change();
    void Edit4Change();
    void Edit9Change();
    void Edit10Change();
    void Edit1KeyPress(QChar &key);
    void Edit2KeyPress(QChar &key);
    void Edit7KeyPress(QChar &key);
    void Edit8KeyPress(QChar &key);
    void About1Click();

    // Step-over diagram.
    void DrawStepOverDiagram();
    void ScrollBar3Change();
    void ScrollBar5Change();

    // Picture files and edits.
    void LoadPicture1Click();
    void SavePicture1Click();
    void ConverttoGrayscale1Click();
    void Invert1Click();
    void ThresholdBW1Click();
    void Thresholdwhiter1Click();
    void ThresholdDown1Click();
    void ScrollBar2Change();
    void PaintThresholdSwatch();

    // The carvers' edits (Unit1GrayEdits.cpp), after the five above: each works on the
    // picture's gray levels, shows its progress, stops at Stop (the picture staying as it was)
    // and is undone step by step with the others.
    void Levels1Click();
    void Smooth1Click();
    void Mirror1Click();
    void Flip1Click();
    void RotateRight1Click();
    void RotateLeft1Click();
    void Rotate1801Click();
    void Border1Click();
    QAction *Levels1 = nullptr;
    QAction *Smooth1 = nullptr;
    QAction *Mirror1 = nullptr;
    QAction *Flip1 = nullptr;
    QAction *RotateRight1 = nullptr;
    QAction *RotateLeft1 = nullptr;
    QAction *Rotate1801 = nullptr;
    QAction *Border1 = nullptr;
    // The undo steps kept: at most this many, of at most this many bytes of pictures.
    static constexpr int kUndoSteps = 10;
    static constexpr qsizetype kUndoBytes = qsizetype(1) << 30;
    int UndoSteps() const { return int(undo_.size()); }

    // The program and the preview.
    void MakeNC1Click();
    void ClearNC1Click();
    void ScrollBar1Change();
    void SaveCNC1Click();
    void SaveMillcutPicture1Click();
    void PrintMillcutPicture1Click();

    // Simulate: the carved surface of the program in a window of its own; the one opened last.
    void Simulate1Click();
    SimulateWindow *OpenSimulateWindow() const;

    // Habits of a desktop program: loading a named or dropped picture, undoing the last edit,
    // the area's proportions, stopping a job.
    void LoadPictureFrom(const QString &fileName);
    // A picture named outside the dialog (dropped, or on the command line) loaded as Load
    // Picture loads a chosen one; a picture that cannot be loaded shows in the exception box.
    void OpenNamedPicture(const QString &path);
    void Undo1Click();
    void SizeYFromPicture1Click();
    void Stop1Click();
    void Quit1Click();

    // The area every control sits on, inside a scroll area; a control added to the window
    // takes it as its parent.
    QWidget *ClientArea = nullptr;

    // Controls, named as on the window.
    QFrame *Bevel1 = nullptr;
    ImageBox *Image1 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Label9 = nullptr;
    QScrollBar *ScrollBar2 = nullptr;
    QFrame *Bevel3 = nullptr;
    ImageBox *Image3 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QLabel *Label13 = nullptr;
    QScrollBar *ScrollBar5 = nullptr;
    ImageBox *Image4 = nullptr;
    QScrollBar *ScrollBar3 = nullptr;
    QLabel *Label12 = nullptr;
    QFrame *Bevel2 = nullptr;
    ImageBox *Image2 = nullptr;
    QScrollBar *ScrollBar4 = nullptr;
    QLineEdit *Edit8 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr;
    QLabel *Label14 = nullptr;
    QLineEdit *Edit7 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Edit6 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *Edit9 = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *Edit10 = nullptr;

    // The menu.
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr;
    QAction *LoadPicture1 = nullptr;
    QAction *SavePicture1 = nullptr;
    QAction *SaveCNC1 = nullptr;
    QAction *SaveMillcutPicture1 = nullptr;
    QAction *PrintMillcutPicture1 = nullptr;
    QMenu *ImageEdit1 = nullptr;
    QAction *ConverttoGrayscale1 = nullptr;
    QAction *Invert1 = nullptr;
    QAction *ThresholdBW1 = nullptr;
    QAction *Thresholdwhiter1 = nullptr;
    QAction *ThresholdDown1 = nullptr;
    QAction *MakeNC1 = nullptr;
    QAction *ClearNC1 = nullptr;
    QAction *Simulate1 = nullptr;
    QAction *About1 = nullptr;
    QAction *Undo1 = nullptr;
    QAction *SizeYFromPicture1 = nullptr;
    QAction *Stop1 = nullptr;
    QAction *Quit1 = nullptr;
    // The band below the controls: the job's progress, the picture's proportions.
    QLabel *StatusText = nullptr;
    QLabel *ProportionsNote = nullptr;
    // Which lines the listing holds: "Lines 1,001–2,000 of 20,963".
    QLabel *ListingRange = nullptr;

    // The machine and the machining time (Unit1Machine.cpp).
    void Machine1Click();
    void SaveCNCforGRBL1Click();
    // Reads the program in the store and shows its machining time on the machine in Edit11.
    void UpdateMachiningTime();
    const MachineSettings &Machine() const { return machine_; }
    QAction *SaveCNCforGRBL1 = nullptr;
    QAction *Machine1 = nullptr;

    // Units and the program's form (Unit1Units.cpp): the unit the boxes are typed in and the
    // program written in, and how the program is written for the machine; both remembered.
    void Inch1Click();
    void Millimetre1Click();
    void ProgramForm1Click();
    const ProgramConventions &Conventions() const { return conventions_; }
    QMenu *Units1 = nullptr;
    QAction *Inch1 = nullptr;
    QAction *Millimetre1 = nullptr;
    QAction *ProgramForm1 = nullptr;
    QLabel *Label15 = nullptr;
    QLineEdit *Edit11 = nullptr;

    // Exact compensation (ExactControls, Unit1Exact.cpp): the Exact box and its tolerance box,
    // beside the offset choice.
    ExactControls &Exact() const { return *exact_; }
    // The finishing job as the controls ask for it, as typed.
    FinishingTexts FinishingTextsOfControls() const;
    // The roughing as the controls and the Roughing dialog's settings ask for it.
    RoughingBuild RoughingRequestOfControls() const;
    FileDialogState MachineSettingsDialog1;
    FileDialogState SaveGrblDialog1;

    // Roughing (Unit1Roughing.cpp): its own settings, program, store and listing.
    void Roughing1Click();
    void MakeRoughingNC1Click();
    void SaveRoughingCNC1Click();
    void SaveRoughingCNCforGRBL1Click();
    const EngineState &RoughingProgram() const { return *roughing_; }
    QAction *Roughing1 = nullptr;
    QAction *MakeRoughingNC1 = nullptr;
    QAction *SaveRoughingCNC1 = nullptr;
    QAction *SaveRoughingCNCforGRBL1 = nullptr;
    QDialog *RoughingListing1 = nullptr;
    QLabel *RoughingTimes1 = nullptr;
    QListWidget *RoughingLines1 = nullptr;
    FileDialogState SaveRoughingDialog1;
    FileDialogState SaveRoughingGrblDialog1;

    // The file dialogs keep their name, filter and default extension between uses; each save
    // command has its own, so none proposes another's name.
    FileDialogState OpenPictureDialog1;
    FileDialogState SaveCncDialog;
    FileDialogState SavePictureDialog;
    FileDialogState SaveMillcutDialog;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Counts a long operation (Make NC, an image edit, a picture load) from start to end; when
    // the last one ends, a close the user asked for meanwhile is carried out.
    class BusyScope {
    public:
        explicit BusyScope(TForm1 &form);
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        TForm1 &form_;
    };

    void BuildControls();
    // The controls around the picture, around the program and of the job, then the order the
    // Tab key visits them in.
    void BuildPictureControls(const ControlMaker &make);
    void BuildProgramControls(const ControlMaker &make);
    void BuildJobControls(const ControlMaker &make);
    void BuildFocusOrder();
    void BuildMenu();
    void BuildMachineParts();
    void BuildExactParts();
    // Enables the Exact box and its tolerance box as the offset choice and a running job allow.
    void UpdateExactControls();
    // Runs the exact job of request with every control it reads switched off while it runs.
    MakeNcOutcome RunExactJob(const FinishingRequest &request);
    ExactControls *exact_ = nullptr;
    // Converts the numbers in the boxes to unit, which the boxes then hold.
    void ChooseUnit(ProgramUnit unit);
    // The labels, tooltips and menu that name the unit chosen.
    void ShowUnit();
    // The boxes whose numbers are lengths or feeds, each with its fallback in inches.
    std::vector<std::pair<QLineEdit *, QString>> UnitBoxes() const;
    void BuildRoughingParts();
    // Lists the roughing program in its own window, with the machining times.
    void ShowRoughingProgram();
    void UpdateRoughingTimes();
    void ConnectHandlers();
    // Runs handler when action is triggered, once the number boxes have been committed.
    void ConnectCommand(QAction *action, void (TForm1::*handler)());
    // Makes the scroll area scroll once the window is smaller than the controls need.
    void FitClientArea();
    // Runs a command body; an exception that escapes it is shown in the exception box and the
    // window goes on.
    void Guarded(const std::function<void()> &body);
    void ShowMessage(const QString &text);
    void WriteTiltText();
    // Shows a failure text of a save or print in the exception box; nothing when it is empty.
    void ReportFailure(const std::string &failure);
    void RunPictureEdit(PictureEdit edit);
    void ShowPictureSize();
    // Lets pending events run in the middle of a long operation; false once the window is
    // closing, which ends the operation.
    bool KeepWindowAlive();

    // The texts a Make NC job reads once at its start.
    MakeNcInputs JobInputs() const;
    // The number boxes a job reads, each with the value it holds.
    std::array<std::pair<QLineEdit *, JobBox>, 6> JobEdits() const;
    // Shows what a job left: the beep, the listing, the line count and the scroll bar.
    void ShowJobOutcome(const MakeNcOutcome &outcome);
    // Asks before a job whose program would be useless (no picture, no feed); true to go on.
    bool MakeNcWanted();
    // Turns the commands that a job must not meet off while it runs, and back on.
    void ShowJobRunning(bool running);
    // A job reads the picture until its last pass and an edit writes it until its last column:
    // while either runs, nothing else may start on the picture.
    bool PictureInUse() const { return jobRunning_ || editsRunning_ > 0; }
    // Turns the commands that start on the picture on or off as PictureInUse says, Stop and
    // Simulate as a job runs, Undo as there is a picture to go back to.
    void UpdatePictureCommands();
    // Fills the listing's first page with the lines of the running job so far.
    void ListJobSoFar(int lineCount);

    // JobHost: what a running Make NC job asks of the window.
    TurnAnswer Turn(const JobTurn &turn) override;
    bool SweepWanted(Sweep sweep) override;
    const PictureRaster &Picture() override;
    MillCanvas &Canvas() override;

    // EditHost: how an image edit reports its progress and lets events run.
    void ShowProgress(const std::string &text) override;
    bool ProcessMessages() override;

    EngineState &engine_;
    MillcutBitmap &millcut_;
    JpegBitmap &jpegBitmap_;
    WindowDialogs &dialogs_;
    ::Picture picture_;
    std::unique_ptr<QPrinter> printer_;
    QImage swatch_;
    QImage diagram_;
    int thresholdLevel_ = 0;
    int busy_ = 0;
    bool jobRunning_ = false;
    bool closeRequested_ = false;
    bool activeOnce_ = false;
    MachineSettings machine_;
    ProgramConventions conventions_;
    // The form of the program in the store (the work zero Simulate places it at).
    ProgramConventions programConventions_;
    std::unique_ptr<EngineState> roughing_;
    RoughingSettings roughingSettings_;
    RoughingInputs roughingInputs_;
    // The picture and work zero the roughing program in roughing_ was made for, beside the area
    // and depth in roughingInputs_: Simulate carves it before the stored program only when they
    // are the stored program's own.
    long long roughingPictureKey_ = 0;
    WorkZero roughingZero_ = WorkZero::LowerLeft;
    // The outcome of the job that made the stored program (a refused job leaves it).
    std::optional<MakeNcOutcome> programJob_;
    QPointer<SimulateWindow> simulateWindow_;
    // The Simulate window's view and exaggeration, kept for its next opening in this run.
    struct {
        int view = 0;
        int exaggeration = 1;
    } simulateChoices_;
    // The roughing program to carve before the stored program made with job: none without one,
    // marked as made for another job when its values differ.
    SimulateRoughing RoughingToSimulate(const JobValues &job) const;
    // Shows window as the one Simulate window, in place of the one open.
    void ShowSimulateWindow(SimulateWindow *window);

    // Habits (Unit1Habits.cpp).
    void BuildHabits();
    void ForgetUndo();
    // Page Up and Page Down in the listing: true when event turned its page.
    bool TurnListingPage(QObject *watched, QEvent *event);
    void ShowProportions();
    // Save CNC without its guard; true when the program was written.
    bool SaveProgram();
    // Says so and returns true when there is no program to save.
    bool RefuseEmptyProgram();
    // One step back: the picture before an edit, and the area's size texts when the edit
    // changed them.
    struct UndoStep {
        QImage picture;
        std::optional<std::pair<QString, QString>> sizes;
    };
    std::deque<UndoStep> undo_;
    // Keeps the picture as it is now (and, with sizes, the area) as the next step back.
    void KeepUndoStep(bool withSizes);
    // Runs a carvers' edit named name on the gray picture; afterwards changes the area for the
    // new picture when it is given.
    void RunGrayEdit(
        const QString &name,
        const std::function<std::optional<QImage>(const QImage &gray, const EditProgress &progress)>
            &edit,
        const std::function<void(const QImage &before, const QImage &after)> &changeArea = {});
    // The area's size along X and Y from the boxes, for lengths on the picture; none (and the
    // user told) when either is not a positive number.
    std::optional<std::pair<double, double>> AreaForEdit(const QString &name);
    bool grayEditRunning_ = false;
    bool grayEditStop_ = false;
    int editsRunning_ = 0;
    bool programUnsaved_ = false;
    // Make NC: Stop asked for; when the window last showed the job's progress.
    bool stopRequested_ = false;
    bool listingFollowsJob_ = false;
    std::chrono::steady_clock::time_point jobShown_{};
};
