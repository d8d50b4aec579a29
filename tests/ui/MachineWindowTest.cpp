// The machine and the machining time in the window: the Time box after Make NC and after a
// change of the machine, the Machine dialog and its file, Save CNC for GRBL.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include "engine/EngineState.h"
#include "tests/support/FileBytes.h"
#include "tests/ui/WindowFixture.h"
#include "toolpath/EstimateText.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"
#include "ui/MachineDialog.h"

namespace {

// Settings of the window tests stay apart from the user's own, for every test of the run.
const bool kTestSettings = [] {
    // Runs while static variables are initialised, ahead of the test bodies, so no test opens
    // settings before the switch. The constant exists to carry this call.
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

} // namespace

// Gives each test a window that starts from the default machine. Expected times are worked out
// here from the program in the store and compared with the window's own, so no fixed time is
// written into the tests. The Machine dialog is answered by a callback set up beforehand, since
// the menu command does not return until the dialog is closed.
class MachineWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTestSettings);
        // Must come before the window is built, because a form reads the stored machine when it is
        // constructed; settings left by an aborted run would otherwise become its starting values.
        ClearStoredMachine();
        WindowTest::SetUp();
    }
    void TearDown() override { ClearStoredMachine(); }

    static void ClearStoredMachine()
    {
        // Removing the group name takes all the keys below it, such as Machine/Setting122. The
        // temporary object writes the change out when it is destroyed at the end of the statement.
        QSettings(QStringLiteral("Carvemark"), QStringLiteral("carvemark")).remove("Machine");
    }

    // The estimate of the program in the store, as the window should show it.
    std::string ExpectedTime(const MachineSettings &machine)
    {
        // Reads the lines back through the program reader, so the estimate rests on the text of
        // the program and not on the sizes typed into the window.
        const ProgramReadResult read =
            ReadProgramLines(engine->NcLineCount, [&](int i) { return engine->NcProgram.Line(i); });
        EXPECT_EQ(read.error, "");
        return FormatDuration(EstimateMachiningTime(read.program, machine).seconds);
    }

    // Answers the next Machine dialog with answer, which gets the shown dialog.
    void AnswerMachineDialog(std::function<void(MachineDialog &)> answer)
    {
        // The answer is copied into the callback, which runs later, when the command opens the
        // dialog. The cast holds as long as the next dialog is the Machine dialog. The callback
        // stays in place until another replaces it.
        dialogs.answerDialog = [this, answer](QDialog &dialog) {
            answer(static_cast<MachineDialog &>(dialog));
            // Read after the answer has pressed its buttons: a dialog that refuses its numbers has
            // not been accepted, so this tells a refusal from a success.
            accepted = dialog.result() == QDialog::Accepted;
        };
    }

    bool accepted = false;
};

// Checks the box before any program, after a finished one and after a refused one. The refused one
// must leave the time alone, because the old program is still the one in the store.
TEST_F(MachineWindowTest, TheTimeBoxShowsTheEstimateAfterEveryMakeNc)
{
    EXPECT_EQ(form->Label15->text(), "Time");
    EXPECT_EQ(form->Label15->pos(), QPoint(360, 512));
    EXPECT_EQ(form->Edit11->geometry(), QRect(424, 512, 65, 21));
    EXPECT_TRUE(form->Edit11->isReadOnly());
    EXPECT_EQ(form->Edit11->text(), "0:00:00");

    form->Edit5->setText("1");
    form->Edit6->setText("0.5");
    form->Edit9->setText("60");
    // Without a picture the program only moves at Z0: made all the same.
    dialogs.answers.push_back(Answer::Yes);
    form->MakeNC1->trigger();
    // Eight lines would be a program without any points, whose time would say little about the
    // estimate.
    ASSERT_GT(engine->NcLineCount, 8);
    const std::string expected = ExpectedTime(MachineSettings());
    EXPECT_EQ(form->Edit11->text().toStdString(), expected);
    EXPECT_NE(expected, "0:00:00");
    EXPECT_TRUE(form->Edit11->toolTip().contains("length/feed alone: "));
    EXPECT_TRUE(form->Edit11->toolTip().contains("rapid moves at top speed: "));

    // A feed GRBL cannot read is refused before the program is made: the last one and its time
    // stay.
    TypeInto(form->Edit9, "1e2");
    // This Yes would answer the question about the missing picture if the job got that far, so an
    // unchanged time comes from the refusal and not from a cancelled question.
    dialogs.answers.push_back(Answer::Yes);
    form->MakeNC1->trigger();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text.toStdString(),
              "Feed: \"1e2\" is not a plain decimal number (digits with at most one full stop); a "
              "controller would read it otherwise.");
    EXPECT_EQ(form->Edit11->text().toStdString(), expected);
}

// Follows a change through three places: the machine the form returns, the time shown, and the
// stored settings that a second form reads.
TEST_F(MachineWindowTest, AChangeOfTheMachineIsShownAndKept)
{
    form->Edit5->setText("1");
    form->Edit6->setText("0.5");
    form->Edit9->setText("60");
    dialogs.answers.push_back(Answer::Yes);
    form->MakeNC1->trigger();
    const QString before = form->Edit11->text();

    AnswerMachineDialog([](MachineDialog &dialog) {
        // The boxes are addressed by their GRBL setting numbers. These two values are the
        // defaults, which shows that the dialog opens with the machine in effect.
        EXPECT_EQ(dialog.Box(110)->text(), "5000");
        EXPECT_EQ(dialog.Box(11)->text(), "0.02");
        dialog.Box(120)->setText("20");
        dialog.Box(121)->setText("20");
        dialog.Box(122)->setText("10.5");
        dialog.accept();
    });
    form->Machine1->trigger();
    ASSERT_TRUE(accepted);
    // Starts from the defaults and changes just the three accelerations, so the comparison also
    // catches any other setting that was altered by mistake. Index 0, 1 and 2 stand for $120, $121
    // and $122.
    MachineSettings slow;
    slow.accelMmPerS2[0] = slow.accelMmPerS2[1] = 20;
    slow.accelMmPerS2[2] = 10.5;
    EXPECT_EQ(form->Machine(), slow);
    // Make NC is not run again: accepting the dialog alone has to bring the time of the existing
    // program up to date.
    EXPECT_EQ(form->Edit11->text().toStdString(), ExpectedTime(slow));
    EXPECT_NE(form->Edit11->text(), before);

    // The next run starts with it.
    TForm1 next(*engine, millcut, jpegBitmap, dialogs);
    EXPECT_EQ(next.Machine(), slow);

    // Cancelled: nothing changes.
    AnswerMachineDialog([](MachineDialog &dialog) {
        dialog.Box(120)->setText("1");
        // The changed box must have no effect, neither on the machine nor on what is stored, once
        // the dialog is rejected.
        dialog.reject();
    });
    form->Machine1->trigger();
    EXPECT_EQ(form->Machine(), slow);
}

TEST_F(MachineWindowTest, TheDialogRefusesNumbersThatCannotStand)
{
    // The texts cover no number, zero, a negative, an empty box, a decimal comma, and values just
    // outside a range: 1000001 against a maximum of 1000000, 0.09 against a minimum of 0.1.
    const struct {
        int setting;
        const char *text;
        const char *message;
    } cases[] = {
        {112, "abc", "$112 needs a number from 1 to 1000000 mm/min."},
        {112, "0", "$112 needs a number from 1 to 1000000 mm/min."},
        {112, "-5", "$112 needs a number from 1 to 1000000 mm/min."},
        {112, "", "$112 needs a number from 1 to 1000000 mm/min."},
        {112, "1,5", "$112 needs a number from 1 to 1000000 mm/min."},
        {112, "1000001", "$112 needs a number from 1 to 1000000 mm/min."},
        // A tiny acceleration would make every estimate run for hours.
        {122, "1e-30", "$122 needs a number from 0.1 to 100000 mm/s\u00b2."},
        {120, "0.09", "$120 needs a number from 0.1 to 100000 mm/s\u00b2."},
        {101, "100001", "$101 needs a number from 1 to 100000 steps/mm."},
        {100, "0.5", "$100 needs a number from 1 to 100000 steps/mm."},
        {11, "0.00009", "$11 needs a number from 0.0001 to 10 mm."},
        {11, "11", "$11 needs a number from 0.0001 to 10 mm."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.messages.clear();
        // Each case opens a new dialog filled from the unchanged machine, so one bad box is tested
        // at a time and exactly one message is expected.
        AnswerMachineDialog([&](MachineDialog &dialog) {
            dialog.Box(c.setting)->setText(QString::fromLatin1(c.text));
            dialog.accept();
        });
        form->Machine1->trigger();
        EXPECT_FALSE(accepted);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        // The messages are decoded as UTF-8 because the acceleration unit contains a superscript
        // two.
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(form->Machine(), MachineSettings());
    }
    // The ends of the ranges are machines too.
    AnswerMachineDialog([&](MachineDialog &dialog) {
        // Both ends are included in the range: 0.1 is the least acceleration, 10 the greatest
        // junction deviation and 100000 the greatest number of steps.
        dialog.Box(122)->setText("0.1");
        dialog.Box(11)->setText("10");
        dialog.Box(100)->setText("100000");
        dialog.accept();
    });
    form->Machine1->trigger();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(form->Machine().accelMmPerS2[2], 0.1);
}

// Loads six files in one opening of the dialog, a good one and then five that must fail. The boxes
// are checked after the good file and again after the others, so a bad file cannot have changed
// them in between.
TEST_F(MachineWindowTest, TheDialogLoadsADollarDollarFileAndRestoresDefaults)
{
    const QString good = dir.filePath("machine.txt");
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written as a terminal log would hold it: a greeting, CRLF line ends, a remark after one
        // value and a closing ok. The reader has to pick the settings out of all that.
        f.write("Grbl 1.1h ['$' for help]\r\n$100=80.000\r\n$110=2000.000 (x max rate)\r\n"
                "$11=0.010\r\nok\r\n");
    }
    const QString bad = dir.filePath("bad.txt");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("$100=80\n$101=fast\n");
    }
    const QString junk = dir.filePath("junk.txt");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Grbl 1.1h ['$' for help]\r\nok\r\n");
    }
    // A line of half a megabyte is quoted short in the message, its control bytes escaped.
    const QString huge = dir.filePath("huge.txt");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1 << 19 is 524288 digits. The string ends right after the escape, because a hexadecimal
        // escape would take the digits that follow it as its own.
        f.write("$100=\x1b" + QByteArray(1 << 19, '1') + "\n");
    }
    // A pipe picked as the file: refused at once, not read (which would wait for a writer).
    const QString pipe = dir.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // Handed out one for each press of Load. The first succeeds, so message 0 belongs to bad, 1 to
    // the missing file, 2 to junk, 3 to huge and 4 to the pipe.
    dialogs.fileAnswers = {good, bad, dir.filePath("missing.txt"), junk, huge, pipe};
    AnswerMachineDialog([&](MachineDialog &dialog) {
        dialog.LoadButton()->click();
        EXPECT_EQ(dialog.Box(100)->text(), "80");
        // The file does not mention $101, so its box keeps the default of 40; loading changes the
        // settings it finds and leaves the others.
        EXPECT_EQ(dialog.Box(101)->text(), "40");
        EXPECT_EQ(dialog.Box(110)->text(), "2000");
        EXPECT_EQ(dialog.Box(11)->text(), "0.01");
        // A file that cannot be read leaves the boxes as they are, and says why.
        for (int i = 0; i < 5; ++i) {
            dialog.LoadButton()->click();
        }
        EXPECT_EQ(dialog.Box(101)->text(), "40");
        EXPECT_EQ(dialog.Box(100)->text(), "80");
        dialog.accept();
    });
    form->Machine1->trigger();
    ASSERT_TRUE(accepted);
    ASSERT_EQ(dialogs.messages.size(), 5u);
    EXPECT_EQ(dialogs.messages[4].text, "Cannot read " + pipe + ": it is not a file.");
    // The quoted part is cut at 80 characters after escaping: 5 for "$100=", 4 for the escaped
    // control byte and 71 digits, followed by the dots.
    EXPECT_EQ(dialogs.messages[3].text.toStdString(),
              "line 1: not a number: $100=\\x1b" + std::string(71, '1') + "...");
    EXPECT_EQ(dialogs.messages[0].text, "line 2: not a number: $101=fast");
    EXPECT_TRUE(dialogs.messages[1].text.startsWith("Cannot read "));
    EXPECT_EQ(dialogs.messages[2].text,
              "No GRBL settings found in " + QDir::toNativeSeparators(junk) + ".");
    // Loading fills the boxes; accepting the dialog is what makes them the form's machine, so the
    // values are checked here as well.
    EXPECT_EQ(form->Machine().stepsPerMm[0], 80);
    EXPECT_EQ(form->Machine().junctionDeviationMm, 0.01);

    AnswerMachineDialog([](MachineDialog &dialog) {
        // Restoring also works on the boxes, and the accept that follows puts the defaults into
        // effect in place of the loaded values.
        dialog.RestoreDefaultsButton()->click();
        EXPECT_EQ(dialog.Box(100)->text(), "40");
        dialog.accept();
    });
    form->Machine1->trigger();
    EXPECT_EQ(form->Machine(), MachineSettings());
}

// Writes to the store directly, as a damaged or hand-edited settings file would look, and then
// builds a form that has to read it.
TEST_F(MachineWindowTest, StoredSettingsOutsideTheirRangesAreNotTaken)
{
    {
        // The braces end the life of this object before the form is built, so its values are
        // written out by the time they are read.
        QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
        store.setValue("Machine/Setting122", "1e-21");
        store.setValue("Machine/Setting100", "1e39");
        // Not a number fails every ordinary comparison, so a check that merely asks whether a
        // value is too small or too large would let it pass.
        store.setValue("Machine/Setting110", "nan");
        store.setValue("Machine/Setting121", "50");
    }
    TForm1 next(*engine, millcut, jpegBitmap, dialogs);
    MachineSettings expected;
    // Each setting is judged on its own: the three bad ones fall back to their defaults, while the
    // valid 50 for $121 is kept.
    expected.accelMmPerS2[1] = 50;
    EXPECT_EQ(next.Machine(), expected);
}

// Saves one program through both commands and compares the files byte for byte. With both sweeps
// off the program is just its 8 fixed lines, short enough to write out in full, and no question
// about a picture comes up.
TEST_F(MachineWindowTest, SaveCncForGrblWritesTheGrblForm)
{
    form->CheckBox1->setChecked(false);
    form->CheckBox2->setChecked(false);
    form->MakeNC1->trigger();
    ASSERT_EQ(engine->NcLineCount, 8);
    const QString grbl = dir.filePath("grbl.nc");
    const QString plain = dir.filePath("plain.nc");
    // The names are used in the order of the two commands below, so swapping those would swap the
    // files.
    dialogs.fileAnswers = {grbl, plain};
    form->SaveCNCforGRBL1->trigger();
    form->SaveCNC1->trigger();
    // Two things differ from the usual form: G80 is missing from the first line and the final
    // percent line is dropped, which leaves 7 lines.
    EXPECT_EQ(FileBytes(grbl), "G20 G40 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\nG00 Z.99\r\n"
                               "G00 X0 Y0\r\nM30\r\n");
    // The usual program keeps its bytes.
    EXPECT_EQ(FileBytes(plain), "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                                "G00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n");
    // Both commands are in the File menu.
    const QList<QAction *> items = form->File1->actions();
    EXPECT_TRUE(items.contains(form->SaveCNCforGRBL1));
    EXPECT_TRUE(items.contains(form->Machine1));
    EXPECT_EQ(form->SaveCNCforGRBL1->text(), "Save CNC for &GRBL...");
    EXPECT_EQ(form->Machine1->text(), "Mac&hine...");
}

// Each row's label names its setting with an underlined letter of its own, which takes the
// focus to its box with Alt.
TEST_F(MachineWindowTest, TheDialogsRowsAndButtonsHaveMnemonics)
{
    FileDialogState settingsFile;
    // Built directly instead of through the menu command, so it can stay open without blocking
    // while its labels are examined.
    MachineDialog dialog(form.get(), MachineSettings(), dialogs, settingsFile);
    dialog.show();
    ExpectOwnMnemonics(&dialog);
    // The eleven letters, X, Y, Z, M, R, T, A, E, I, J and N, are all different. A new row needs a
    // letter that is still free, or Alt with that letter would be ambiguous.
    const struct {
        int setting;
        const char *label;
    } rows[] = {
        {100, "$100  &X steps/mm"},
        {101, "$101  &Y steps/mm"},
        {102, "$102  &Z steps/mm"},
        {110, "$110  X &max rate, mm/min"},
        {111, "$111  Y max &rate, mm/min"},
        {112, "$112  Z max ra&te, mm/min"},
        {120, "$120  X &acceleration, mm/s²"},
        {121, "$121  Y acc&eleration, mm/s²"},
        {122, "$122  Z accelerat&ion, mm/s²"},
        {11, "$11  &junction deviation, mm"},
        {12, "$12  arc tolera&nce, mm"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.setting);
        // Looked up from the box, not by position, so the check ties each label to the box whose
        // setting it names.
        const QLabel *label = LabelOf(&dialog, dialog.Box(row.setting));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(row.label));
    }
}
