// Watching and stopping Make NC in the window: the count and the progress while it runs, Stop
// and Escape, the status it leaves, and the question before an unsaved program is lost.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include "engine/EngineState.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"
#include "ui/JobStatus.h"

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

TEST_F(JobWatchTest, CountAndProgressShowWhileTheJobRunsAndEscapeStopsIt)
{
    EXPECT_FALSE(form->Stop1->isEnabled());
    QString countSeen;
    QString statusSeen;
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
    EXPECT_GT(countSeen.toInt(), 4);
    EXPECT_TRUE(QRegularExpression(R"(^Make NC: horizontal sweep, \d+ % of the passes, )"
                                   R"([\d,]+ lines \(Escape stops it\)$)")
                    .match(statusSeen)
                    .hasMatch())
        << statusSeen.toStdString();

    // Stopped at the next turn: the program ends with the retract and stop lines.
    const std::vector<std::string> lines = ProgramLines(*engine);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              std::vector<std::string>({"G00 Z.99", "G00 X0 Y0", "M30", " %"}));
    EXPECT_LT(lines.size(), 2000u); // far from the whole program
    EXPECT_EQ(form->Edit7->text().toStdString(), std::to_string(lines.size()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Make NC was stopped in the horizontal sweep"))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^Make NC stopped after \d+ % of the passes: [\d,]+ lines, )"
                                   R"(ending with the retract and stop lines\.$)")
                    .match(form->StatusText->text())
                    .hasMatch())
        << form->StatusText->text().toStdString();
    EXPECT_FALSE(form->Stop1->isEnabled());
    EXPECT_TRUE(form->MakeNC1->isEnabled());

    // Escape outside a job does nothing; the next job runs whole.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    form->MakeNC1->trigger();
    EXPECT_EQ(form->StatusText->text(),
              "Make NC done: " + GroupedCount(engine->NcLineCount) + " lines.");
    EXPECT_EQ(form->StatusText->pos(), QPoint(24, 512));
}

TEST_F(JobWatchTest, StopOnTheMenuBarStopsTheJob)
{
    QTimer::singleShot(0, form.get(), [&] { form->Stop1->trigger(); });
    form->MakeNC1->trigger();
    EXPECT_TRUE(form->StatusText->text().startsWith("Make NC stopped after "));
    EXPECT_EQ(ProgramLines(*engine).back(), " %");
}

TEST_F(JobWatchTest, ClosingWithAnUnsavedProgramAsksFirst)
{
    form->MakeNC1->trigger();
    const int lines = engine->NcLineCount;

    // Cancel: the window stays.
    form->close();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "The program has not been saved. Save it before closing?");
    EXPECT_TRUE(form->isVisible());

    // Save, but the save dialog is cancelled: the window stays.
    dialogs.answers.push_back(Answer::Save);
    form->close();
    EXPECT_TRUE(form->isVisible());

    // Save: the program is written, then the window closes.
    dialogs.answers.push_back(Answer::Save);
    dialogs.fileAnswers.push_back(dir.filePath("kept"));
    form->close();
    EXPECT_FALSE(form->isVisible());
    QFile saved(dir.filePath("kept.nc"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count('\n'), lines);

    // Saved: nothing is asked.
    form->show();
    const size_t asked = dialogs.questions.size();
    form->close();
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_FALSE(form->isVisible());

    // Discard closes without saving.
    form->show();
    form->MakeNC1->trigger();
    dialogs.answers.push_back(Answer::Discard);
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST(JobStatus, GroupsDigitsAndSaysHowTheJobEnded)
{
    const struct {
        long long n;
        const char *text;
    } counts[] = {{0, "0"},       {999, "999"},         {1000, "1,000"},
                  {1000000, "1,000,000"}, {2231840480, "2,231,840,480"}, {-12345, "-12,345"}};
    for (const auto &c : counts)
        EXPECT_EQ(GroupedCount(c.n).toStdString(), c.text);

    const struct {
        MakeNcResult result;
        int lines;
        double progress;
        const char *text;
    } ends[] = {
        {MakeNcResult::Finished, 12345, 1, "Make NC done: 12,345 lines."},
        {MakeNcResult::Stopped, 2001, 0.379, "Make NC stopped after 37 % of the passes: 2,001 "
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
    JobTurn turn{Sweep::Vertical, 3, 1234, 0.5};
    EXPECT_EQ(JobProgressText(turn).toStdString(),
              "Make NC: vertical sweep, 50 % of the passes, 1,234 lines (Escape stops it)");
}
