// Make NC and the program listing: the window's side of a job, the one-page listing, Clear NC.

#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include "engine/EngineState.h"
#include "engine/Listing.h"
#include "preview/MillcutBitmap.h"
#include "ui/ImageBox.h"
#include "ui/JobStatus.h"

void TForm1::MakeNC1Click()
{
    Guarded([&] {
        // The job lets events run at every turn; a second job started then would restart the
        // store under the first, so the command is off until the job has ended.
        if (jobRunning_)
            return;
        CommitNumberBoxes();
        BusyScope busy(*this);
        jobRunning_ = true;
        stopRequested_ = false;
        jobShown_ = {};
        MakeNC1->setEnabled(false);
        Simulate1->setEnabled(false);
        Stop1->setEnabled(true);
        StatusText->setText(QStringLiteral("Make NC: starting (Escape stops it)"));
        struct JobEnd {
            TForm1 &form;
            ~JobEnd()
            {
                form.jobRunning_ = false;
                form.stopRequested_ = false;
                form.MakeNC1->setEnabled(true);
                form.Simulate1->setEnabled(true);
                form.Stop1->setEnabled(false);
                form.Image2->update();
            }
        } jobEnd{*this};

        const MakeNcOutcome outcome =
            ExactWanted() ? RunExactJob() : MakeNc(engine_, JobInputs(), *this);
        if (outcome.result != MakeNcResult::Refused)
            programJob_ = outcome;
        ShowJobOutcome(outcome);
        StatusText->setText(JobEndText(outcome));
        if (outcome.result != MakeNcResult::Refused)
            programUnsaved_ = outcome.result != MakeNcResult::Abandoned &&
                              outcome.result != MakeNcResult::BadText;
        if (outcome.result != MakeNcResult::Abandoned)
            UpdateMachiningTime();
        if (outcome.result != MakeNcResult::Abandoned && !outcome.message.empty())
            ShowMessage(QString::fromStdString(outcome.message));
    });
}

void TForm1::ClearNC1Click()
{
    Guarded([&] {
        millcut_.Clear();
        Image2->update();
        ListBox1->clear();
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
        Edit7->setText(QString::number(engine_.NcLineCount));
    });
}

MakeNcInputs TForm1::JobInputs() const
{
    MakeNcInputs inputs;
    const struct {
        JobBox box;
        const QLineEdit *edit;
    } boxes[] = {{JobBox::SizeX, Edit5},          {JobBox::SizeY, Edit6},
                 {JobBox::CutDepth, Edit3},       {JobBox::CutterDiameter, Edit4},
                 {JobBox::Feed, Edit9},           {JobBox::Speed, Edit10}};
    for (const auto &b : boxes)
        inputs.texts[b.box] = b.edit->text().toStdString();
    return inputs;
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
    // The count goes up at every turn; the progress text and the preview grown so far are shown
    // at most about 30 times a second. Repainting the preview at every turn made a long job take
    // three times as long in the window as without it.
    Edit7->setText(QString::number(turn.lineCount));
    const auto now = std::chrono::steady_clock::now();
    if (now - jobShown_ >= std::chrono::milliseconds(33)) {
        jobShown_ = now;
        StatusText->setText(JobProgressText(turn));
        Image2->update();
    }
    if (!KeepWindowAlive())
        return TurnAnswer::Abandon;
    return stopRequested_ ? TurnAnswer::Stop : TurnAnswer::Continue;
}

void TForm1::Stop1Click()
{
    // The job ends at its next turn, with the retract and stop lines.
    if (jobRunning_)
        stopRequested_ = true;
}
