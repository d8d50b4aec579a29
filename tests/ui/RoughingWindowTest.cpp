// Roughing in the window: the Roughing dialog remembered between runs, Make Roughing NC with its
// own listing and times, Save Roughing CNC (also for GRBL); the specified program, listing and
// store untouched.

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>

#include "engine/EngineState.h"
#include "tests/ui/WindowFixture.h"
#include "ui/RoughingDialog.h"

namespace {

const bool kTestSettings = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll();
}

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
    // The specified store and listing are as Make NC left them.
    EXPECT_EQ(engine->NcLineCount, finishingLines);
    EXPECT_EQ(form->ListBox1->item(0)->text(), firstListed);
    // Its own listing, with the times of both programs.
    EXPECT_TRUE(form->RoughingListing1->isVisible());
    EXPECT_EQ(form->RoughingLines1->count(), rough.NcLineCount);
    EXPECT_EQ(form->RoughingLines1->item(4)->text().toStdString(),
              std::string(rough.NcProgram.Line(4)));
    EXPECT_TRUE(form->RoughingTimes1->text().contains("roughing "));
    EXPECT_TRUE(form->RoughingTimes1->text().contains(", both "));

    ASSERT_TRUE(form->SaveRoughingCNC1->isEnabled());
    dialogs.fileAnswers.push_back(dir.filePath("rough.nc"));
    form->SaveRoughingCNC1->trigger();
    QByteArray expected;
    for (int i = 0; i < rough.NcLineCount; ++i)
        expected += QByteArray(rough.NcProgram.Line(i).data(), rough.NcProgram.Line(i).size()) +
                    "\r\n";
    EXPECT_EQ(FileBytes(dir.filePath("rough.nc")), expected);
    dialogs.fileAnswers.push_back(dir.filePath("rough-grbl.nc"));
    form->SaveRoughingCNCforGRBL1->trigger();
    const QByteArray grbl = FileBytes(dir.filePath("rough-grbl.nc"));
    EXPECT_TRUE(grbl.startsWith("G20 G40 G90\r\n"));
    EXPECT_FALSE(grbl.contains("%"));
}
