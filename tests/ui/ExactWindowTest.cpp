// The Exact box and its tolerance box: Exact asks for the offset's cutter, so it cannot be ticked
// under No Offset and Make NC refuses a tick left there; the exact job in the window gives the
// program the job gives without it, and its controls are off while it runs.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "engine/EngineState.h"
#include "exact/ExactJob.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"

TEST_F(WindowTest, ExactBoxFollowsTheOffsetChoice)
{
    EXPECT_FALSE(form->Exact().exactBox->isChecked());
    EXPECT_FALSE(form->Exact().exactBox->isEnabled());
    EXPECT_FALSE(form->Exact().toleranceEdit->isEnabled());
    EXPECT_EQ(form->Exact().toleranceEdit->text(), "0.001");

    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(form->Exact().exactBox->isEnabled());
    EXPECT_FALSE(form->Exact().toleranceEdit->isEnabled());
    QTest::mouseClick(form->Exact().exactBox, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(form->Exact().exactBox->isChecked());
    EXPECT_TRUE(form->Exact().toleranceEdit->isEnabled());

    // The Tolerance box is guarded as the other number boxes are: a key that cannot lead to a
    // number is refused, a decimal comma is the full stop.
    TypeInto(form->Exact().toleranceEdit, "0.00x2");
    EXPECT_EQ(form->Exact().toleranceEdit->text(), "0.002");
    TypeInto(form->Exact().toleranceEdit, "0,003");
    EXPECT_EQ(form->Exact().toleranceEdit->text(), "0.003");

    // Under No Offset a tick made before stays, to be seen and taken off, and Make NC refuses it
    // as the batch tool refuses --exact without an offset, leaving the program as it was.
    QTest::mouseClick(form->RadioButton3, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(form->Exact().exactBox->isChecked());
    EXPECT_TRUE(form->Exact().exactBox->isEnabled());
    EXPECT_FALSE(form->Exact().toleranceEdit->isEnabled());
    form->MakeNC1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "Exact needs End Mill Offset or Ball Mill Offset: with no offset there is no cutter "
              "shape to compensate for.");
    EXPECT_EQ(engine->NcLineCount, 0);
    QTest::mouseClick(form->Exact().exactBox, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_FALSE(form->Exact().exactBox->isChecked());
    EXPECT_FALSE(form->Exact().exactBox->isEnabled());
}

TEST_F(WindowTest, ExactJobGivesTheHeadlessProgramWithItsControlsOff)
{
    const QString path = SavedBmp(ReliefTestImage(), "relief.bmp");
    LoadThroughMenu(path);
    TypeInto(form->Edit5, "1");
    TypeInto(form->Edit6, "0.75");
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->Exact().exactBox, Qt::LeftButton, {}, QPoint(6, 8));
    TypeInto(form->Exact().toleranceEdit, "0.002");

    bool offWhileRunning = false;
    QTimer::singleShot(0, form.get(), [&] {
        offWhileRunning = !form->RadioButton2->isEnabled() &&
                          !form->Exact().exactBox->isEnabled() &&
                          !form->Exact().toleranceEdit->isEnabled() && !form->Edit5->isEnabled() &&
                          !form->ScrollBar3->isEnabled() && !form->CheckBox1->isEnabled();
    });
    form->MakeNC1->trigger();
    EXPECT_TRUE(offWhileRunning);
    EXPECT_TRUE(form->RadioButton2->isEnabled());
    EXPECT_TRUE(form->Exact().toleranceEdit->isEnabled());
    EXPECT_TRUE(form->Edit5->isEnabled());

    auto headless = std::make_unique<EngineState>();
    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, path.toStdString(), {});
    ScriptedHost host;
    host.picture = &picture;
    headless->OffsetMode = 1;
    ExactJobInputs inputs;
    inputs.texts.texts[JobBox::SizeX] = "1";
    inputs.texts.texts[JobBox::SizeY] = "0.75";
    inputs.tolerance = 0.002;
    ASSERT_EQ(MakeExactNc(*headless, inputs, host).result, MakeNcResult::Finished);
    EXPECT_GT(headless->NcLineCount, 20);
    EXPECT_EQ(ProgramLines(*engine), ProgramLines(*headless));
    EXPECT_TRUE(dialogs.messages.empty());
}
