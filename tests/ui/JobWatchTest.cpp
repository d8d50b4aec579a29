// Watching and stopping Make NC in the window: the count and the progress while it runs, Stop
// and Escape, the status it leaves, and the question before an unsaved program is lost.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include "engine/EngineState.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"
#include "ui/JobStatus.h"

// Drives Make NC through the real window and checks what shows while the job runs, how it can be
// stopped and what it leaves. Triggering the command blocks until the job ends, so a test queues a
// zero-delay timer first; its callback runs when the job lets events through, and there it reads
// the window or stops the job. Scripted dialogs take queued answers and record each question and
// message. The fixture loads a picture, so no question about a missing one interferes. The last
// tests check the status texts alone and the real Qt message boxes.
class JobWatchTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        LoadThroughMenu(SavedBmp(ReliefTestImage(), "relief.bmp"));
        // About 60 passes in each sweep.
        TypeInto(form->Edit5, "1");
        TypeInto(form->Edit6, "0.75");
        TypeInto(form->Edit4, ".04");
    }
};

// The callback copies what the window shows in the middle of the job and then presses Escape; the
// copies are checked after the trigger returns. Its captures by reference hold because the job
// runs inside the trigger call, while these locals are alive.
TEST_F(JobWatchTest, CountAndProgressShowWhileTheJobRunsAndEscapeStopsIt)
{
    EXPECT_FALSE(form->Stop1->isEnabled());
    QString countSeen;
    QString statusSeen;
    // Both flags start at the opposite of what is expected, so the test fails if the callback
    // never ran during the job.
    bool stopEnabled = false;
    bool makeNcEnabled = true;
    // Runs at the first turn that lets events run, after the first pass.
    QTimer::singleShot(0, form.get(), [&] {
        countSeen = form->Edit7->text();
        statusSeen = form->StatusText->text();
        stopEnabled = form->Stop1->isEnabled();
        makeNcEnabled = form->MakeNC1->isEnabled();
        QTest::keyClick(form.get(), Qt::Key_Escape);
    });
    form->MakeNC1->trigger();

    EXPECT_TRUE(stopEnabled);
    EXPECT_FALSE(makeNcEnabled);
    // The first four lines are the program's fixed opening, from G20 to M03, so a count above 4
    // shows that the number moves past the header while the job runs.
    EXPECT_GT(countSeen.toInt(), 4);
    EXPECT_TRUE(
        QRegularExpression(R"(^Make NC: horizontal sweep, (\d+|less than 1) % of the passes, )"
                           R"([\d,]+ lines \(Escape stops it\)$)")
            .match(statusSeen)
            .hasMatch())
        << statusSeen.toStdString();

    // Stopped at the next turn: the program ends with the retract and stop lines.
    const std::vector<std::string> lines = ProgramLines(*engine);
    // A program without points has 8 lines: four to open and four to close. More than 8 means some
    // cutting was written, and it also keeps the step back of four lines below within the vector.
    ASSERT_GT(lines.size(), 8u);
    // A stopped job still has to end as a complete program: cutter raised, back to the origin,
    // program end. Without these lines the machine would be left standing in the work.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              std::vector<std::string>({"G00 Z.99", "G00 X0 Y0", "M30", " %"}));
    EXPECT_LT(lines.size(), 2000u); // far from the whole program
    // The count box is compared without separators, while the status line groups its digits.
    EXPECT_EQ(form->Edit7->text().toStdString(), std::to_string(lines.size()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Make NC was stopped in the horizontal sweep"))
        << dialogs.messages[0].text.toStdString();
    // The percentage depends on how far the job got before the event turn, so the pattern takes a
    // number or "less than 1" and fixes just the wording around it.
    EXPECT_TRUE(QRegularExpression(
                    R"(^Make NC stopped after (\d+|less than 1) % of the passes: [\d,]+ lines, )"
                    R"(ending with the retract and stop lines\.$)")
                    .match(form->StatusText->text())
                    .hasMatch())
        << form->StatusText->text().toStdString();
    EXPECT_FALSE(form->Stop1->isEnabled());
    EXPECT_TRUE(form->MakeNC1->isEnabled());

    // Escape outside a job does nothing; the next job runs whole.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    form->MakeNC1->trigger();
    // The full count in "done" wording shows that neither the earlier stop nor the idle Escape
    // carried over into this job.
    EXPECT_EQ(form->StatusText->text(),
              "Make NC done: " + GroupedCount(engine->NcLineCount) + " lines.");
    // The changing texts must not shift the label; it stays in the row at y 512, which the Time
    // box shares.
    EXPECT_EQ(form->StatusText->pos(), QPoint(24, 512));
}

// Takes the same path as the Escape test, but through the Stop action. The closing " %" shows that
// this way of stopping also finishes the program properly.
TEST_F(JobWatchTest, StopOnTheMenuBarStopsTheJob)
{
    QTimer::singleShot(0, form.get(), [&] { form->Stop1->trigger(); });
    form->MakeNC1->trigger();
    EXPECT_TRUE(form->StatusText->text().startsWith("Make NC stopped after "));
    EXPECT_EQ(ProgramLines(*engine).back(), " %");
}

// Walks one window through the ways the closing question can end. Closing merely hides the form,
// which the fixture still owns, so the same form can be shown again for the next case.
TEST_F(JobWatchTest, ClosingWithAnUnsavedProgramAsksFirst)
{
    form->MakeNC1->trigger();
    // Kept now so that the saved file can be compared with the program as it was made, before any
    // of the closing attempts.
    const int lines = engine->NcLineCount;

    // Cancel: the window stays.
    form->close();
    // No answer was queued, and the scripted question then counts as cancelled.
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "The program has not been saved. Save it before closing?");
    EXPECT_TRUE(form->isVisible());

    // Save, but the save dialog is cancelled: the window stays.
    dialogs.answers.push_back(Answer::Save);
    // Save is queued but no file name is, so the file dialog ends without a choice. Closing here
    // would lose the program although the user asked to keep it.
    form->close();
    EXPECT_TRUE(form->isVisible());

    // Save: the program is written, then the window closes.
    dialogs.answers.push_back(Answer::Save);
    // The name is given without an extension; the file is looked for below as kept.nc, so saving
    // has to add it.
    dialogs.fileAnswers.push_back(dir.filePath("kept"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    QFile saved(dir.filePath("kept.nc"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Each program line ends in one newline, so counting newlines gives the number of lines
    // written, and a cut-off file would show up as a smaller count.
    EXPECT_EQ(saved.readAll().count('\n'), lines);

    // Saved: nothing is asked.
    form->show();
    // The number of questions so far is compared after closing, which shows that a successful save
    // settles the matter for this program.
    const size_t asked = dialogs.questions.size();
    form->close();
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_FALSE(form->isVisible());

    // Discard closes without saving.
    form->show();
    // Making the program again marks it unsaved once more; without this the close below would not
    // ask, and the queued Discard would go unused.
    form->MakeNC1->trigger();
    dialogs.answers.push_back(Answer::Discard);
    form->close();
    EXPECT_FALSE(form->isVisible());
}

// Looks at the commands from inside the stop message, through a hook that runs while the message
// shows. Checking after the trigger returned could not tell whether they were switched back before
// or after the user dismissed it.
TEST_F(JobWatchTest, TheStopMessageNamesTheLastPointWrittenAndTheCommandsAreBackBeforeIt)
{
    // Again the starting values are the reverse of the expected ones, so a hook that is not called
    // makes the test fail.
    bool makeNcEnabled = false;
    bool stopEnabled = true;
    dialogs.whileMessageShows = [&] {
        makeNcEnabled = form->MakeNC1->isEnabled();
        stopEnabled = form->Stop1->isEnabled();
    };
    // Stopped at the first turn: one pass of more than a hundred.
    QTimer::singleShot(0, form.get(), [&] { form->Stop1->trigger(); });
    form->MakeNC1->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // With about 60 passes in each of two sweeps, one finished pass is roughly 1/120, or 0.8 %,
    // which the message words as "less than 1 %" and not as 0 %.
    EXPECT_EQ(dialogs.messages[0].text,
              "Make NC was stopped in the horizontal sweep at X0.9877 Y0.001 after less than 1 % "
              "of the passes; the program ends there with the retract and stop lines.");
    const std::vector<std::string> lines = ProgramLines(*engine);
    // The last four lines are the retract and stop lines, so the fifth from the end is the last
    // point cut. It must be the point the message names, since a user may want to resume from
    // there.
    EXPECT_EQ(lines[lines.size() - 5], "X0.9877 Y0.001 Z0.0");
    EXPECT_TRUE(makeNcEnabled);
    EXPECT_FALSE(stopEnabled);
    EXPECT_EQ(form->StatusText->text(), "Make NC stopped after less than 1 % of the passes: " +
                                            GroupedCount(engine->NcLineCount) +
                                            " lines, ending with the retract and stop lines.");
}

// Runs a complete job first, so that an old time and an old listing exist which could wrongly stay
// on view. A second job with another depth is then observed from the timer callback while it is
// still being written.
TEST_F(JobWatchTest, WhileAJobRunsTheTimeAndTheListingAreTheNewProgramsOwn)
{
    form->MakeNC1->trigger();
    const QString lastTime = form->Edit11->text();
    // The box must hold a finished time here; otherwise finding "…" during the second job would
    // prove nothing.
    ASSERT_NE(lastTime, "…");
    const std::vector<std::string> last = ProgramLines(*engine);

    // Changes the depth, so that the first cutting line differs between the two programs and an
    // outdated listing can be recognised.
    TypeInto(form->Edit3, "0.1");
    QString time;
    QString range;
    std::vector<std::string> listed;
    std::vector<std::string> soFar;
    QTimer::singleShot(0, form.get(), [&] {
        time = form->Edit11->text();
        range = form->ListingRange->text();
        for (int i = 0; i < form->ListBox1->count(); ++i)
            listed.push_back(form->ListBox1->item(i)->text().toStdString());
        // Taken in the same callback as the listing, with no event turn between them, so both
        // describe the same moment of the job.
        soFar = ProgramLines(*engine);
    });
    form->MakeNC1->trigger();

    EXPECT_EQ(time, "…");
    ASSERT_GT(soFar.size(), 8u);
    // The listing holds pages of 1,000 lines. Below that the first page is the whole program so
    // far, which allows the direct comparison with the list's rows, and the range text needs no
    // digit grouping.
    ASSERT_LT(soFar.size(), 1000u);
    EXPECT_EQ(listed, soFar);
    // Index 6 is the first point of the sweep; the lines before it do not depend on the depth and
    // would be the same in both programs.
    EXPECT_NE(listed[6], last[6]); // the last program cut deeper
    EXPECT_EQ(range.toStdString(),
              "Lines 1–" + std::to_string(soFar.size()) + " of " + std::to_string(soFar.size()));
    // Done: the time of the new program, the listing's first page of it.
    EXPECT_NE(form->Edit11->text(), "…");
    EXPECT_NE(form->Edit11->text(), "?");
    EXPECT_EQ(form->ListBox1->item(6)->text().toStdString(), ProgramLines(*engine)[6]);
}

// Uses the two answers to the same question: without a queued answer the job is not started, with
// Yes it runs despite the warning.
TEST_F(JobWatchTest, MakeNcWarnsWhereTheProgramWouldBeUselessAndMakesItIfAsked)
{
    // A feed of 0: Cancel leaves the last program; "Make it anyway" makes the program asked for.
    form->MakeNC1->trigger();
    const std::vector<std::string> before = ProgramLines(*engine);
    TypeInto(form->Edit9, "0");
    form->MakeNC1->trigger();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "The feed is 0 inches per minute: a machine cannot run the program's cutting "
              "moves at it, and its machining time cannot be told.");
    EXPECT_EQ(dialogs.questions[0].proceed, "&Make it anyway");
    // The whole program is compared, so asking must come before the old lines are cleared;
    // otherwise Cancel would cost the user the last program.
    EXPECT_EQ(ProgramLines(*engine), before);
    dialogs.answers.push_back(Answer::Yes);
    form->MakeNC1->trigger();
    std::vector<std::string> expected = before;
    // The feed appears in the fourth line alone, so replacing that line in the old program gives
    // the complete expected result.
    expected[3] = "M03 F0";
    EXPECT_EQ(ProgramLines(*engine), expected);
}

// The feed and speed are written into the program as typed: a text a controller would misread
// (GRBL reads "F1e2" as F1 and an unknown E word, and refuses the whole line) is refused, naming
// the box, and the last program stays.
TEST_F(JobWatchTest, MakeNcRefusesFeedAndSpeedTextsAControllerMisreads)
{
    form->MakeNC1->trigger();
    const std::vector<std::string> before = ProgramLines(*engine);
    // The flag says which box gets the text: true for feed, false for speed. The nine-digit feed
    // is one digit over the limit, and a speed of 0 is refused outright although a feed of 0
    // merely raises a question.
    const struct {
        bool feed;
        const char *text;
        const char *message;
    } cases[] = {
        {true, "1e2",
         "Feed: \"1e2\" is not a plain decimal number (digits with at most one full stop); a "
         "controller would read it otherwise."},
        {true, "-1",
         "Feed: \"-1\" is not a plain decimal number (digits with at most one full stop); a "
         "controller would read it otherwise."},
        {true, "123456789", "Feed: \"123456789\" has more than 8 digits before the full stop."},
        {false, "1e3",
         "Speed: \"1e3\" is not a plain decimal number (digits with at most one full stop); a "
         "controller would read it otherwise."},
        {false, "-5",
         "Speed: \"-5\" is not a plain decimal number (digits with at most one full stop); a "
         "controller would read it otherwise."},
        {false, "0", "Speed must be above 0, not \"0\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The other box gets a good value each time, so the message can come from the text under
        // test alone and not from one left by the previous case.
        TypeInto(form->Edit9, c.feed ? c.text : "15");
        TypeInto(form->Edit10, c.feed ? "1800" : c.text);
        // Emptied for each case, so that the count of one below means one message for this text.
        dialogs.messages.clear();
        form->MakeNC1->trigger();
        EXPECT_TRUE(dialogs.questions.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(), c.message);
        // The refusal has to happen before the engine starts on a new program, as with the
        // cancelled question.
        EXPECT_EQ(ProgramLines(*engine), before);
    }
    // A plain decimal text is written byte for byte.
    TypeInto(form->Edit9, "15.0");
    TypeInto(form->Edit10, "12000");
    form->MakeNC1->trigger();
    // A text passed through a number and back would come out as F15; keeping "15.0" shows that the
    // typed text itself is written.
    EXPECT_EQ(ProgramLines(*engine)[3], "M03 F15.0");
    EXPECT_EQ(ProgramLines(*engine)[2], "S12000");
}

// Built on the plain window fixture, which loads no picture, so Make NC meets the case the
// question is for.
TEST_F(WindowTest, MakeNcWithoutAPictureAsksFirst)
{
    TypeInto(form->Edit5, "1");
    TypeInto(form->Edit6, "0.5");
    form->MakeNC1->trigger();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "No picture is loaded: every point counts as white, and the program would only "
              "move the cutter at Z0 without cutting.");
    EXPECT_EQ(dialogs.questions[0].proceed, "&Make it anyway");
    // Cancelled for want of an answer: no lines are made and the count box stays empty rather than
    // showing 0.
    EXPECT_EQ(engine->NcLineCount, 0);
    EXPECT_EQ(form->Edit7->text(), "");

    dialogs.answers.push_back(Answer::Yes);
    form->MakeNC1->trigger();
    const std::vector<std::string> lines = ProgramLines(*engine);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[6], "G01 X0.001 Y0.001 Z0.0");
    EXPECT_EQ(lines.back(), " %");

    // With both sweeps off there are no points at all, and nothing to ask.
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));
    form->MakeNC1->trigger();
    // Two questions came from the first two attempts, so this third one asked nothing. What
    // remains is the opening and closing lines, 4 + 4 = 8.
    EXPECT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(engine->NcLineCount, 8);
}

TEST_F(WindowTest, TheListingSaysWhichLinesItHoldsAndPageKeysTurnIt)
{
    for (int i = 0; i < 20963; ++i)
        AppendNcLine(*engine, "L" + std::to_string(i));
    // Lines added straight to the store do not refresh the window, so the listing is asked to
    // reload by hand.
    form->ScrollBar1Change();
    EXPECT_EQ(form->ListingRange->text(), "Lines 1–1,000 of 20,963");
    form->ListBox1->setFocus();
    const struct {
        Qt::Key key;
        const char *range;
        const char *first;
    } keys[] = {
        {Qt::Key_PageDown, "Lines 1,001–2,000 of 20,963", "L1000"},
        {Qt::Key_PageDown, "Lines 2,001–3,000 of 20,963", "L2000"},
        {Qt::Key_PageUp, "Lines 1,001–2,000 of 20,963", "L1000"},
        {Qt::Key_PageUp, "Lines 1–1,000 of 20,963", "L0"},
        {Qt::Key_PageUp, "Lines 1–1,000 of 20,963", "L0"},
    };
    // The steps build on each other: two pages down, two back, and one more Page Up that must stay
    // on the first page instead of going below it.
    for (const auto &k : keys) {
        SCOPED_TRACE(k.range);
        QTest::keyClick(form->ListBox1, k.key);
        EXPECT_EQ(form->ListingRange->text(), k.range);
        EXPECT_EQ(form->ListBox1->item(0)->text(), k.first);
        EXPECT_EQ(form->ListBox1->count(), 1000);
    }
    form->ClearNC1->trigger();
    EXPECT_EQ(form->ListingRange->text(), "");
}

TEST(JobStatus, GroupsDigitsAndSaysHowTheJobEnded)
{
    // The values sit at the edges of grouping: 999 has no separator, 1000 gets its first.
    // 2231840480 is above the 32-bit limit of 2147483647, and the minus sign must not count as a
    // digit.
    const struct {
        long long n;
        const char *text;
    } counts[] = {{0, "0"},
                  {999, "999"},
                  {1000, "1,000"},
                  {1000000, "1,000,000"},
                  {2231840480, "2,231,840,480"},
                  {-12345, "-12,345"}};
    for (const auto &c : counts)
        EXPECT_EQ(GroupedCount(c.n).toStdString(), c.text);

    // Progress is a fraction that is cut down, not rounded: 0.379 gives 37 % and 0.999 gives 99 %,
    // so an unfinished program is not said to cover 100 %. The last three results give an empty
    // text, whatever their line count.
    const struct {
        MakeNcResult result;
        int lines;
        double progress;
        const char *text;
    } ends[] = {
        {MakeNcResult::Finished, 12345, 1, "Make NC done: 12,345 lines."},
        {MakeNcResult::Stopped, 2001, 0.379,
         "Make NC stopped after 37 % of the passes: 2,001 "
         "lines, ending with the retract and stop lines."},
        {MakeNcResult::CutShort, 1000000, 0.999,
         "Make NC cut short at 1,000,000 lines: the program covers 99 % of the passes."},
        {MakeNcResult::Refused, 0, 0, ""},
        {MakeNcResult::BadText, 4, 0, ""},
        {MakeNcResult::Abandoned, 500, 0.2, ""},
    };
    for (const auto &e : ends) {
        MakeNcOutcome outcome;
        outcome.result = e.result;
        outcome.lineCount = e.lines;
        outcome.progress = e.progress;
        EXPECT_EQ(JobEndText(outcome).toStdString(), e.text);
    }
    // The second value, 3, has no place in the text; the sweep, the line count and the fraction
    // make up the message.
    JobTurn turn{Sweep::Vertical, 3, 1234, 0.5};
    EXPECT_EQ(JobProgressText(turn).toStdString(),
              "Make NC: vertical sweep, 50 % of the passes, 1,234 lines (Escape stops it)");
}

// The desktop's own question boxes: every button answers to Alt and its underlined letter, and
// "Make it anyway" goes on only when chosen.
TEST(QtDialogsTest, QuestionButtonsHaveMnemonicsAndTheCaptionShowsWhole)
{
    QtDialogs dialogs;
    QStringList buttons;
    // Arranges the click before the box exists: the timer fires in the event loop that the modal
    // box runs while the asking call is blocked. The choice is copied because this lambda has
    // returned by then; the list is captured by reference to bring the texts back.
    const auto answerWith = [&](const QString &choice) {
        QTimer::singleShot(0, [&buttons, choice] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Cleared for each box, so the list describes the latest one and not all of them
            // together.
            buttons.clear();
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                buttons << b->text();
                // The text includes the ampersand, so a button that lost its mnemonic is not found
                // and the test fails.
                if (b->text() == choice)
                    chosen = b;
            }
            ASSERT_NE(chosen, nullptr);
            chosen->click();
        });
    };
    answerWith("&Discard");
    EXPECT_EQ(dialogs.AskSaveDiscardCancel(nullptr, "Save it?", "Carvemark"), Answer::Discard);
    // The order of buttons in a message box depends on the desktop style, so the texts are sorted
    // before comparing.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"&Cancel", "&Discard", "&Save"}));

    answerWith("&Make it anyway");
    EXPECT_EQ(dialogs.AskProceed(nullptr, "No picture.", "Carvemark", "&Make it anyway"),
              Answer::Yes);
    answerWith("&Cancel");
    EXPECT_EQ(dialogs.AskProceed(nullptr, "No picture.", "Carvemark", "&Make it anyway"),
              Answer::Cancel);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"&Cancel", "&Make it anyway"}));

    // A short text under a long caption: the box is wide enough for the caption.
    const QString caption = "See readme file with this distribution :)";
    int width = 0;
    int captionWidth = 0;
    // Measures the box while it is open, then accepts it so that the blocked call below can
    // return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        captionWidth = box->fontMetrics().horizontalAdvance(caption);
        box->accept();
    });
    dialogs.MessageBox(nullptr, "Carvemark 0.1", caption, MessageIcon::None);
    // The 100 pixels on top leave room for what else stands in a title bar, such as its buttons; a
    // box sized by its short text alone would cut the caption.
    EXPECT_GT(width, captionWidth + 100);
}
