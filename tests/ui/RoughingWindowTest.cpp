// Roughing in the window: the Roughing dialog remembered between runs, Make Roughing NC with its
// own listing and times, Save Roughing CNC (also for GRBL); Make NC's program, listing and
// store untouched.

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>

#include "engine/EngineState.h"
#include "tests/support/FileBytes.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ReliefView.h"
#include "ui/RoughingDialog.h"
#include "ui/SimulateWindow.h"

namespace {

const bool kTestSettings = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

} // namespace

class RoughingWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTestSettings);
        WindowTest::SetUp();
        // A black disc in white: something to rough.
        QImage picture(40, 25, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 40; ++x)
                if ((x - 20) * (x - 20) + (y - 12) * (y - 12) < 80)
                    picture.setPixel(x, y, qRgb(0, 0, 0));
        LoadThroughMenu(SavedBmp(picture, "disc.bmp"));
    }

    // Answers the next Roughing dialog: answer fills it in and presses OK or Cancel.
    void AnswerRoughingDialog(std::function<void(RoughingDialog &)> answer)
    {
        dialogs.answerDialog = [answer](QDialog &dialog) {
            answer(static_cast<RoughingDialog &>(dialog));
        };
    }
};

TEST_F(RoughingWindowTest, TheDialogsSettingsAreRememberedAndGuarded)
{
    AnswerRoughingDialog([&](RoughingDialog &dialog) {
        EXPECT_EQ(dialog.BoxOf(RoughingDialog::CutterDiameter)->text(), "0.25");
        EXPECT_EQ(dialog.BoxOf(RoughingDialog::LayerDepth)->text(), "0.05");
        EXPECT_EQ(dialog.BoxOf(RoughingDialog::Feed)->text(), "");
        // The guard: letters do not go in.
        QLineEdit *stock = dialog.BoxOf(RoughingDialog::Stock);
        TypeInto(stock, "0.0x2");
        EXPECT_EQ(stock->text(), "0.02");
        dialog.BoxOf(RoughingDialog::CutterDiameter)->setText("0.375");
        dialog.BoxOf(RoughingDialog::Feed)->setText("40");
        dialog.accept();
    });
    form->Roughing1->trigger();

    // A new window (a new run) shows what was accepted.
    form = std::make_unique<TForm1>(*engine, millcut, jpegBitmap, dialogs);
    AnswerRoughingDialog([&](RoughingDialog &dialog) {
        EXPECT_EQ(dialog.BoxOf(RoughingDialog::CutterDiameter)->text(), "0.375");
        EXPECT_EQ(dialog.BoxOf(RoughingDialog::Stock)->text(), "0.02");
        EXPECT_EQ(dialog.BoxOf(RoughingDialog::Feed)->text(), "40");
        // A step-over the roughing cannot use is refused with a message; the dialog stays.
        dialog.BoxOf(RoughingDialog::StepOver)->setText("3");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  "The roughing step-over must be from 0.01 to 1 (a fraction of the cutter).");
    });
    form->Roughing1->trigger();
    EXPECT_EQ(QSettings(QStringLiteral("Carvemark"), QStringLiteral("carvemark"))
                  .value("Roughing/StepOver")
                  .toString(),
              "0.4");
}

TEST_F(RoughingWindowTest, MakesItsOwnProgramAndSavesIt)
{
    form->Edit5->setText("2");
    form->Edit6->setText("1.25");
    form->MakeNC1->trigger();
    const int finishingLines = engine->NcLineCount;
    const QString firstListed = form->ListBox1->item(0)->text();
    ASSERT_GT(finishingLines, 8);

    EXPECT_FALSE(form->SaveRoughingCNC1->isEnabled());
    form->MakeRoughingNC1->trigger();
    const EngineState &rough = form->RoughingProgram();
    ASSERT_GT(rough.NcLineCount, 8);
    EXPECT_EQ(rough.NcProgram.Line(3), "M03 F15");
    // Make NC's store and listing are as Make NC left them.
    EXPECT_EQ(engine->NcLineCount, finishingLines);
    EXPECT_EQ(form->ListBox1->item(0)->text(), firstListed);
    // Its own listing, with the times of both programs.
    EXPECT_TRUE(form->RoughingListing1->isVisible());
    EXPECT_EQ(form->RoughingLines1->count(), rough.NcLineCount);
    EXPECT_EQ(form->RoughingLines1->item(4)->text().toStdString(),
              std::string(rough.NcProgram.Line(4)));
    EXPECT_TRUE(form->RoughingTimes1->text().contains("roughing "));
    EXPECT_TRUE(form->RoughingTimes1->text().contains(", both "));
    // A slower finishing program made afterwards: its new time reaches the roughing's listing.
    const QString before = form->RoughingTimes1->text();
    form->Edit9->setText("5");
    form->MakeNC1->trigger();
    EXPECT_NE(form->RoughingTimes1->text(), before);
    EXPECT_TRUE(form->RoughingTimes1->text().contains(", finishing " + form->Edit11->text() + ","))
        << form->RoughingTimes1->text().toStdString();

    ASSERT_TRUE(form->SaveRoughingCNC1->isEnabled());
    dialogs.fileAnswers.push_back(dir.filePath("rough.nc"));
    form->SaveRoughingCNC1->trigger();
    QByteArray expected;
    for (int i = 0; i < rough.NcLineCount; ++i)
        expected +=
            QByteArray(rough.NcProgram.Line(i).data(), rough.NcProgram.Line(i).size()) + "\r\n";
    EXPECT_EQ(FileBytes(dir.filePath("rough.nc")), expected);
    dialogs.fileAnswers.push_back(dir.filePath("rough-grbl.nc"));
    form->SaveRoughingCNCforGRBL1->trigger();
    const QByteArray grbl = FileBytes(dir.filePath("rough-grbl.nc"));
    EXPECT_TRUE(grbl.startsWith("G20 G40 G90\r\n"));
    EXPECT_FALSE(grbl.contains("%"));
}

// Simulate with a roughing made for the job of the stored program: both carved in order, the
// block after the roughing, after both or their difference to the picture, and the roughing's
// figures; a roughing made for other values is left out, and the window says so.
TEST_F(RoughingWindowTest, SimulateCarvesTheRoughingFirstAndShowsEachBlock)
{
    form->Edit5->setText("2");
    form->Edit6->setText("1.25");
    form->MakeNC1->trigger();
    form->MakeRoughingNC1->trigger();
    ASSERT_GT(form->RoughingProgram().NcLineCount, 8);

    SimulateWindow *w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Simulate");
    QStringList views;
    for (int i = 0; i < w->ViewChoice->count(); ++i)
        views << w->ViewChoice->itemText(i);
    EXPECT_EQ(views, QStringList({"After roughing", "After both", "Difference"}));
    EXPECT_EQ(w->ViewChoice->currentText(), "After both");
    // One block for both, grown by the roughing cutter's larger radius: (2 + 0.25) * 200 cells.
    const QString figures = w->FiguresText->text();
    EXPECT_TRUE(figures.startsWith("relief cutter: flat, radius 0.0625 in\nrelief cells: 450 x 300 "
                                   "at 200 per inch\n"))
        << figures.toStdString();
    const qsizetype roughingAt = figures.indexOf("roughing cutter:");
    ASSERT_GE(roughingAt, 0) << figures.toStdString();
    EXPECT_EQ(figures.mid(roughingAt).toStdString(),
              "roughing cutter: flat, radius 0.125 in\n"
              "roughing stock left: smallest 0.0000 in, largest 0.2000 in\n"
              "roughing stock above 0.0200 in: 0.0798 sq in\n"
              "roughing below the protected surface: none\n"
              "roughing deepest cut of a move: 0.0475 in (line 73)\n"
              "roughing rapid cuts: 0\n"
              "roughing feed removing nothing: 0.0 % (0.0000 of 14.2594 in)\n"
              "finishing deepest cut of a move: 0.2000 in (line 29)\n");

    // Each view its own picture; the cell readout reads the block the view shows: in the middle
    // of the disc the roughing stops the stock above the finished depth.
    const QImage both = w->View->Image();
    const int column = 225, row = 150;
    w->View->onCellHovered(column, row);
    EXPECT_EQ(w->CellText->text(), "X 1.0025  Y 0.6225   simulated Z -0.2000   asked Z -0.2000   "
                                   "difference 0.0000 in");
    w->ViewChoice->setCurrentIndex(0);
    EXPECT_EQ(w->ShownView(), SimulateWindow::kAfterRoughingView);
    const QImage rough = w->View->Image();
    EXPECT_NE(rough, both);
    EXPECT_EQ(rough.size(), both.size());
    w->View->onCellHovered(column, row);
    EXPECT_EQ(w->CellText->text(), "X 1.0025  Y 0.6225   simulated Z -0.1900   asked Z -0.2000   "
                                   "difference 0.0100 in");
    EXPECT_TRUE(w->Exaggeration->isEnabled());
    EXPECT_TRUE(w->Legend->text().startsWith("The block after the roughing alone, lit from the "
                                             "upper left. "));
    EXPECT_TRUE(w->Legend->text().endsWith(" the border around the area: the 0.1250 in the "
                                           "roughing cutter's radius adds on every side."));
    w->ViewChoice->setCurrentIndex(2);
    EXPECT_FALSE(w->Exaggeration->isEnabled());
    EXPECT_NE(w->View->Image(), rough);
    EXPECT_NE(w->View->Image(), both);
    // Exaggeration re-shades the block after the roughing too; Save Relief saves the one shown.
    w->ViewChoice->setCurrentIndex(0);
    w->Exaggeration->setValue(4);
    EXPECT_NE(w->View->Image(), rough);
    dialogs.fileAnswers = {dir.filePath("rough.png")};
    w->SaveRelief->click();
    EXPECT_EQ(QImage(dir.filePath("rough.png")).convertToFormat(QImage::Format_RGB888),
              w->View->Image().convertToFormat(QImage::Format_RGB888));

    // A finishing program for another area: the roughing is left out, and the window says so;
    // the view chosen last, which it does not offer, gives way to the shaded relief.
    form->Edit5->setText("2.5");
    form->MakeNC1->trigger();
    w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Simulate (finishing alone)");
    EXPECT_EQ(w->Note->text(), "The roughing program was made for other job values than this "
                               "program: the program is carved alone, without the roughing.");
    views.clear();
    for (int i = 0; i < w->ViewChoice->count(); ++i)
        views << w->ViewChoice->itemText(i);
    EXPECT_EQ(views, QStringList({"Shaded relief", "Difference"}));
    EXPECT_EQ(w->ViewChoice->currentText(), "Shaded relief");
    EXPECT_TRUE(w->FiguresText->text().startsWith(
        "roughing: not carved, made for other job values\nrelief cutter: flat, radius 0.0625 "
        "in\nrelief cells: 525 x 275 at 200 per inch\n"))
        << w->FiguresText->text().toStdString();
    EXPECT_FALSE(w->FiguresText->text().contains("roughing cutter"));

    // Roughing again for this job: both are carved again, in the view chosen last where it is
    // offered.
    form->MakeRoughingNC1->trigger();
    w = SimulateAndWait();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Simulate");
    EXPECT_EQ(w->ViewChoice->currentText(), "After roughing");
    EXPECT_TRUE(w->FiguresText->text().contains("\nroughing cutter: flat, radius 0.125 in\n"));
    w->close();
}
