// One request per capability: the window's controls and the batch tool's options, given the same
// texts, build the same finishing job and the same roughing, and refuse the same ones by the same
// rule (each naming the controls its way).

#include <functional>

#include <QCheckBox>
#include <QRadioButton>
#include <QScrollBar>

#include "app/BatchOptions.h"
#include "tests/ui/WindowFixture.h"
#include "ui/RoughingDialog.h"

namespace {

// The window of a row, set up as a user would.
struct Window {
    // References into the fixture, so a Window is valid only until the next Fresh destroys the
    // form it points to.
    TForm1 &form;
    FakeDialogs &dialogs;

    static void Type(QLineEdit *box, const QString &text)
    {
        // Ctrl+A selects the old text, so the first typed key replaces it. Typing sends every
        // character through the box's key handling, which setText would bypass.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    static void Click(QAbstractButton *button)
    {
        // The point lies near the left edge, on the indicator or label. Check boxes and radio
        // buttons ignore clicks beside these, which the default, the widget's centre, can be in a
        // wide one.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 8));
    }
    // The Roughing dialog answered with texts, box by box.
    void AnswerRoughing(const std::vector<std::pair<RoughingDialog::Box, QString>> &texts)
    {
        // The handler has to be in place before the trigger, because the dialog is answered while
        // trigger() runs. It holds its own copy of texts.
        dialogs.answerDialog = [texts](QDialog &dialog) {
            // The cast is unchecked: only the Roughing dialog may open while this handler is
            // installed.
            auto &d = static_cast<RoughingDialog &>(dialog);
            for (const auto &[box, text] : texts)
                Type(d.BoxOf(box), text);
            // Nothing here looks at the dialog's result, so the texts must be ones it accepts. The
            // refusal test further down installs its own handler.
            d.accept();
        };
        form.Roughing1->trigger();
        // Cleared so that a later dialog is not answered with these texts.
        dialogs.answerDialog = nullptr;
    }
};

// The rows of a table share one test body, so the fixture replaces the window between them.
// Otherwise values typed for one row would still stand in the next.
class RequestsWindowTest : public WindowTest {
protected:
    // A fresh window for each row.
    Window Fresh()
    {
        // The refusal test expects exactly one message per row, so those of the row before must
        // go.
        dialogs.messages.clear();
        dialogs.answerDialog = nullptr;
        // The old window is destroyed before SetUp runs again. SetUp must put a new one in form,
        // which the return below dereferences.
        form.reset();
        SetUp();
        return {*form, dialogs};
    }
};

} // namespace

// Each row states one job twice, as actions on the window and as command line options, and the two
// resulting requests are compared. The row with neither compares the defaults of both sides.
TEST_F(RequestsWindowTest, WindowAndBatchBuildTheSameFinishingJob)
{
    const struct {
        const char *name;
        std::function<void(Window &)> window;
        std::vector<std::string> args;
    } cases[] = {
        {"the starting values", [](Window &) {}, {}},
        {"ball, exact, every setting",
         [](Window &t) {
             // Each box gets a different number, so two boxes mixed up on either side would show:
             // Edit5 goes with --size-x 2, Edit3 with --depth 0.1, Edit4 with --cutter 0.0625.
             t.Type(t.form.Edit5, "2");
             t.Type(t.form.Edit6, "1.5");
             t.Type(t.form.Edit3, "0.1");
             t.Type(t.form.Edit4, "0.0625");
             t.Type(t.form.Edit9, "20");
             t.Type(t.form.Edit10, "12000");
             t.Click(t.form.RadioButton2);
             t.Click(t.form.Exact().exactBox);
             t.Type(t.form.Exact().toleranceEdit, "0.002");
             // A click flips a box, so these three match --no-vertical, --n-codes and --g01-repeat
             // only from the starting state that a fresh window gives.
             t.Click(t.form.CheckBox2);
             t.Click(t.form.CheckBox3);
             t.Click(t.form.CheckBox4);
             // The bars are not in the order of their numbers: ScrollBar3 pairs with --along 5,
             // ScrollBar5 with --across 7 and ScrollBar4 with --tilt 45.
             t.form.ScrollBar3->setValue(5);
             t.form.ScrollBar5->setValue(7);
             t.form.ScrollBar4->setValue(45);
         },
         {"--size-x",    "2",        "--size-y",      "1.5",       "--depth",
          "0.1",         "--cutter", "0.0625",        "--feed",    "20",
          "--speed",     "12000",    "--offset",      "ball",      "--exact",
          "--tolerance", "0.002",    "--no-vertical", "--n-codes", "--g01-repeat",
          "--along",     "5",        "--across",      "7",         "--tilt",
          "45"}},
        {"millimetres, end mill, exact",
         [](Window &t) {
             // The unit is switched before anything is typed, so that 50 and 0.0254 (0.001 inch)
             // are entered as millimetres, as --units mm has them.
             t.form.Millimetre1->trigger();
             t.Type(t.form.Edit5, "50");
             t.Click(t.form.RadioButton1);
             t.Click(t.form.Exact().exactBox);
             t.Type(t.form.Exact().toleranceEdit, "0.0254");
         },
         {"--units", "mm", "--size-x", "50", "--offset", "end", "--exact", "--tolerance",
          "0.0254"}},
        {"an offset without Exact is Make NC's own job",
         [](Window &t) {
             // Exact stays unticked and the options name no tolerance, so the typed 0.5 must not
             // show up in the request: the loop compares the tolerances too.
             t.Click(t.form.RadioButton1);
             t.Type(t.form.Exact().toleranceEdit, "0.5");
         },
         {"--offset", "end"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window window = Fresh();
        c.window(window);
        // The request is built straight from the controls' texts, without running Make NC.
        // kWindowNames makes a refusal name the controls as the window does.
        const FinishingBuild built =
            BuildFinishingRequest(form->FinishingTextsOfControls(), kWindowNames);
        std::vector<std::string> args = c.args;
        // A row lists only what the window side sets as well; the rest of the command line is the
        // same for all rows.
        args.insert(args.end(), {"--no-picture", "-o", "x.nc"});
        const BatchOptions batch = ParseBatchOptions(args);
        // An assertion, because the request is dereferenced next; on failure it prints the refusal
        // and ends the test, later rows included.
        ASSERT_TRUE(built.request) << built.refusal;
        EXPECT_TRUE(*built.request == batch.finishing);
        // The comparison above covers the whole request but fails with a bare false; these show
        // which part differs. The texts are compared as typed, not as numbers.
        EXPECT_EQ(built.request->kind, batch.finishing.kind);
        EXPECT_EQ(built.request->tolerance, batch.finishing.tolerance);
        EXPECT_EQ(built.request->job.texts, batch.finishing.job.texts);
    }
}

// The window side returns a refusal in place of a request, while the batch side throws UsageError.
// The two messages of a row differ only in how they name the controls.
TEST_F(RequestsWindowTest, WindowAndBatchRefuseByTheSameRule)
{
    const struct {
        const char *name;
        std::function<void(Window &)> window;
        std::vector<std::string> args;
        const char *windowMessage;
        const char *batchMessage;
    } cases[] = {
        {"Exact without an offset",
         [](Window &t) {
             // Exact is ticked while the ball offset is chosen, and then RadioButton3 takes the
             // offset away. The batch side gets there by giving --exact with no --offset.
             t.Click(t.form.RadioButton2);
             t.Click(t.form.Exact().exactBox);
             t.Click(t.form.RadioButton3);
         },
         {"--exact"},
         "Exact needs End Mill Offset or Ball Mill Offset: with no offset there is no cutter "
         "shape to compensate for.",
         "--exact needs --offset end or --offset ball: with no offset there is no cutter shape "
         "to compensate for."},
        {"a tolerance below its range",
         [](Window &t) {
             t.Click(t.form.RadioButton2);
             t.Click(t.form.Exact().exactBox);
             t.Type(t.form.Exact().toleranceEdit, "0.0001");
         },
         {"--offset", "ball", "--exact", "--tolerance", "0.0001"},
         "Tolerance must lie between 0.0002 and 1 inch.",
         "--tolerance must lie between 0.0002 and 1 inch."},
        {"a tolerance above its range in millimetres",
         [](Window &t) {
             // The inch limits converted: 0.0002 x 25.4 = 0.00508 and 1 x 25.4 = 25.4, so 30 mm is
             // too large.
             t.form.Millimetre1->trigger();
             t.Click(t.form.RadioButton1);
             t.Click(t.form.Exact().exactBox);
             t.Type(t.form.Exact().toleranceEdit, "30");
         },
         {"--units", "mm", "--offset", "end", "--exact", "--tolerance", "30"},
         "Tolerance must lie between 0.00508 and 25.4 mm.",
         "--tolerance must lie between 0.00508 and 25.4 mm."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window window = Fresh();
        c.window(window);
        const FinishingBuild built =
            BuildFinishingRequest(form->FinishingTextsOfControls(), kWindowNames);
        EXPECT_FALSE(built.request);
        EXPECT_EQ(built.refusal, c.windowMessage);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--no-picture", "-o", "x.nc"});
        try {
            ParseBatchOptions(args);
            // Reached only if parsing did not throw, which means the batch tool accepted what the
            // window refused.
            ADD_FAILURE() << "the batch tool took it";
        } catch (const UsageError &e) {
            EXPECT_EQ(std::string(e.what()), c.batchMessage);
        }
    }
}

// Roughing takes its size, depth, feed and line numbering from the finishing controls and the rest
// from its dialog, so the rows set both.
TEST_F(RequestsWindowTest, WindowAndBatchBuildTheSameRoughing)
{
    const struct {
        const char *name;
        std::function<void(Window &)> window;
        std::vector<std::string> args;
    } cases[] = {
        {"the defaults", [](Window &) {}, {}},
        {"every setting typed, numbered lines",
         [](Window &t) {
             t.Type(t.form.Edit5, "3");
             t.Type(t.form.Edit3, "0.3");
             t.Type(t.form.Edit9, "25");
             t.Click(t.form.CheckBox3);
             t.AnswerRoughing({{RoughingDialog::CutterDiameter, "0.5"},
                               {RoughingDialog::LayerDepth, "0.07"},
                               {RoughingDialog::Stock, "0.02"},
                               {RoughingDialog::StepOver, "0.3"},
                               {RoughingDialog::Clearance, "0.04"},
                               {RoughingDialog::Feed, "40"},
                               {RoughingDialog::PlungeFeed, "7.5"}});
         },
         {"--size-x",  "3",
          "--depth",   "0.3",
          "--feed",    "25",
          "--n-codes", "--rough-cutter",
          "0.5",       "--rough-layer",
          "0.07",      "--stock",
          "0.02",      "--rough-stepover",
          "0.3",       "--rough-clearance",
          "0.04",      "--rough-feed",
          "40",        "--plunge-feed",
          "7.5"}},
        {"lengths typed in millimetres",
         [](Window &t) {
             t.form.Millimetre1->trigger();
             t.Type(t.form.Edit6, "40");
             // Only two boxes are typed. The others must agree with the batch defaults, so nothing
             // accepted in the row before may carry over into this window.
             t.AnswerRoughing(
                 {{RoughingDialog::CutterDiameter, "6"}, {RoughingDialog::LayerDepth, "1.5"}});
         },
         {"--units", "mm", "--size-y", "40", "--rough-cutter", "6", "--rough-layer", "1.5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Window window = Fresh();
        c.window(window);
        const RoughingBuild built = form->RoughingRequestOfControls();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--no-picture", "-o", "x.nc", "--rough-output", "r.nc"});
        const BatchOptions o = ParseBatchOptions(args);
        // Parsing yields only options, so the batch request is built here from the finishing job,
        // the roughing settings and the finishing program's line numbering.
        const RoughingBuild batch =
            BuildRoughingRequest(o.finishing.job, o.roughing.settings, o.finishing.nCodes);
        ASSERT_TRUE(built.request) << built.refusal;
        ASSERT_TRUE(batch.request) << batch.refusal;
        EXPECT_TRUE(*built.request == *batch.request);
        EXPECT_EQ(built.request->inputs.settings.cutterDiameter,
                  batch.request->inputs.settings.cutterDiameter);
        EXPECT_EQ(built.request->inputs.settings.layerDepth,
                  batch.request->inputs.settings.layerDepth);
    }
}

// These messages name no control, so one text serves both sides. Every value lies just outside its
// range or well beyond it: 0 is below 0.001, 2 above 1, and 1e4 (10000) above 1000.
TEST_F(RequestsWindowTest, DialogAndBatchRefuseRoughingSettingsByTheSameRule)
{
    const struct {
        RoughingDialog::Box box;
        const char *text;
        const char *option;
        const char *message;
    } cases[] = {
        {RoughingDialog::LayerDepth, "0", "--rough-layer",
         "The roughing layer depth must be from 0.001 to 1000 in."},
        {RoughingDialog::StepOver, "2", "--rough-stepover",
         "The roughing step-over must be from 0.01 to 1 (a fraction of the cutter)."},
        {RoughingDialog::CutterDiameter, "1e4", "--rough-cutter",
         "The roughing cutter's diameter must be from 0.001 to 1000 in."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        Fresh();
        dialogs.answerDialog = [&c](QDialog &dialog) {
            auto &d = static_cast<RoughingDialog &>(dialog);
            TypeInto(d.BoxOf(c.box), c.text);
            d.accept();
            // A refused accept() leaves the dialog open, so it is cancelled to let trigger()
            // return. Had the value been accepted, the missing message would fail the count below.
            if (d.result() != QDialog::Accepted)
                d.reject();
        };
        form->Roughing1->trigger();
        // An assertion, because messages[0] is read next.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(), c.message);
        try {
            ParseBatchOptions({"--no-picture", "--rough-output", "r.nc", c.option, c.text});
            ADD_FAILURE() << "the batch tool took it";
        } catch (const UsageError &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
