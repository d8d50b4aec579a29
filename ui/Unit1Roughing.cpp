// Roughing: the Roughing dialog, Make Roughing NC with its own program and listing, Save
// Roughing CNC (also for GRBL). Make NC's program, its listing and its store stay as they
// are.

#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "engine/EngineState.h"
#include "engine/NumberText.h"
#include "requests/EstimateRequest.h"
#include "requests/RoughingRequest.h"
#include "text/RateText.h"
#include "toolpath/EstimateText.h"
#include "toolpath/MachiningTime.h"
#include "ui/ProgramFiles.h"
#include "ui/RoughingDialog.h"

namespace {

// An estimate that could not be made shows as "?", so the label can still give the other program's
// time.
QString Duration(const std::optional<MachiningEstimate> &e)
{
    return e ? QString::fromStdString(FormatDuration(e->seconds)) : QStringLiteral("?");
}

} // namespace

// Must run before the other roughing handlers: they use roughing_ without a null test, all but
// UpdateRoughingTimes. The dialog is a child of the form, which deletes it with its label and
// list.
void TForm1::BuildRoughingParts()
{
    roughingSettings_ = LoadRoughingSettings();
    roughing_ = std::make_unique<EngineState>();

    // The roughing program's own listing, in a window of its own.
    RoughingListing1 = new QDialog(this);
    RoughingListing1->setObjectName(QStringLiteral("RoughingListing1"));
    RoughingListing1->setWindowTitle(QStringLiteral("Roughing program"));
    auto *layout = new QVBoxLayout(RoughingListing1);
    RoughingTimes1 = new QLabel(RoughingListing1);
    RoughingTimes1->setObjectName(QStringLiteral("RoughingTimes1"));
    RoughingTimes1->setWordWrap(true);
    layout->addWidget(RoughingTimes1);
    RoughingLines1 = new QListWidget(RoughingListing1);
    RoughingLines1->setObjectName(QStringLiteral("RoughingLines1"));
    // One row's size then serves for all, which keeps a long program quick to lay out.
    RoughingLines1->setUniformItemSizes(true);
    layout->addWidget(RoughingLines1);
    RoughingListing1->resize(520, 600);
}

// The settings are replaced and stored only when the dialog is accepted. A program already made is
// still described by roughingInputs_, the copy taken when it was made.
void TForm1::Roughing1Click()
{
    Guarded([&] {
        RoughingDialog dialog(this, roughingSettings_, dialogs_, conventions_.unit);
        if (!dialogs_.Execute(dialog))
            return;
        roughingSettings_ = dialog.Settings();
        StoreRoughingSettings(roughingSettings_);
    });
}

void TForm1::MakeRoughingNC1Click()
{
    Guarded([&] {
        if (PictureInUse())
            return;
        // Comes before the request is built, so that the request reads the committed texts.
        CommitNumberBoxes();
        // The area and depth as Make NC reads them, in inches; the feed and speed as typed, in the
        // unit of the program, which is written in the finishing program's form.
        const RoughingBuild build = RoughingRequestOfControls();
        // A build without a request and without a refusal text ends silently.
        if (!build.request) {
            if (!build.refusal.empty())
                ShowMessage(QString::fromStdString(build.refusal));
            return;
        }
        const RoughingRequest &request = *build.request;
        // As Make NC asks about a feed of 0; texts a controller would misread are refused by
        // the roughing itself.
        if ((IsZeroRate(RoughingFeedText(request.inputs)) ||
             IsZeroRate(PlungeFeedText(request.inputs))) &&
            dialogs_.AskProceed(this,
                                QStringLiteral("A roughing feed is 0: a machine cannot run the "
                                               "program's cutting moves at it."),
                                QStringLiteral("Carvemark"),
                                QStringLiteral("&Make it anyway")) != Answer::Yes)
            return;
        // Starts after the question, so it spans the run and the listing but not the wait for an
        // answer.
        BusyScope busy(*this);
        const RoughingOutcome outcome = RunRoughing(*roughing_, request, picture_);
        // A refusal returns before the inputs, picture key and work zero below are replaced.
        if (outcome.result == RoughingResult::Refused) {
            ShowMessage(QString::fromStdString(outcome.message));
            return;
        }
        // These three record what the stored program was made for. RoughingToSimulate compares
        // them with the finishing job: a roughing made 4 wide is set aside as another job's when
        // that job is 5 wide.
        roughingInputs_ = request.inputs;
        roughingPictureKey_ = picture_.Key();
        roughingZero_ = request.conventions.zero;
        // The save handlers pass the store on without checking it for lines, so the commands are
        // enabled here, after a run that was not refused.
        SaveRoughingCNC1->setEnabled(true);
        SaveRoughingCNCforGRBL1->setEnabled(true);
        ShowRoughingProgram();
        if (!outcome.message.empty())
            ShowMessage(QString::fromStdString(outcome.message));
    });
}

// Takes the N-words choice from the check box itself, not from engine_.UseNCodes, and changes no
// state.
RoughingBuild TForm1::RoughingRequestOfControls() const
{
    return BuildRoughingRequest(JobInputs(), roughingSettings_, CheckBox3->isChecked());
}

void TForm1::ShowRoughingProgram()
{
    QStringList lines;
    lines.reserve(roughing_->NcLineCount);
    for (int i = 0; i < roughing_->NcLineCount; ++i) {
        const std::string_view line = roughing_->NcProgram.Line(i);
        // The size is passed because a string_view need not end in a null character.
        lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    // addItems appends, so the previous program's lines must go first.
    RoughingLines1->clear();
    RoughingLines1->addItems(lines);
    UpdateRoughingTimes();
    RoughingListing1->show();
    RoughingListing1->raise();
}

// Works both times out afresh from the stored lines and the current machine_, so it has to run
// again after either program or the machine changes.
void TForm1::UpdateRoughingTimes()
{
    // (The window's first time is worked out before the roughing's store exists.)
    if (!roughing_ || roughing_->NcLineCount == 0)
        return;
    const std::optional<MachiningEstimate> rough =
        EstimateStoredProgram(*roughing_, machine_).estimate;
    const std::optional<MachiningEstimate> finish =
        EstimateStoredProgram(engine_, machine_).estimate;
    // The line count fills %1; the two durations then fill %2 and %3 in a single call. The total
    // is added only when both estimates exist, so a missing finishing time ends the text with
    // "finishing ?."
    QString text = QStringLiteral("%1 lines. Machining time: roughing %2, finishing %3")
                       .arg(roughing_->NcLineCount)
                       .arg(Duration(rough), Duration(finish));
    if (rough && finish)
        text += QStringLiteral(", both %1").arg(Duration(EstimateOfBoth(*rough, *finish)));
    RoughingTimes1->setText(text + QStringLiteral("."));
}

void TForm1::SaveRoughingCNC1Click()
{
    Guarded([&] {
        ReportFailure(SaveStoredProgram(dialogs_, this, SaveRoughingDialog1, roughing_->NcProgram,
                                        roughing_->NcLineCount, ProgramFileForm::AsWritten)
                          .error);
    });
}

// Reads the same store as the plain save; only the dialog and the file form differ, so GRBL needs
// no roughing run of its own.
void TForm1::SaveRoughingCNCforGRBL1Click()
{
    Guarded([&] {
        ReportFailure(SaveStoredProgram(dialogs_, this, SaveRoughingGrblDialog1,
                                        roughing_->NcProgram, roughing_->NcLineCount,
                                        ProgramFileForm::Grbl)
                          .error);
    });
}
