// Every menu command and every control used while Make NC, an image edit or a JPEG load lets
// events run: afterwards nothing is busy, the program is whole and within the store, the engine
// settings follow the controls, the size boxes follow the picture, and the next Make NC gives
// exactly the program of a job run without the window on the same picture and settings.

#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "engine/EngineState.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"

namespace {

struct NamedAction {
    const char *name;
    std::function<void()> run;
};

class InterleavingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Wide enough for the edits to let events run three times (columns 1, 101 and 201).
        relief = SavedBmp(ReliefTestImage(250, 40), "relief.bmp");
        other = SavedBmp(ReliefTestImage(120, 90).mirrored(true, false), "other.bmp");
        jpeg = dir.filePath("photo.jpg");
        ASSERT_TRUE(ReliefTestImage(130, 70).save(jpeg, "JPG"));
        dialogs.printToFile = dir.filePath("millcut.pdf");
        LoadThroughMenu(relief);
        TypeInto(form->Edit5, "1");
        TypeInto(form->Edit6, "0.75");
        TypeInto(form->Edit4, ".25");
    }

    static void Click(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 8));
    }

    // Every menu command and every control, each as a user would use it.
    std::vector<NamedAction> Actions()
    {
        TForm1 &f = *form;
        const auto save = [this](QAction *action, const char *name) {
            return [this, action, name] {
                dialogs.fileAnswers.push_back(dir.filePath(QString::fromLatin1(name)));
                action->trigger();
            };
        };
        return {
            {"Load Picture (BMP)", [this] { LoadThroughMenu(other); }},
            {"Load Picture (JPEG)", [this] { LoadThroughMenu(jpeg); }},
            {"Save Picture", save(f.SavePicture1, "saved.bmp")},
            {"Save CNC", save(f.SaveCNC1, "saved.nc")},
            {"Save Millcut Picture", save(f.SaveMillcutPicture1, "millcut.bmp")},
            {"Print Millcut Picture", [&f] { f.PrintMillcutPicture1->trigger(); }},
            {"Convert to Grayscale", [&f] { f.ConverttoGrayscale1->trigger(); }},
            {"Invert", [&f] { f.Invert1->trigger(); }},
            {"Threshold B/W", [&f] { f.ThresholdBW1->trigger(); }},
            {"Threshold Up", [&f] { f.Thresholdwhiter1->trigger(); }},
            {"Threshold Down", [&f] { f.ThresholdDown1->trigger(); }},
            {"Make NC", [&f] { f.MakeNC1->trigger(); }},
            {"Clear NC", [&f] { f.ClearNC1->trigger(); }},
            {"About", [&f] { f.About1->trigger(); }},
            {"listing page",
             [&f] { f.ScrollBar1->triggerAction(QAbstractSlider::SliderToMaximum); }},
            {"threshold level",
             [&f] { f.ScrollBar2->setValue(f.ScrollBar2->value() == 90 ? 200 : 90); }},
            {"along divisor", [&f] { f.ScrollBar3->setValue(f.ScrollBar3->value() == 3 ? 7 : 3); }},
            {"tilt", [&f] { f.ScrollBar4->setValue(f.ScrollBar4->value() == 60 ? 10 : 60); }},
            {"across divisor",
             [&f] { f.ScrollBar5->setValue(f.ScrollBar5->value() == 2 ? 5 : 2); }},
            {"End Mill Offset", [&f] { Click(f.RadioButton1); }},
            {"Ball Mill Offset", [&f] { Click(f.RadioButton2); }},
            {"No Offset", [&f] { Click(f.RadioButton3); }},
            {"Mill Horiz.?", [&f] { Click(f.CheckBox1); }},
            {"Mill Vert?", [&f] { Click(f.CheckBox2); }},
            {"N-codes??", [&f] { Click(f.CheckBox3); }},
            {"G01 repeat??", [&f] { Click(f.CheckBox4); }},
            {"size X", [&f] { TypeInto(f.Edit5, f.Edit5->text() == "1" ? "0.8" : "1"); }},
            {"size Y", [&f] { TypeInto(f.Edit6, f.Edit6->text() == "0.75" ? "0.5" : "0.75"); }},
            {"depth", [&f] { TypeInto(f.Edit3, f.Edit3->text() == "0.2" ? "0.15" : "0.2"); }},
            {"cutter", [&f] { TypeInto(f.Edit4, f.Edit4->text() == ".25" ? "0.3" : ".25"); }},
            {"feed", [&f] { TypeInto(f.Edit9, f.Edit9->text() == "15" ? "22" : "15"); }},
            {"speed", [&f] { TypeInto(f.Edit10, f.Edit10->text() == "1800" ? "900" : "1800"); }},
            {"a box that takes no typing",
             [&f] {
                 for (QLineEdit *box : {f.Edit1, f.Edit2, f.Edit7, f.Edit8})
                     QTest::keyClicks(box, "9x");
             }},
            // Commands inside commands: an edit that lets events run, and at its first chance a
            // picture load and Make NC.
            {"Invert, then Load Picture and Make NC inside it",
             [this, &f] {
                 QTimer::singleShot(0, &f, [this, &f] {
                     LoadThroughMenu(other);
                     f.MakeNC1->trigger();
                 });
                 f.Invert1->trigger();
             }},
        };
    }

    // Runs action at the first moment the operation started by start lets events run.
    static void During(const std::function<void()> &start, const NamedAction &action)
    {
        bool ran = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            action.run();
            ran = true;
        });
        timer.start(0);
        start();
        EXPECT_TRUE(ran);
    }

    // Both sweeps on, so that a job has turns at which events run.
    void BothSweeps()
    {
        for (QCheckBox *box : {form->CheckBox1, form->CheckBox2}) {
            if (!box->isChecked())
                Click(box);
        }
    }

    void ExpectConsistent()
    {
        TForm1 &f = *form;
        EXPECT_FALSE(f.Busy());
        EXPECT_TRUE(f.MakeNC1->isEnabled());
        EXPECT_LE(engine->NcLineCount, kNcCapacity);
        for (const ShownMessage &m : dialogs.messages)
            EXPECT_NE(m.icon, MessageIcon::Error) << m.text.toStdString();
        dialogs.messages.clear();

        // The engine follows the controls, the size boxes the picture.
        EXPECT_EQ(engine->AlongDivisor, f.ScrollBar3->value());
        EXPECT_EQ(engine->AcrossDivisor, f.ScrollBar5->value());
        EXPECT_EQ(engine->OffsetMode, f.RadioButton1->isChecked()   ? 1
                                      : f.RadioButton2->isChecked() ? 2
                                                                    : 0);
        EXPECT_EQ(engine->UseNCodes, f.CheckBox3->isChecked() ? 1 : 0);
        EXPECT_EQ(engine->RepeatG01, f.CheckBox4->isChecked() ? 1 : 0);
        EXPECT_EQ(engine->TiltDegrees, float(f.ScrollBar4->value()));
        EXPECT_EQ(f.ThresholdLevel(), f.ScrollBar2->value());
        EXPECT_EQ(f.Edit1->text(), QString::number(f.SourcePicture().Width()));
        EXPECT_EQ(f.Edit2->text(), QString::number(f.SourcePicture().Height()));

        // The next job is the job of the picture and the settings as they now are.
        f.MakeNC1->trigger();
        auto headless = std::make_unique<EngineState>();
        ScriptedHost host;
        host.texts = {{JobBox::SizeX, f.Edit5->text().toStdString()},
                      {JobBox::SizeY, f.Edit6->text().toStdString()},
                      {JobBox::CutDepth, f.Edit3->text().toStdString()},
                      {JobBox::CutterDiameter, f.Edit4->text().toStdString()},
                      {JobBox::Feed, f.Edit9->text().toStdString()},
                      {JobBox::Speed, f.Edit10->text().toStdString()}};
        host.horizontal = f.CheckBox1->isChecked();
        host.vertical = f.CheckBox2->isChecked();
        host.picture = &f.SourcePicture();
        for (int EngineState::*setting :
             {&EngineState::AlongDivisor, &EngineState::AcrossDivisor, &EngineState::OffsetMode,
              &EngineState::UseNCodes, &EngineState::RepeatG01})
            (*headless).*setting = (*engine).*setting;
        ASSERT_EQ(host.Run(*headless).result, MakeNcResult::Finished);
        const std::vector<std::string> expected = ProgramLines(*headless);
        EXPECT_EQ(ProgramLines(*engine), expected);
        EXPECT_EQ(f.Edit7->text().toStdString(), std::to_string(expected.size()));
        ASSERT_EQ(f.ListBox1->count(), std::min<int>(1000, int(expected.size())));
        EXPECT_EQ(f.ListBox1->item(0)->text().toStdString(), expected.front());
        EXPECT_EQ(f.ListBox1->item(f.ListBox1->count() - 1)->text().toStdString(),
                  expected[size_t(f.ListBox1->count() - 1)]);
    }

    QString relief;
    QString other;
    QString jpeg;
};

// A job's program so far: the header, then nothing but whole lines; with its trailer when it
// ran to its end.
void ExpectWholeProgram(const EngineState &s)
{
    const std::vector<std::string> lines = ProgramLines(s);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines[0].ends_with("G20 G40 G80 G90"));
    EXPECT_TRUE(lines[3].find("M03 F") != std::string::npos);
    if (lines.back() == " %") {
        EXPECT_TRUE(lines[lines.size() - 2].ends_with("M30"));
    }
}

} // namespace

TEST_F(InterleavingTest, EveryCommandDuringAJob)
{
    for (const NamedAction &action : Actions()) {
        SCOPED_TRACE(action.name);
        BothSweeps();
        During([this] { form->MakeNC1->trigger(); }, action);
        // A picture command is off during a job: the file it was to load is not asked for.
        dialogs.fileAnswers.clear();
        ExpectWholeProgram(*engine);
        ExpectConsistent();
    }
}

TEST_F(InterleavingTest, EveryCommandDuringAnEdit)
{
    for (const NamedAction &action : Actions()) {
        SCOPED_TRACE(action.name);
        LoadThroughMenu(relief);
        During([this] { form->ConverttoGrayscale1->trigger(); }, action);
        // A picture command is off during an edit: the file it was to load is not asked for.
        dialogs.fileAnswers.clear();
        EXPECT_EQ(form->Label8->text(), "100");
        ExpectConsistent();
    }
}

TEST_F(InterleavingTest, EveryCommandDuringAJpegLoad)
{
    for (const NamedAction &action : Actions()) {
        SCOPED_TRACE(action.name);
        During([this] { LoadThroughMenu(jpeg); }, action);
        ExpectConsistent();
    }
}
