// Make NC in the window: the same program as a job run without it, the listing pages, Clear NC,
// Save CNC, and what happens when commands and a close arrive in the middle of a job.

#include <cstring>

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include "engine/EngineState.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedHost.h"
#include "tests/ui/WindowFixture.h"

namespace {

std::vector<std::string> ListedLines(const QListWidget *list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// A job over the same picture file and settings as the window's, run without any window.
struct HeadlessJob {
    std::unique_ptr<EngineState> engine = std::make_unique<EngineState>();
    Picture picture;
    JpegBitmap jpegBitmap;
    MillcutBitmap canvas;
    ScriptedHost host;

    explicit HeadlessJob(const QString &picturePath)
    {
        LoadPictureFile(picture, jpegBitmap, picturePath.toStdString(), {});
        host.picture = &picture;
        host.canvas = &canvas;
        engine->TiltDegrees = 30;
    }
};

} // namespace

class MakeNcWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        picturePath = SavedBmp(ReliefTestImage(), "relief.bmp");
        LoadThroughMenu(picturePath);
        ASSERT_EQ(form->Edit1->text(), "60");
        // A small job: 1 x 0.75 inch with a quarter-inch cutter.
        TypeInto(form->Edit5, "1");
        TypeInto(form->Edit6, "0.75");
        TypeInto(form->Edit3, "0.1");
        TypeInto(form->Edit4, ".25");
        TypeInto(form->Edit9, "20");
        TypeInto(form->Edit10, "2000");
    }

    // Drags the file at path onto the window and drops it there.
    void DropOnWindow(const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(QPointF(400, 200), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form.get(), &drop);
    }

    void SetHeadlessTexts(ScriptedHost &host)
    {
        host.texts = {{JobBox::SizeX, "1"},      {JobBox::SizeY, "0.75"},
                      {JobBox::CutDepth, "0.1"}, {JobBox::CutterDiameter, ".25"},
                      {JobBox::Feed, "20"},      {JobBox::Speed, "2000"}};
    }

    QString picturePath;
};

TEST_F(MakeNcWindowTest, GivesTheSameProgramAndPreviewAsAHeadlessJob)
{
    QTest::mouseClick(form->CheckBox3, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(6, 8));
    form->ScrollBar3->setValue(4);
    form->ScrollBar5->setValue(2);

    form->MakeNC1->trigger();

    HeadlessJob headless(picturePath);
    SetHeadlessTexts(headless.host);
    headless.engine->UseNCodes = 1;
    headless.engine->OffsetMode = 2;
    headless.engine->AlongDivisor = 4;
    headless.engine->AcrossDivisor = 2;
    ASSERT_EQ(headless.host.Run(*headless.engine).result, MakeNcResult::Finished);

    const std::vector<std::string> expected = ProgramLines(*headless.engine);
    ASSERT_GT(expected.size(), 8u);
    EXPECT_EQ(ProgramLines(*engine), expected);
    EXPECT_EQ(expected.front(), "N10 G20 G40 G80 G90");
    EXPECT_EQ(expected[2], "N30 S2000");
    EXPECT_EQ(expected[3], "N40 M03 F20");
    EXPECT_EQ(expected.back(), " %");
    EXPECT_EQ(0, std::memcmp(millcut.Bits(), headless.canvas.Bits(),
                             MillcutBitmap::kBytesPerLine * MillcutBitmap::kHeight));

    // The window shows the count and the first page.
    EXPECT_EQ(form->Edit7->text().toStdString(), std::to_string(expected.size()));
    std::vector<std::string> firstPage(expected.begin(),
                                       expected.begin() + std::min<size_t>(1000, expected.size()));
    EXPECT_EQ(ListedLines(form->ListBox1), firstPage);
    EXPECT_EQ(form->ScrollBar1->isVisibleTo(form.get()), expected.size() >= 1000);
    EXPECT_TRUE(form->MakeNC1->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MakeNcWindowTest, BothSweepsOffGiveTheEightLineProgramAndItsFile)
{
    QTest::mouseClick(form->CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(form->CheckBox2, Qt::LeftButton, {}, QPoint(6, 8));
    TypeInto(form->Edit9, "15");
    TypeInto(form->Edit10, "1800");
    form->MakeNC1->trigger();

    EXPECT_EQ(ListedLines(form->ListBox1),
              std::vector<std::string>({"G20 G40 G80 G90", "G92 X0 Y0 Z0", "S1800", "M03 F15",
                                        "G00 Z.99", "G00 X0 Y0", "M30", " %"}));
    EXPECT_EQ(form->Edit7->text(), "8");
    EXPECT_FALSE(form->ScrollBar1->isVisibleTo(form.get()));

    const QString path = dir.filePath("job.nc");
    dialogs.fileAnswers.push_back(path);
    form->SaveCNC1->trigger();
    EXPECT_EQ(FileBytes(path), QByteArray("G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\n"
                                          "M03 F15\r\nG00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n"));
    EXPECT_EQ(FileBytes(path).size(), 77);

    // Clear NC empties the list and the preview but keeps the program.
    form->ClearNC1->trigger();
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(form->Edit7->text(), "8");
    EXPECT_EQ(engine->NcLineCount, 8);
    const QString again = dir.filePath("again.nc");
    dialogs.fileAnswers.push_back(again);
    form->SaveCNC1->trigger();
    EXPECT_EQ(FileBytes(again).size(), 77);
}

TEST_F(WindowTest, SaveCncReportsAFileThatCannotBeWrittenAndKeepsCancelledFilesAlone)
{
    // No program yet: both saves refuse before any dialog, rather than write an empty file.
    for (QAction *save : {form->SaveCNC1, form->SaveCNCforGRBL1}) {
        SCOPED_TRACE(save->objectName().toStdString());
        dialogs.messages.clear();
        save->trigger();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  "There is no program to save: make one first (Make NC).");
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(dialogs.shownFileDialogs.empty());
    }
    dialogs.messages.clear();
    AppendNcLine(*engine, "G20 G40 G80 G90");
    AppendNcLine(*engine, " %");

    dialogs.fileAnswers.push_back(dir.filePath("no such folder/job.nc"));
    form->SaveCNC1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "gravix6");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains("no such folder"))
        << dialogs.messages[0].text.toStdString();

    // Cancelled: an older file of the name proposed stays as it was.
    const QString path = dir.filePath("kept.nc");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
    }
    form->SaveCncDialog.fileName = path;
    dialogs.fileAnswers.push_back(std::nullopt);
    form->SaveCNC1->trigger();
    EXPECT_EQ(FileBytes(path), QByteArray("older"));
    // The older file is replaced once the user agrees.
    dialogs.fileAnswers.push_back(path);
    dialogs.answers.push_back(Answer::Yes);
    form->SaveCNC1->trigger();
    EXPECT_EQ(FileBytes(path), QByteArray("G20 G40 G80 G90\r\n %\r\n"));
}

TEST_F(WindowTest, ListingShowsOnePageAtATime)
{
    for (int i = 0; i < 2500; ++i)
        AppendNcLine(*engine, "L" + std::to_string(i));
    const auto lines = [](int first, int last) {
        std::vector<std::string> v;
        for (int i = first; i < last; ++i)
            v.push_back("L" + std::to_string(i));
        return v;
    };
    const struct {
        QAbstractSlider::SliderAction action;
        int page;
        int first, last;
    } cases[] = {
        {QAbstractSlider::SliderSingleStepAdd, 1, 1000, 2000},
        {QAbstractSlider::SliderSingleStepSub, 0, 0, 1000},
        {QAbstractSlider::SliderPageStepAdd, 1, 1000, 2000},
        {QAbstractSlider::SliderSingleStepAdd, 2, 1500, 2500},
        {QAbstractSlider::SliderToMaximum, 4, 1500, 2500}, // 2500 div 1000 + 2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        form->ScrollBar1->triggerAction(c.action);
        EXPECT_EQ(form->ScrollBar1->value(), c.page);
        EXPECT_EQ(form->ScrollBar1->maximum(), 4);
        EXPECT_EQ(ListedLines(form->ListBox1), lines(c.first, c.last));
        EXPECT_EQ(form->Edit7->text(), "2500");
    }

    // A shorter program pulls the position back to its maximum and is listed once.
    engine->NcLineCount = 300;
    form->ScrollBar1Change();
    EXPECT_EQ(form->ScrollBar1->maximum(), 2);
    EXPECT_EQ(form->ScrollBar1->value(), 2);
    EXPECT_EQ(ListedLines(form->ListBox1), lines(0, 300));
    EXPECT_EQ(form->Edit7->text(), "300");
}

TEST_F(MakeNcWindowTest, ValuesThatCannotEndAreRefusedWithAMessage)
{
    form->MakeNC1->trigger();
    const std::vector<std::string> before = ProgramLines(*engine);

    TypeInto(form->Edit5, "0");
    form->MakeNC1->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "gravix6");
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_EQ(ProgramLines(*engine), before);
    EXPECT_TRUE(form->MakeNC1->isEnabled());
}

TEST_F(MakeNcWindowTest, ASecondMakeNcDuringAJobIsRefused)
{
    int turnsSeen = 0;
    bool enabledDuringJob = true;
    // Runs at the job's first turn, as a user's click would.
    QTimer::singleShot(0, form.get(), [&] {
        ++turnsSeen;
        enabledDuringJob = form->MakeNC1->isEnabled();
        const int count = engine->NcLineCount;
        form->MakeNC1->trigger();
        form->MakeNC1Click();
        EXPECT_EQ(engine->NcLineCount, count);
    });
    form->MakeNC1->trigger();
    EXPECT_EQ(turnsSeen, 1);
    EXPECT_FALSE(enabledDuringJob);
    EXPECT_TRUE(form->MakeNC1->isEnabled());

    HeadlessJob headless(picturePath);
    SetHeadlessTexts(headless.host);
    headless.host.Run(*headless.engine);
    EXPECT_EQ(ProgramLines(*engine), ProgramLines(*headless.engine));
}

TEST_F(MakeNcWindowTest, ThePictureCannotChangeWhileAJobReadsIt)
{
    QImage black(60, 40, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    const QString blackPath = SavedBmp(black, "black.bmp");
    QAction *const pictureCommands[] = {
        form->LoadPicture1,     form->ConverttoGrayscale1, form->Invert1, form->ThresholdBW1,
        form->Thresholdwhiter1, form->ThresholdDown1,      form->Undo1};
    std::vector<bool> enabledDuringJob;
    QTimer::singleShot(0, form.get(), [&] {
        for (QAction *a : pictureCommands)
            enabledDuringJob.push_back(a->isEnabled());
        // Ctrl+O and the edits' menu do nothing; a dropped file is refused with a message.
        dialogs.fileAnswers.push_back(blackPath);
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        form->Invert1->trigger();
        DropOnWindow(blackPath);
    });
    form->MakeNC1->trigger();

    EXPECT_EQ(enabledDuringJob, std::vector<bool>(std::size(pictureCommands), false));
    EXPECT_EQ(dialogs.fileAnswers.size(), 1u); // no file dialog was shown
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "A program is being made from the picture, which cannot change until it is "
              "done. Drop the picture again once Make NC has ended (Escape stops it).");
    // The program is the picture's as it was, whole.
    HeadlessJob headless(picturePath);
    SetHeadlessTexts(headless.host);
    headless.host.Run(*headless.engine);
    EXPECT_EQ(ProgramLines(*engine), ProgramLines(*headless.engine));
    EXPECT_EQ(form->SourcePicture().Pixel(0, 20), ReliefTestImage().pixel(0, 20) & 0xFF);
    // Once the job has ended, the picture commands are back.
    for (QAction *a : pictureCommands) {
        if (a != form->Undo1) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
}

// While an edit lets events run, nothing else starts on the picture: Make NC (menu, F5), Make
// Roughing NC, a load, another edit and Undo are off and do nothing, and a dropped file is
// refused with a message. The edit ends on the picture it began with; then they are back.
TEST_F(MakeNcWindowTest, NothingElseStartsOnThePictureWhileAnEditRuns)
{
    QImage black(60, 40, QImage::Format_RGB32);
    black.fill(qRgb(0, 0, 0));
    const QString blackPath = SavedBmp(black, "black.bmp");
    form->Invert1->trigger();
    ASSERT_TRUE(form->Undo1->isEnabled());
    QAction *const pictureCommands[] = {
        form->MakeNC1, form->MakeRoughingNC1, form->LoadPicture1,     form->ConverttoGrayscale1,
        form->Invert1, form->ThresholdBW1,    form->Thresholdwhiter1, form->ThresholdDown1,
        form->Undo1};
    std::vector<bool> enabledDuringEdit;
    int editsSeen = 0;
    // At the edit's first column that lets events run, as a user's keys and clicks would.
    QTimer::singleShot(0, form.get(), [&] {
        ++editsSeen;
        for (QAction *a : pictureCommands)
            enabledDuringEdit.push_back(a->isEnabled());
        QTest::keyClick(form.get(), Qt::Key_F5);
        form->MakeNC1Click();
        form->MakeRoughingNC1Click();
        dialogs.fileAnswers.push_back(blackPath);
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        form->Invert1Click();
        form->Undo1Click();
        DropOnWindow(blackPath);
    });
    form->ConverttoGrayscale1->trigger();

    EXPECT_EQ(editsSeen, 1);
    EXPECT_EQ(enabledDuringEdit, std::vector<bool>(std::size(pictureCommands), false));
    EXPECT_EQ(engine->NcLineCount, 0);
    EXPECT_EQ(dialogs.fileAnswers.size(), 1u); // no file dialog was shown
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "The picture is being edited. Drop the picture again once the edit has ended.");
    // The inverted ramp, grayed once and whole: white at the left, black at the right.
    EXPECT_EQ(form->SourcePicture().Pixel(0, 20), 0xFFFFFF);
    EXPECT_EQ(form->SourcePicture().Pixel(59, 20), 0);
    for (QAction *a : pictureCommands)
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(MakeNcWindowTest, QuittingDuringAJobAsksAndThenAsksAboutTheProgram)
{
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // No: the job goes on to its end and the window stays.
    QTimer::singleShot(0, form.get(),
                       [&] { QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier); });
    form->MakeNC1->trigger();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "A program is being made. Stop it and quit?");
    EXPECT_EQ(ProgramLines(*engine).back(), " %");
    HeadlessJob headless(picturePath);
    SetHeadlessTexts(headless.host);
    headless.host.Run(*headless.engine);
    EXPECT_EQ(ProgramLines(*engine), ProgramLines(*headless.engine));
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());

    // Yes, then Cancel at the unsaved program: the job stops with its retract and stop lines,
    // no stop message waits, and the window stays with that program.
    dialogs.questions.clear();
    dialogs.answers = {Answer::Yes, Answer::Cancel};
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    form->MakeNC1->trigger();
    EXPECT_FALSE(form->Busy());
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[1].text, "The program has not been saved. Save it before closing?");
    EXPECT_TRUE(dialogs.messages.empty());
    const std::vector<std::string> stopped = ProgramLines(*engine);
    EXPECT_LT(stopped.size(), ProgramLines(*headless.engine).size());
    EXPECT_EQ(std::vector<std::string>(stopped.end() - 4, stopped.end()),
              std::vector<std::string>({"G00 Z.99", "G00 X0 Y0", "M30", " %"}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->MakeNC1->isEnabled());

    // Yes, then Save: the stopped program is written, and the window closes.
    dialogs.answers = {Answer::Yes, Answer::Save};
    dialogs.fileAnswers.push_back(dir.filePath("stopped.nc"));
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    form->MakeNC1->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    const QByteArray saved = FileBytes(dir.filePath("stopped.nc"));
    EXPECT_EQ(saved.count("\r\n"), engine->NcLineCount);
    EXPECT_TRUE(saved.endsWith("M30\r\n %\r\n"));
    form.reset();
}
