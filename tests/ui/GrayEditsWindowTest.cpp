// The carvers' edits in the window: their place in the Image Edit menu, their dialogs, the area
// turning and growing with the picture, undo step by step, and Stop.

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "picture/Picture.h"
#include "tests/ui/WindowFixture.h"
#include "ui/GrayEditDialogs.h"
#include "ui/ImageBox.h"

namespace {

// The picture's levels (red bytes), row by row, with its size.
struct Levels {
    int width;
    int height;
    std::vector<int> levels;
    // Size takes part in the comparison, so a 6 x 3 picture never equals a 3 x 6 one, even with
    // the same levels in the same order.
    bool operator==(const Levels &) const = default;
};

// Reads one value per pixel through DepthLevel, so a change in green or blue alone goes unseen;
// tests that care about colour must also look at Pixel.
Levels LevelsOf(const Picture &picture)
{
    Levels l{picture.Width(), picture.Height(), {}};
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            l.levels.push_back(picture.DepthLevel(x, y));
        }
    }
    return l;
}

} // namespace

// The texts are compared with their & marks, so the test fixes the access keys as well as the
// order.
TEST_F(WindowTest, CarversEditsFollowTheFiveBehindASeparator)
{
    QStringList captions;
    for (QAction *a : form->ImageEdit1->actions()) {
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(captions,
              (QStringList{"Convert to &Grayscale", "&Invert", "&Threshold B/W", "Threshold &Up",
                           "Threshold &Down", "-", "&Levels...", "Smoot&h...", "&Mirror", "&Flip",
                           "Rotate 90\u00b0 &Right", "Rotate 90\u00b0 L&eft", "Rotate 1&80\u00b0",
                           "&Border...", "-", "U&ndo Last Edit", "Size &Y from Picture"}));
}

// Five edits are made and then undone from the last to the first. Entry i of states and areas
// holds what was there before edit i + 1, with entry 0 as loaded.
TEST_F(WindowTest, EditsAreUndoneOneByOneWithTheArea)
{
    // 6 x 3 over 0.6 x 0.3 in: ten pixels per inch; one pixel is colour.
    QImage image(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Gives each of the 18 pixels its own gray, from 0 to 170, so a turn or mirror the
            // wrong way shows up.
            image.setPixel(x, y, qRgb(30 * x + 10 * y, 30 * x + 10 * y, 30 * x + 10 * y));
        }
    }
    // Pure red 90 turns into gray 30, a third of it, which is the level expected below once the
    // first edit has converted the picture.
    image.setPixel(0, 0, qRgb(90, 0, 0));
    LoadThroughMenu(SavedBmp(image, "small.bmp"));
    TypeInto(form->Edit5, "0.6");
    TypeInto(form->Edit6, "0.3");
    std::vector<Levels> states{LevelsOf(form->SourcePicture())};
    std::vector<std::pair<QString, QString>> areas{{"0.6", "0.3"}};
    // Called after each edit but the last: the result of Smooth is never restored, so it needs no
    // entry.
    const auto keep = [&] {
        states.push_back(LevelsOf(form->SourcePicture()));
        areas.emplace_back(form->Edit5->text(), form->Edit6->text());
    };

    form->Mirror1->trigger();
    EXPECT_EQ(form->StatusText->text(), "Mirror: done, on the picture turned to gray first (as "
                                        "Convert to Grayscale does)");
    // Column 0 lands in column 6 - 1 - 0 = 5, already gray, with the same 30 in all three bytes.
    EXPECT_EQ(form->SourcePicture().Pixel(5, 0), 30 * 0x010101);
    EXPECT_EQ(form->Label8->text(), "100");
    keep();
    form->RotateRight1->trigger();
    EXPECT_EQ(form->Edit1->text(), "3");
    EXPECT_EQ(form->Edit2->text(), "6");
    EXPECT_EQ(form->Edit5->text(), "0.3");
    EXPECT_EQ(form->Edit6->text(), "0.6");
    keep();
    // The handler stays set until replaced. The cast to a reference throws if the command opens
    // another kind of dialog, so a wrong dialog cannot pass unnoticed.
    dialogs.answerDialog = [](QDialog &dialog) {
        auto &border = dynamic_cast<LengthDialog &>(dialog);
        border.LengthBox->setValue(0.1);
        border.Colour->setCurrentIndex(1);
        dialog.accept();
    };
    form->Border1->trigger();
    // One pixel each way: 5 x 8 pixels over 0.5 x 0.8 in.
    EXPECT_EQ(form->Edit1->text(), "5");
    EXPECT_EQ(form->Edit2->text(), "8");
    EXPECT_EQ(form->Edit5->text(), "0.5");
    EXPECT_EQ(form->Edit6->text(), "0.8");
    // The corner now belongs to the border, and its 0 shows that colour index 1 is black.
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 0);
    keep();
    form->Invert1->trigger();
    keep();
    dialogs.answerDialog = [](QDialog &dialog) {
        dynamic_cast<LengthDialog &>(dialog).LengthBox->setValue(0.05);
        dialog.accept();
    };
    form->Smooth1->trigger();
    EXPECT_EQ(form->StatusText->text(), "Smooth: done");

    // Runs from 4 down to 0; step 4 takes back Smooth and step 0 takes back Mirror.
    for (int step = int(states.size()) - 1; step >= 0; --step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(form->Undo1->isEnabled());
        form->Undo1->trigger();
        EXPECT_EQ(LevelsOf(form->SourcePicture()), states[std::size_t(step)]);
        EXPECT_EQ(form->Edit5->text(), areas[std::size_t(step)].first);
        EXPECT_EQ(form->Edit6->text(), areas[std::size_t(step)].second);
        EXPECT_EQ(form->Edit1->text().toInt(), states[std::size_t(step)].width);
    }
    // Five undos use up everything, so loading the picture kept no step of its own. The colour
    // check after this is needed because LevelsOf compares only the red byte.
    EXPECT_FALSE(form->Undo1->isEnabled());
    // The colour pixel is back.
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 90);
}

TEST_F(WindowTest, UndoKeepsTheLastTenSteps)
{
    QImage image(4, 2, QImage::Format_Grayscale8);
    image.fill(100);
    // One black corner on even gray tells the two states apart: after an odd number of mirrors it
    // sits at (3, 0).
    image.scanLine(0)[0] = 0;
    LoadThroughMenu(SavedBmp(image, "tiny.bmp"));
    for (int i = 0; i < 12; ++i) {
        form->Mirror1->trigger();
    }
    EXPECT_EQ(form->UndoSteps(), TForm1::kUndoSteps);
    // Undoing all kept steps leaves 12 - kUndoSteps mirrors in place. The last check relies on
    // that being even; with an odd limit the corner would be gray 100.
    for (int i = 0; i < TForm1::kUndoSteps; ++i) {
        form->Undo1->trigger();
    }
    EXPECT_FALSE(form->Undo1->isEnabled());
    // Twelve mirrors less ten undone: mirrored twice, as loaded.
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 0);
}

TEST_F(WindowTest, LevelsDialogShowsHistogramAndPreviewAndAutoStretches)
{
    // Levels 50 to 149 across the picture.
    QImage image(100, 20, QImage::Format_Grayscale8);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            image.scanLine(y)[x] = static_cast<std::uint8_t>(50 + x);
        }
    }
    LoadThroughMenu(SavedBmp(image, "ramp.bmp"));
    bool shown = false;
    // Runs while the command waits for its dialog. As shown starts false, a command that opens no
    // dialog fails the test too.
    dialogs.answerDialog = [&](QDialog &dialog) {
        auto &levels = dynamic_cast<LevelsDialog &>(dialog);
        shown = !levels.Histogram->pixmap().isNull() && !levels.Preview->pixmap().isNull();
        levels.AutoButton->click();
        // Auto takes the darkest and lightest levels present, 50 and 149, as the ends; accepting
        // then maps 50 to 0 and 149 to 255.
        EXPECT_EQ(levels.Black->value(), 50);
        EXPECT_EQ(levels.White->value(), 149);
        EXPECT_EQ(levels.Gamma->value(), 1);
        dialog.accept();
    };
    form->Levels1->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 0);
    EXPECT_EQ(form->SourcePicture().Pixel(99, 0), 255 * 0x010101);

    // Cancelled, nothing changes and no step is kept.
    const int steps = form->UndoSteps();
    dialogs.answerDialog = [](QDialog &dialog) { dialog.reject(); };
    form->Levels1->trigger();
    EXPECT_EQ(form->UndoSteps(), steps);
}

TEST_F(WindowTest, StopEndsARunningEditAndLeavesThePicture)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    // Red 10 would become 80 in gray, the mean of 10, 200 and 30, so the comparison at the end
    // also catches a picture left converted.
    image.fill(qRgb(10, 200, 30));
    image.setPixel(0, 0, qRgb(255, 255, 255));
    LoadThroughMenu(SavedBmp(image, "large.bmp"));
    // Escape reaches Stop in the active window.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const Levels before = LevelsOf(form->SourcePicture());
    dialogs.answerDialog = [](QDialog &dialog) {
        dynamic_cast<LengthDialog &>(dialog).LengthBox->setValue(0.2);
        dialog.accept();
    };
    // Escape while the edit lets events run: Stop is on, the other commands off.
    bool stopOn = false;
    bool mirrorOff = false;
    // Queued before the edit starts and fired when it first lets events run; the fake dialog runs
    // no event loop that could use it up earlier. If it never fires, both flags stay false and the
    // test fails.
    QTimer::singleShot(0, form.get(), [&] {
        stopOn = form->Stop1->isEnabled();
        mirrorOff = !form->Mirror1->isEnabled();
        QTest::keyClick(form.get(), Qt::Key_Escape);
    });
    form->Smooth1->trigger();
    EXPECT_TRUE(stopOn);
    EXPECT_TRUE(mirrorOff);
    EXPECT_EQ(form->StatusText->text(), "Smooth: stopped; the picture is as it was");
    EXPECT_EQ(LevelsOf(form->SourcePicture()), before);
    // A stopped edit must leave no undo step behind.
    EXPECT_FALSE(form->Undo1->isEnabled());
    EXPECT_FALSE(form->Stop1->isEnabled());
    EXPECT_TRUE(form->Mirror1->isEnabled());
}

TEST_F(WindowTest, ADepthMapStaysSixteenBitThroughTheNewEdits)
{
    QImage levels(30, 20, QImage::Format_Grayscale16);
    for (int y = 0; y < 20; ++y) {
        auto *row = reinterpret_cast<std::uint16_t *>(levels.scanLine(y));
        for (int x = 0; x < 30; ++x) {
            // Levels reach 29019, beyond eight bits, and neighbouring rows differ by only 1, so
            // any rounding to 8-bit gray would lose the row number.
            row[x] = static_cast<std::uint16_t>(1000 * x + y);
        }
    }
    const QString png = dir.filePath("depth.png");
    ASSERT_TRUE(levels.save(png, "PNG"));
    LoadThroughMenu(png);
    ASSERT_TRUE(form->SourcePicture().IsDepthMap());
    // Follow the pixel checked at the end: (3, 19) with level 3019 is mirrored to (26, 19), and
    // the half turn brings it to (3, 0).
    form->Mirror1->trigger();
    form->Rotate1801->trigger();
    EXPECT_TRUE(form->SourcePicture().IsDepthMap());
    // Mirrored, then turned half way: flipped top to bottom.
    EXPECT_EQ(form->SourcePicture().DepthLevel(3, 0), 1000 * 3 + 19);
}
