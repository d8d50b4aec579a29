// Units and the program's form in the window: the Units menu converts the boxes, a job in
// millimetres is the job in inches, the Program Form choices in the program, and both remembered
// for the next window.

#include <cmath>
#include <cstring>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolTip>

#include "engine/EngineState.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"
#include "toolpath/ProgramReader.h"
#include "ui/ProgramFormDialog.h"
#include "ui/RoughingDialog.h"
#include "ui/SimulateWindow.h"
#include "ui/UnitTexts.h"

namespace {

ProgramMoves MovesOf(const EngineState &s)
{
    ProgramReadResult read =
        ReadProgramLines(s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); });
    EXPECT_EQ(read.error, "");
    return std::move(read.program);
}

std::vector<uint8_t> MillcutBits(const MillcutBitmap &bitmap)
{
    return std::vector<uint8_t>(bitmap.Bits(), bitmap.Bits() + MillcutBitmap::kBytesPerLine *
                                                                   MillcutBitmap::kHeight);
}

} // namespace

TEST(UnitTexts, ConvertsABoxsTextToTheOtherUnit)
{
    const ProgramUnit in = ProgramUnit::Inch, mm = ProgramUnit::Millimetre;
    const struct {
        const char *text;
        ProgramUnit from, to;
        const char *converted;
    } cases[] = {
        {"4", in, mm, "101.6"},
        {".125", in, mm, "3.175"},
        {" 2 ", in, mm, "50.8"},
        {"1.23456", in, mm, "31.358"},
        {"-0.00001", in, mm, "0"},
        {"1e3", in, mm, "25400"},
        {"101.6", mm, in, "4"},
        {"0.0005", mm, in, "0"},
        {"25.4e-3", mm, in, "0.001"},
        {"31.358", mm, in, "1.2346"},
        {"1.", in, in, "1."},
        {"", in, mm, ""},
        // Beyond a double once converted: the text stays as typed rather than become "inf".
        {"1e400", in, mm, "1e400"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConvertedText(QString::fromLatin1(c.text), c.from, c.to).toStdString(),
                  c.converted);
    }
}

class UnitsWindowTest : public WindowTest {
protected:
    // The unit boxes, by name, with what they hold.
    std::vector<QLineEdit *> Boxes() const
    {
        return {form->Edit5,
                form->Edit6,
                form->Edit3,
                form->Edit4,
                form->Edit9,
                form->Edit10,
                form->Exact().toleranceEdit};
    }
    // The texts of the boxes, one blank between them.
    std::string Texts() const
    {
        QStringList texts;
        for (QLineEdit *box : Boxes())
            texts << box->text();
        return texts.join(u' ').toStdString();
    }

    // Answers the next Program Form dialog as a person would: types the dwell and the travel
    // height (replacing what the boxes hold), clicks the work zero, presses OK.
    void AnswerProgramForm(const QString &dwell, const QString &travel, const char *zero)
    {
        dialogs.answerDialog = [dwell, travel, zero](QDialog &dialog) {
            auto &d = static_cast<ProgramFormDialog &>(dialog);
            TypeInto(d.Dwell, dwell);
            if (dwell.isEmpty())
                QTest::keyClick(d.Dwell, Qt::Key_Delete);
            TypeInto(d.TravelHeight, travel);
            if (travel.isEmpty())
                QTest::keyClick(d.TravelHeight, Qt::Key_Delete);
            auto *button = d.findChild<QRadioButton *>(QLatin1String(zero));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 8));
            auto *buttons = d.findChild<QDialogButtonBox *>();
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
        form->ProgramForm1->trigger();
    }

    // A small job over the test picture: 0.5 x 0.25 inch (or as typed), a quarter-inch cutter,
    // the horizontal sweep only.
    void SmallJob(const QString &sizeX, const QString &sizeY, const QString &cutter)
    {
        LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
        TypeInto(form->Edit5, sizeX);
        TypeInto(form->Edit6, sizeY);
        TypeInto(form->Edit4, cutter);
        QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));
    }
};

TEST_F(UnitsWindowTest, TheUnitSwitchConvertsTheNumbersInTheBoxes)
{
    EXPECT_EQ(Texts(), "4 2.5 0.2 0.125 15 1800 0.001");
    EXPECT_EQ(form->Label10->text(), "Feed(IPM)");

    form->Millimetre1->trigger();
    EXPECT_TRUE(form->Millimetre1->isChecked());
    EXPECT_FALSE(form->Inch1->isChecked());
    // The same lengths in millimetres, rounded to three decimals; the speed is no length.
    EXPECT_EQ(Texts(), "101.6 63.5 5.08 3.175 381 1800 0.025");
    EXPECT_EQ(form->Label10->text(), "Feed(mm/min)");
    EXPECT_EQ(form->Label2->text(), "Size of machined area in mm (not inc. cutter diam.)");
    // A window too narrow for the longer caption scrolls to it.
    EXPECT_GT(form->ClientArea->minimumWidth(), form->Label2->geometry().right());
    EXPECT_EQ(form->Edit4->toolTip(), "Cutter diameter, mm");
    EXPECT_EQ(form->Exact().toleranceEdit->toolTip(),
              "How far above the picture's relief the exact cut may "
              "stay, millimetres (0.00508 to 25.4)");

    // What is typed now is millimetres; a half-typed number becomes the box's fallback in
    // millimetres before it is converted. The tolerance box takes typing with Exact on.
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->Exact().exactBox, Qt::LeftButton, {}, QPoint(6, 8));
    TypeInto(form->Edit5, "31.358");
    TypeInto(form->Edit6, "1e2");
    TypeInto(form->Edit3, "-");
    TypeInto(form->Edit4, "");
    TypeInto(form->Edit9, "1000");
    TypeInto(form->Exact().toleranceEdit, "0.05");
    form->Inch1->trigger();
    EXPECT_TRUE(form->Inch1->isChecked());
    const std::string inches = "1.2346 3.937 0.2 0.125 39.3701 1800 0.002";
    EXPECT_EQ(Texts(), inches);
    EXPECT_EQ(form->Label10->text(), "Feed(IPM)");
    EXPECT_EQ(form->Label2->text(), "Size of machined area (not inc. cutter diam.) ");
    EXPECT_EQ(form->Edit4->toolTip(), "Cutter diameter, in");

    // Size Y from the picture's proportions, to the unit's decimals: 60 x 40 pixels.
    LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
    form->SizeYFromPicture1->trigger();
    EXPECT_EQ(form->Edit6->text(), "0.8231");
    TypeInto(form->Edit6, "3.937");

    // The checked unit chosen again changes nothing.
    form->Inch1->trigger();
    EXPECT_EQ(Texts(), inches);

    // The fallbacks follow the unit: a box left empty shows the fallback in millimetres.
    form->Millimetre1->trigger();
    form->SizeYFromPicture1->trigger();
    EXPECT_EQ(form->Edit6->text(), "20.906"); // 31.359 mm (1.2346 in) * 40 / 60
    const struct {
        QLineEdit *box;
        const char *fallback;
    } fallbacks[] = {{form->Edit5, "76.2"},
                     {form->Edit6, "76.2"},
                     {form->Edit3, "5.08"},
                     {form->Edit4, "3.175"},
                     {form->Edit9, "381"},
                     {form->Edit10, "1800"},
                     {form->Exact().toleranceEdit, "0.025"}};
    for (const auto &f : fallbacks) {
        SCOPED_TRACE(f.box->objectName().toStdString());
        TypeInto(f.box, "");
        QTest::keyClick(f.box, Qt::Key_Delete);
        QTest::keyClick(f.box, Qt::Key_Return);
        EXPECT_EQ(f.box->text(), f.fallback);
    }
}

TEST_F(UnitsWindowTest, AJobInMillimetresIsTheJobInInches)
{
    // A ball-mill job on the test picture, both sweeps.
    LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
    TypeInto(form->Edit5, "1.5");
    TypeInto(form->Edit6, "1");
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(6, 8));
    form->MakeNC1->trigger();
    const std::vector<std::string> inchLines = ProgramLines(*engine);
    const ProgramMoves inch = MovesOf(*engine);
    const std::vector<uint8_t> inchPicture = MillcutBits(millcut);
    const QString inchTime = form->Edit11->text();
    const QString inchTip = form->Edit11->toolTip();

    form->ClearNC1->trigger();
    form->Millimetre1->trigger();
    EXPECT_EQ(form->Edit5->text(), "38.1");
    EXPECT_EQ(form->Edit6->text(), "25.4");
    form->MakeNC1->trigger();
    const std::vector<std::string> mmLines = ProgramLines(*engine);
    const ProgramMoves mm = MovesOf(*engine);

    // The same points drawn, the same lines written, in millimetres.
    EXPECT_TRUE(MillcutBits(millcut) == inchPicture);
    ASSERT_EQ(mmLines.size(), inchLines.size());
    EXPECT_EQ(inchLines[0], "G20 G40 G80 G90");
    EXPECT_EQ(mmLines[0], "G21 G40 G80 G90");
    EXPECT_EQ(mmLines[3], "M03 F381");
    EXPECT_EQ(mmLines[4], "G00 Z 5.08");
    EXPECT_EQ(mmLines[mmLines.size() - 4], "G00 Z25.146");

    // Read back, the same moves within the rounding of the numbers written: 0.00005 in for the
    // inch texts, 0.0005 mm for the millimetre ones.
    ASSERT_EQ(mm.moves.size(), inch.moves.size());
    const double within = 0.00005 + 0.0005 / 25.4 + 1e-9;
    for (size_t i = 0; i < inch.moves.size(); ++i) {
        const Move &a = inch.moves[i];
        const Move &b = mm.moves[i];
        ASSERT_TRUE(std::abs(a.x - b.x) <= within && std::abs(a.y - b.y) <= within &&
                    std::abs(a.z - b.z) <= within && a.rapid == b.rapid &&
                    std::abs(a.feed - b.feed) < 1e-9)
            << "move " << i << ": " << inchLines[size_t(a.line - 1)] << " / "
            << mmLines[size_t(b.line - 1)];
    }
    // The same machining time, to the second; the tooltip says the program is in millimetres.
    EXPECT_EQ(form->Edit11->text(), inchTime);
    EXPECT_TRUE(form->Edit11->toolTip().endsWith("\nthe program is in millimetres (G21)"));
    EXPECT_FALSE(inchTip.contains("millimetres"));
}

TEST_F(UnitsWindowTest, TheProgramFormChoicesAppearInTheProgram)
{
    using Lines = std::vector<std::string>;
    const struct {
        bool mm;
        const char *dwell;
        const char *travel;
        const char *zero;
        Lines head; // the program's first lines
        Lines tail; // and its last
    } cases[] = {
        {false,
         "",
         "",
         "LowerLeft",
         {"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15", "G00 Z 0.2", "G00 X0.001 Y0.001",
          "G01 X0.001 Y0.001 Z-0.2"},
         {"G00 Z.99", "G00 X0 Y0", "M30", " %"}},
        {false,
         "2.5",
         "0.5",
         "Centre",
         {"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15", "G04 P2.5", "G00 Z 0.5",
          "G00 X-0.249 Y-0.124", "G01 X-0.249 Y-0.124 Z-0.2"},
         {"X-0.249 Y0.126 Z-0.2", "G00 Z0.5", "G00 X0 Y0", "M30", " %"}},
        {false,
         "",
         "0.25",
         "UpperLeft",
         {"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15", "G00 Z 0.25", "G00 X0.001 Y-0.249",
          "G01 X0.001 Y-0.249 Z-0.2"},
         {"X0.001 Y0.001 Z-0.2", "G00 Z0.25", "G00 X0 Y0", "M30", " %"}},
        {true,
         "10",
         "12",
         "LowerLeft",
         {"G21 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F381", "G04 P10.0", "G00 Z 12.0",
          "G00 X0.025 Y0.025", "G01 X0.025 Y0.025 Z-5.08"},
         {"X0.025 Y6.375 Z-5.08", "G00 Z12.0", "G00 X0 Y0", "M30", " %"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zero) + " " + c.dwell + " " + c.travel);
        form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
        form->show();
        (c.mm ? form->Millimetre1 : form->Inch1)->trigger();
        if (c.mm)
            SmallJob("12.7", "6.35", "6.35");
        else
            SmallJob("0.5", "0.25", "0.25");
        AnswerProgramForm(c.dwell, c.travel, c.zero);
        form->MakeNC1->trigger();
        const Lines lines = ProgramLines(*engine);
        ASSERT_GT(lines.size(), c.head.size() + c.tail.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + long(c.head.size())), c.head);
        EXPECT_EQ(Lines(lines.end() - long(c.tail.size()), lines.end()), c.tail);
    }
}

TEST_F(UnitsWindowTest, TheMachiningTimeCountsTheDwell)
{
    SmallJob("0.5", "0.25", "0.25");
    form->MakeNC1->trigger();
    const QString plain = form->Edit11->toolTip();
    AnswerProgramForm("2.5", "", "LowerLeft");
    form->MakeNC1->trigger();
    const QString dwelt = form->Edit11->toolTip();
    // The first line of the tooltip: "GRBL planner: 0:00:16 (16.3 s)". The spindle's start
    // already stops the machine, so the dwell adds its own time and nothing more.
    const auto seconds = [](const QString &tip) {
        const QString first = tip.section(u'\n', 0, 0);
        return first.section(u'(', 1).section(u' ', 0, 0).toDouble();
    };
    EXPECT_NEAR(seconds(dwelt) - seconds(plain), 2.5, 0.051) << dwelt.toStdString();
}

TEST_F(UnitsWindowTest, TheUnitAndFormAreRememberedForTheNextWindow)
{
    form->Millimetre1->trigger();
    AnswerProgramForm("3", "6.35", "Centre");
    form.reset();

    form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
    form->show();
    EXPECT_TRUE(form->Millimetre1->isChecked());
    EXPECT_FALSE(form->Inch1->isChecked());
    EXPECT_EQ(Texts(), "101.6 63.5 5.08 3.175 381 1800 0.025");
    EXPECT_EQ(form->Label10->text(), "Feed(mm/min)");
    // The dialog shows what was chosen, the travel height in millimetres as typed.
    dialogs.answerDialog = [](QDialog &dialog) {
        auto &d = static_cast<ProgramFormDialog &>(dialog);
        EXPECT_EQ(d.Dwell->text(), "3");
        EXPECT_EQ(d.TravelHeight->text(), "6.35");
        EXPECT_TRUE(d.Centre->isChecked());
        dialog.reject();
    };
    form->ProgramForm1->trigger();
    EXPECT_EQ(form->Conventions().travelHeight, 0.25);
    // OK as shown keeps the height exactly; Restore Defaults gives the usual form, in the unit.
    dialogs.answerDialog = [](QDialog &dialog) {
        auto &d = static_cast<ProgramFormDialog &>(dialog);
        d.accept();
    };
    form->ProgramForm1->trigger();
    EXPECT_EQ(form->Conventions().travelHeight, 0.25);
    dialogs.answerDialog = [](QDialog &dialog) {
        auto &d = static_cast<ProgramFormDialog &>(dialog);
        QTest::mouseClick(d.RestoreDefaultsButton(), Qt::LeftButton);
        EXPECT_EQ(d.Dwell->text(), "");
        EXPECT_EQ(d.TravelHeight->text(), "");
        EXPECT_TRUE(d.LowerLeft->isChecked());
        dialog.reject();
    };
    form->ProgramForm1->trigger();
    EXPECT_EQ(form->Conventions().dwellSeconds, 3);

    // In inches, the same height shows in inches.
    form->Inch1->trigger();
    dialogs.answerDialog = [](QDialog &dialog) {
        EXPECT_EQ(static_cast<ProgramFormDialog &>(dialog).TravelHeight->text(), "0.25");
        dialog.reject();
    };
    form->ProgramForm1->trigger();
    form.reset();
    form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
    EXPECT_TRUE(form->Inch1->isChecked());
    EXPECT_EQ(Texts(), "4 2.5 0.2 0.125 15 1800 0.001");

    // Stored values no window wrote are the defaults.
    form.reset();
    {
        QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
        store.setValue("Program/Unit", "furlong");
        store.setValue("Program/Dwell", "-1");
        store.setValue("Program/TravelHeight", "high");
        store.setValue("Program/Zero", "middle");
    }
    form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
    EXPECT_TRUE(form->Conventions() == ProgramConventions());
}

TEST_F(UnitsWindowTest, TheProgramFormRefusesWhatIsNotADwellOrAHeight)
{
    form->Millimetre1->trigger();
    const struct {
        const char *dwell;
        const char *travel;
        const char *message;
    } cases[] = {
        {"3601", "", "The spindle warm-up needs a number of seconds from 0 to 3600, or nothing."},
        {"", "-1", "The travel height needs a number from 0 to 25400 millimetres, or nothing."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.messages.clear();
        bool accepted = true;
        dialogs.answerDialog = [&](QDialog &dialog) {
            auto &d = static_cast<ProgramFormDialog &>(dialog);
            TypeInto(d.Dwell, c.dwell);
            TypeInto(d.TravelHeight, c.travel);
            QTest::mouseClick(d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
            accepted = dialog.result() == QDialog::Accepted;
            if (!accepted)
                dialog.reject();
        };
        form->ProgramForm1->trigger();
        EXPECT_FALSE(accepted);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].caption, "Program Form");
        EXPECT_TRUE(form->Conventions().dwellSeconds == 0 && !form->Conventions().travelHeight);
    }

    // The feed of 0 is named in the unit chosen.
    LoadThroughMenu(SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp")));
    TypeInto(form->Edit9, "0");
    form->MakeNC1->trigger();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "The feed is 0 millimetres per minute: a machine cannot run the program's cutting "
              "moves at it, and its machining time cannot be told.");
}

TEST_F(UnitsWindowTest, SimulateCarvesAProgramFromAnotherZeroInTheSamePlace)
{
    SmallJob("0.5", "0.25", "0.25");
    const auto simulate = [this] {
        form->MakeNC1->trigger();
        return SimulateAndWait();
    };
    SimulateWindow *w = simulate();
    ASSERT_TRUE(w);
    const std::vector<float> lowerLeft(w->Field().z.begin(), w->Field().z.end());
    ASSERT_FALSE(lowerLeft.empty());
    AnswerProgramForm("", "", "Centre");
    w = simulate();
    ASSERT_TRUE(w);
    EXPECT_TRUE(
        std::equal(lowerLeft.begin(), lowerLeft.end(), w->Field().z.begin(), w->Field().z.end()));

    // In millimetres the window's own texts name them.
    form->Millimetre1->trigger();
    w = simulate();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CellText->text(), "Point at the relief to read a cell: X, Y, simulated Z, asked "
                                   "Z and their difference, in millimetres.");
    EXPECT_EQ(w->Legend->text(),
              "Lit from the upper left. <span style=\"background-color:#404040\">"
              "&nbsp;&nbsp;&nbsp;&nbsp;</span> the border around the area: the "
              "3.175 mm the cutter's radius adds on every side.");
    // The figures too: a quarter-inch cutter on (0.5 + 0.25) x (0.25 + 0.25) inches at 200
    // cells an inch.
    const QString figures = w->FiguresText->text();
    EXPECT_TRUE(figures.startsWith("relief cutter: flat, radius 3.175 mm\nrelief cells: 150 x 100 "
                                   "at 7.874 per mm\ndeepest cut: -"))
        << figures.toStdString();
    // Each figure's tooltip in the unit: the fifth line is the gouge area's.
    const QString lines = figures.section(u'\n', 4, 4);
    ASSERT_TRUE(lines.startsWith("gouge area: ")) << lines.toStdString();
    QToolTip::hideText();
    const int y =
        w->FiguresText->contentsRect().top() + w->FiguresText->fontMetrics().lineSpacing() * 4 + 2;
    QHelpEvent help(QEvent::ToolTip, QPoint(10, y), w->FiguresText->mapToGlobal(QPoint(10, y)));
    QApplication::sendEvent(w->FiguresText, &help);
    EXPECT_EQ(QToolTip::text(), "How much of the area is cut more than 0.0254 mm deeper than the "
                                "picture asks.");
}

TEST_F(UnitsWindowTest, TheRoughingDialogShowsItsLengthsAndFeedsInTheUnit)
{
    // A roughing feed typed in inches a minute.
    dialogs.answerDialog = [](QDialog &dialog) {
        auto &d = static_cast<RoughingDialog &>(dialog);
        TypeInto(d.BoxOf(RoughingDialog::Feed), "40");
        d.accept();
    };
    form->Roughing1->trigger();

    form->Millimetre1->trigger();
    const RoughingDialog::Box boxes[] = {RoughingDialog::CutterDiameter, RoughingDialog::LayerDepth,
                                         RoughingDialog::Stock,          RoughingDialog::StepOver,
                                         RoughingDialog::Clearance,      RoughingDialog::Feed,
                                         RoughingDialog::PlungeFeed};
    QStringList shown, labels;
    dialogs.answerDialog = [&](QDialog &dialog) {
        auto &d = static_cast<RoughingDialog &>(dialog);
        for (RoughingDialog::Box b : boxes) {
            shown << d.BoxOf(b)->text();
            labels << static_cast<QLabel *>(
                          static_cast<QFormLayout *>(d.layout()->itemAt(1)->layout())
                              ->labelForField(d.BoxOf(b)))
                          ->text();
        }
        // A cutter of 10 mm; the rest as shown.
        TypeInto(d.BoxOf(RoughingDialog::CutterDiameter), "10");
        d.accept();
    };
    form->Roughing1->trigger();
    // The step-over is a fraction of the cutter, no length.
    EXPECT_EQ(shown.join(u' ').toStdString(), "6.35 1.27 0.254 0.4 0.508 1016 ");
    EXPECT_EQ(labels.join(u'|').toStdString(),
              "Roughing cutter diameter (flat end mill), mm|Depth per layer, mm|Stock to leave, "
              "mm|Step-over, fraction of the cutter|Clearance over what is left, mm|Roughing "
              "feed, mm/min (empty: Feed(mm/min))|Plunge feed, mm/min (empty: half the roughing "
              "feed)");

    // Kept in inches: the 10 mm cutter shows rounded in inches, and a dialog answered with OK
    // as shown keeps its exact value.
    form->Inch1->trigger();
    shown.clear();
    dialogs.answerDialog = [&](QDialog &dialog) {
        auto &d = static_cast<RoughingDialog &>(dialog);
        for (RoughingDialog::Box b : boxes)
            shown << d.BoxOf(b)->text();
        d.accept();
    };
    form->Roughing1->trigger();
    EXPECT_EQ(shown.join(u' ').toStdString(), "0.3937 0.05 0.01 0.4 0.02 40 ");
    EXPECT_EQ(QSettings(QStringLiteral("Carvemark"), QStringLiteral("carvemark"))
                  .value("Roughing/CutterDiameter")
                  .toString(),
              "0.393700787401575");
}

TEST_F(UnitsWindowTest, TheExactAndRoughingProgramsFollowTheUnitAndForm)
{
    using Lines = std::vector<std::string>;
    // 0.5 x 0.25 inch in millimetres, its zero at the centre, a 2 s warm-up; exact, end mill.
    form->Millimetre1->trigger();
    SmallJob("12.7", "6.35", "6.35");
    AnswerProgramForm("2", "", "Centre");
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->Exact().exactBox, Qt::LeftButton, {}, QPoint(6, 8));
    const Lines tail = {"G00 Z25.146", "G00 X0 Y0", "M30", " %"};
    const auto head = [](const Lines &lines, size_t n) {
        return Lines(lines.begin(), lines.begin() + long(std::min(n, lines.size())));
    };
    const auto end = [](const Lines &lines, size_t n) {
        return Lines(lines.end() - long(std::min(n, lines.size())), lines.end());
    };

    form->MakeNC1->trigger();
    EXPECT_TRUE(dialogs.messages.empty());
    const Lines exact = ProgramLines(*engine);
    // The first point 0.001 in (0.025 mm) inside the area's lower-left corner, from the centre.
    EXPECT_EQ(head(exact, 8),
              Lines({"G21 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F381", "G04 P2.0",
                     "G00 Z 5.08", "G00 X-6.325 Y-3.15", "G01 X-6.325 Y-3.15 Z-3.805"}));
    EXPECT_EQ(end(exact, 4), tail);
    // The points lie around the zero: X from the area's left edge to its right, Y from its
    // lower edge to the last pass, which lies a step remainder (0.001 in) past its upper edge
    // as the job's passes always have.
    double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
    for (const Move &m : MovesOf(*engine).moves) {
        // Read back in inches; the machine's zero is where the program's X0 Y0 is.
        const double mm[2] = {std::round(m.x * 25400) / 1000, std::round(m.y * 25400) / 1000};
        for (int i = 0; i < 2; ++i) {
            low[i] = std::min(low[i], mm[i]);
            high[i] = std::max(high[i], mm[i]);
        }
    }
    EXPECT_EQ(std::vector<double>({low[0], high[0], low[1], high[1]}),
              std::vector<double>({-6.325, 6.325, -3.15, 3.2}));

    form->MakeRoughingNC1->trigger();
    EXPECT_TRUE(dialogs.messages.empty());
    const Lines rough = ProgramLines(form->RoughingProgram());
    // The roughing goes to the area's corner over the block before its first cut.
    EXPECT_EQ(head(rough, 8), Lines({"G21 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F381",
                                     "G04 P2.0", "G00 Z 5.08", "G00 X-6.35 Y-3.175", "G00 Z0.0"}));
    EXPECT_EQ(end(rough, 4), tail);

    // The tolerance box and the roughing dialog are read in millimetres, their limits told so.
    TypeInto(form->Exact().toleranceEdit, "0.001");
    form->MakeNC1->trigger();
    dialogs.answerDialog = [](QDialog &dialog) {
        auto &d = static_cast<RoughingDialog &>(dialog);
        TypeInto(d.BoxOf(RoughingDialog::LayerDepth), "0");
        d.accept();
        if (d.result() != QDialog::Accepted)
            d.reject();
    };
    form->Roughing1->trigger();
    QStringList messages;
    for (const ShownMessage &m : dialogs.messages)
        messages << m.text;
    EXPECT_EQ(messages.join(u'|').toStdString(),
              "Tolerance must lie between 0.00508 and 25.4 mm.|The roughing layer depth must be "
              "from 0.0254 to 25400 mm.");
}

TEST_F(UnitsWindowTest, TheWindowsProgramInAFormIsTheJobsInThatForm)
{
    // The window's Make NC in millimetres, zero at the upper left, a warm-up and a travel
    // height, against the job run without a window on the same picture and texts.
    form->Millimetre1->trigger();
    const QString path = SavedBmp(ReliefTestImage(), QStringLiteral("relief.bmp"));
    LoadThroughMenu(path);
    TypeInto(form->Edit5, "50");
    TypeInto(form->Edit6, "30");
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(6, 8));
    AnswerProgramForm("1.5", "3", "UpperLeft");
    form->MakeNC1->trigger();

    Picture picture;
    JpegBitmap jpeg;
    LoadPictureFile(picture, jpeg, path.toStdString(), {});
    MillcutBitmap canvas;
    ScriptedHost host;
    host.picture = &picture;
    host.canvas = &canvas;
    host.texts = StartingTexts(ProgramUnit::Millimetre);
    host.texts[JobBox::SizeX] = "50";
    host.texts[JobBox::SizeY] = "30";
    host.conventions.unit = ProgramUnit::Millimetre;
    host.conventions.dwellSeconds = 1.5;
    host.conventions.travelHeight = 3 / 25.4;
    host.conventions.zero = WorkZero::UpperLeft;
    auto headless = std::make_unique<EngineState>();
    headless->TiltDegrees = 30;
    headless->OffsetMode = 2;
    ASSERT_EQ(host.Run(*headless).result, MakeNcResult::Finished);

    const std::vector<std::string> expected = ProgramLines(*headless);
    EXPECT_EQ(ProgramLines(*engine), expected);
    ASSERT_GT(expected.size(), 8u);
    EXPECT_EQ(expected[4], "G04 P1.5");
    EXPECT_EQ(expected[5], "G00 Z 3.0");
    EXPECT_EQ(expected[6], "G00 X0.025 Y-29.975");
    EXPECT_TRUE(MillcutBits(millcut) == MillcutBits(canvas));
}
