// Make NC and the program listing: the window's side of a job, the one-page listing, Clear NC.

#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

#include "engine/EngineState.h"
#include "engine/Listing.h"
#include "engine/NumberText.h"
#include "preview/MillcutBitmap.h"
#include "requests/FinishingRequest.h"
#include "text/RateText.h"
#include "ui/ExactControls.h"
#include "ui/ImageBox.h"
#include "ui/JobStatus.h"
#include "ui/SimulateWindow.h"
#include "ui/UnitTexts.h"

void TForm1::MakeNC1Click()
{
    Guarded([&] {
        // The job lets events run at every turn; a second job started then would restart the
        // store under the first, so the command is off until the job has ended. A job started
        // while an edit lets events run would make the program of a picture half edited.
        if (PictureInUse())
            return;
        CommitNumberBoxes();
        // The job asked for, checked before anything starts.
        const FinishingBuild build =
            BuildFinishingRequest(FinishingTextsOfControls(), kWindowNames);
        if (!build.request) {
            ShowMessage(QString::fromStdString(build.refusal));
            return;
        }
        if (!MakeNcWanted())
            return;
        BusyScope busy(*this);
        stopRequested_ = false;
        jobShown_ = {};
        listingFollowsJob_ = false;
        ShowJobRunning(true);
        StatusText->setText(QStringLiteral("Make NC: starting (Escape stops it)"));
        Edit11->setText(QStringLiteral("…"));
        Edit11->setToolTip(QStringLiteral("The program is being made: its machining time "
                                          "follows when it is done."));
        struct JobEnd {
            TForm1 &form;
            ~JobEnd()
            {
                if (form.jobRunning_)
                    form.ShowJobRunning(false);
            }
        } jobEnd{*this};

        // The form is the one chosen as the job starts; the Units menu stays usable meanwhile.
        const ProgramConventions conventions = conventions_;
        const MakeNcOutcome outcome = build.request->kind == FinishingKind::Exact
                                          ? RunExactJob(*build.request)
                                          : RunFinishing(engine_, *build.request, {}, *this);
        // The job is over: the window says so before any message waits for an answer.
        ShowJobRunning(false);
        stopRequested_ = false;
        Image2->update();
        if (outcome.result != MakeNcResult::Refused) {
            programJob_ = outcome;
            programConventions_ = conventions;
        }
        ShowJobOutcome(outcome);
        StatusText->setText(JobEndText(outcome));
        if (outcome.result != MakeNcResult::Refused)
            programUnsaved_ = outcome.result != MakeNcResult::Abandoned &&
                              outcome.result != MakeNcResult::BadText;
        if (outcome.result != MakeNcResult::Abandoned)
            UpdateMachiningTime();
        // The program an open Simulate window shows is no longer the one in the store.
        if (outcome.result != MakeNcResult::Refused && simulateWindow_)
            simulateWindow_->ProgramReplaced();
        // Stopped to quit: the question about the unsaved program comes next.
        if (outcome.result != MakeNcResult::Abandoned && !outcome.message.empty() &&
            !closeRequested_)
            ShowMessage(QString::fromStdString(outcome.message));
    });
}

bool TForm1::MakeNcWanted()
{
    // Warnings where the program would be useless; the program asked for stays reachable.
    const bool sweeps = CheckBox1->isChecked() || CheckBox2->isChecked();
    const auto proceed = [this](const QString &why) {
        return dialogs_.AskProceed(this, why, QStringLiteral("Carvemark"),
                                   QStringLiteral("&Make it anyway")) == Answer::Yes;
    };
    if (sweeps && picture_.IsEmpty() &&
        !proceed(QStringLiteral("No picture is loaded: every point counts as white, and the "
                                "program would only move the cutter at Z0 without cutting.")))
        return false;
    // The feed and speed are written as typed: only texts a controller reads as meant.
    const struct {
        const QLineEdit *box;
        const char *name;
        bool zeroAllowed;
    } rates[] = {{Edit9, "Feed", true}, {Edit10, "Speed", false}};
    for (const auto &rate : rates) {
        const std::string why =
            RateTextRefusal(rate.box->text().toStdString(), rate.name, rate.zeroAllowed);
        if (!why.empty()) {
            ShowMessage(QString::fromStdString(why));
            return false;
        }
    }
    const auto feed = StrToFloat(Edit9->text().toStdString());
    if (feed && !(*feed > 0) &&
        !proceed(QStringLiteral("The feed is ") + Edit9->text().trimmed() + u' ' +
                 FeedWords(conventions_.unit) +
                 QStringLiteral(": a machine cannot run the program's cutting moves at it, and "
                                "its machining time cannot be told.")))
        return false;
    return true;
}

void TForm1::ShowJobRunning(bool running)
{
    jobRunning_ = running;
    UpdatePictureCommands();
}

void TForm1::UpdatePictureCommands()
{
    const bool pictureFree = !PictureInUse();
    for (QAction *a : {MakeNC1, MakeRoughingNC1, LoadPicture1, ConverttoGrayscale1, Invert1,
                       ThresholdBW1, Thresholdwhiter1, ThresholdDown1, Levels1, Smooth1, Mirror1,
                       Flip1, RotateRight1, RotateLeft1, Rotate1801, Border1})
        a->setEnabled(pictureFree);
    Undo1->setEnabled(pictureFree && !undo_.empty());
    Simulate1->setEnabled(!jobRunning_);
    // Stop ends Make NC at its next turn, or a carvers' edit at its next piece.
    Stop1->setEnabled(jobRunning_ || grayEditRunning_);
}

void TForm1::ClearNC1Click()
{
    Guarded([&] {
        millcut_.Clear();
        Image2->update();
        ListBox1->clear();
        ListingRange->clear();
    });
}

void TForm1::ScrollBar1Change()
{
    Guarded([&] {
        ListBox1->clear();
        const ListingPage page = PageOfListing(engine_.NcLineCount, ScrollBar1->value());
        {
            // Pulling the position back to the new maximum must not refresh the list again.
            const QSignalBlocker blocker(ScrollBar1);
            ScrollBar1->setMaximum(page.maximum);
            ScrollBar1->setValue(page.position);
        }
        QStringList lines;
        lines.reserve(page.last - page.first);
        for (int i = page.first; i < page.last; ++i) {
            const std::string_view line = engine_.NcProgram.Line(i);
            lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        }
        ListBox1->addItems(lines);
        ListingRange->setText(ListingRangeText(page.first, page.last, engine_.NcLineCount));
        Edit7->setText(QString::number(engine_.NcLineCount));
    });
}

FinishingTexts TForm1::FinishingTextsOfControls() const
{
    FinishingTexts texts;
    texts.job = JobInputs();
    texts.offsetMode = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 2 : 0;
    texts.exact = exact_->exactBox->isChecked();
    texts.tolerance = exact_->toleranceEdit->text().toStdString();
    texts.alongDivisor = ScrollBar3->value();
    texts.acrossDivisor = ScrollBar5->value();
    texts.nCodes = CheckBox3->isChecked();
    texts.repeatG01 = CheckBox4->isChecked();
    texts.tiltDegrees = ScrollBar4->value();
    texts.horizontal = CheckBox1->isChecked();
    texts.vertical = CheckBox2->isChecked();
    return texts;
}

MakeNcInputs TForm1::JobInputs() const
{
    MakeNcInputs inputs;
    for (const auto &[edit, box] : JobEdits())
        inputs.texts[box] = edit->text().toStdString();
    inputs.conventions = conventions_;
    return inputs;
}

std::array<std::pair<QLineEdit *, JobBox>, 6> TForm1::JobEdits() const
{
    return {{{Edit5, JobBox::SizeX},
             {Edit6, JobBox::SizeY},
             {Edit3, JobBox::CutDepth},
             {Edit4, JobBox::CutterDiameter},
             {Edit9, JobBox::Feed},
             {Edit10, JobBox::Speed}}};
}

void TForm1::ShowJobOutcome(const MakeNcOutcome &outcome)
{
    if (outcome.result == MakeNcResult::Refused || outcome.result == MakeNcResult::Abandoned)
        return;
    if (JobEndsWithTrailer(outcome.result)) {
        QApplication::beep();
        ScrollBar1Change();
        ScrollBar1->setVisible(outcome.lineCount >= 1000);
    }
    Edit7->setText(QString::number(outcome.lineCount));
}

bool TForm1::SweepWanted(Sweep sweep)
{
    return (sweep == Sweep::Horizontal ? CheckBox1 : CheckBox2)->isChecked();
}

const PictureRaster &TForm1::Picture()
{
    return picture_;
}

MillCanvas &TForm1::Canvas()
{
    return millcut_;
}

TurnAnswer TForm1::Turn(const JobTurn &turn)
{
    // The count goes up at every turn; the progress text, the preview grown so far and the
    // listing's first page are shown at most about 30 times a second. Repainting the preview at
    // every turn made a long job take three times as long in the window as without it.
    Edit7->setText(QString::number(turn.lineCount));
    const auto now = std::chrono::steady_clock::now();
    if (now - jobShown_ >= std::chrono::milliseconds(33)) {
        jobShown_ = now;
        StatusText->setText(JobProgressText(turn));
        Image2->update();
        ListJobSoFar(turn.lineCount);
    }
    KeepWindowAlive();
    // A close asked for meanwhile, and answered, stops the job as Stop does: the program keeps
    // its retract and stop lines and can still be saved.
    return stopRequested_ || closeRequested_ ? TurnAnswer::Stop : TurnAnswer::Continue;
}

void TForm1::ListJobSoFar(int lineCount)
{
    // The listing shows the new program's first page as it fills, not the last program's.
    if (!listingFollowsJob_) {
        listingFollowsJob_ = true;
        ListBox1->clear();
        const QSignalBlocker blocker(ScrollBar1);
        ScrollBar1->setValue(0);
    }
    if (ScrollBar1->value() != 0)
        return;
    const int shown = ListBox1->count();
    const int wanted = std::min(lineCount, kListingPageSize);
    ListingRange->setText(ListingRangeText(0, wanted, lineCount));
    if (shown >= wanted)
        return;
    QStringList lines;
    for (int i = shown; i < wanted; ++i) {
        const std::string_view line = engine_.NcProgram.Line(i);
        lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    ListBox1->addItems(lines);
}

void TForm1::Stop1Click()
{
    // The job ends at its next turn, with the retract and stop lines.
    if (jobRunning_)
        stopRequested_ = true;
    // An edit ends at its next piece, the picture left as it was.
    if (grayEditRunning_)
        grayEditStop_ = true;
}
