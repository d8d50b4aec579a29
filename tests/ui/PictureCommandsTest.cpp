// The picture commands, the edits with the threshold slider and swatch, and the preview's
// save and print.

#include <algorithm>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include "picture/Picture.h"
#include "preview/MillcutBitmap.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ImageBox.h"

namespace {

// Enough to read a gray pixel, whose three channels are equal.
int Red(const QImage &image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

} // namespace

// The two files differ in size as well as type, so the width and height boxes show that the second
// load really replaced the first picture.
TEST_F(WindowTest, LoadPictureTakesBmpAndJpegInAnyLetterCase)
{
    QImage image(37, 21, QImage::Format_RGB32);
    image.fill(qRgb(200, 100, 0));
    const QString bmp = SavedBmp(image, "upper.BMP");
    const QString jpg = dir.filePath("photo.JpG");
    ASSERT_TRUE(image.scaled(50, 30).save(jpg, "JPG"));

    LoadThroughMenu(bmp);
    // Edit8 shows the extension in the letter case of the file name, without its dot.
    EXPECT_EQ(form->Edit8->text(), "BMP");
    EXPECT_EQ(form->Edit1->text(), "37");
    EXPECT_EQ(form->Edit2->text(), "21");
    // Pixel packs red in the lowest byte, then green, then blue: 200 + 256 * 100 + 65536 * 0 =
    // 25800. QRgb has red and blue the other way round.
    EXPECT_EQ(form->SourcePicture().Pixel(3, 3), 200 + 256 * 100);
    EXPECT_EQ(form->Image1->Image().size(), QSize(37, 21));

    LoadThroughMenu(jpg);
    EXPECT_EQ(form->Edit8->text(), "JpG");
    EXPECT_EQ(form->Edit1->text(), "50");
    EXPECT_EQ(form->Edit2->text(), "30");
    EXPECT_TRUE(dialogs.messages.empty());

    // Stops the test here if a dialog is missing, as the lines below index both entries.
    ASSERT_EQ(dialogs.shownFileDialogs.size(), 2u);
    EXPECT_EQ(dialogs.shownFileDialogs[0].filter,
              "Pictures (*.bmp *.jpg *.jpeg *.jpe *.png);;Bitmaps (*.bmp);;"
              "JPEG pictures (*.jpg *.jpeg *.jpe);;PNG pictures (*.png)");
    EXPECT_EQ(dialogs.shownFileDialogs[0].defaultExt, ".bmp");
    // The dialog proposes the name chosen last.
    EXPECT_EQ(dialogs.shownFileDialogs[1].fileName, bmp);
}

// The picture keeps 16-bit levels beside the 8-bit gray it shows. An edit works on the 8-bit gray,
// so the fine levels are lost until Undo restores them.
TEST_F(WindowTest, ADepthMapShowsAsEightBitGrayAndAnEditMakesItThatPicture)
{
    // A 16-bit gray PNG, every level 40000 (156 shown, 40000 / 257 rounded).
    QImage levels(40, 30, QImage::Format_Grayscale16);
    for (int y = 0; y < levels.height(); ++y) {
        // Each pixel of this format is one 16-bit value, so the row is filled as quint16. Going
        // through scanLine for each row respects any padding at the row ends.
        std::fill_n(reinterpret_cast<quint16 *>(levels.scanLine(y)), levels.width(), 40000);
    }
    const QString path = dir.filePath("map.png");
    ASSERT_TRUE(levels.save(path, "PNG"));

    LoadThroughMenu(path);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form->Edit8->text(), "png");
    EXPECT_EQ(form->Edit1->text(), "40");
    EXPECT_EQ(form->Edit2->text(), "30");
    // A reference to the window's own picture, not a copy: the checks after Invert and Undo read
    // it again and see the new state.
    const Picture &picture = form->SourcePicture();
    EXPECT_TRUE(picture.IsDepthMap());
    EXPECT_EQ(picture.DepthLevel(20, 15), 40000);
    EXPECT_EQ(picture.Pixel(20, 15), 156 * 0x010101);
    // Grabs the widget as painted, so this checks what the user sees and not just the stored
    // pixels.
    const QImage shown = form->Image1->grab().toImage();
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(156, 156, 156));

    form->Invert1->trigger();
    EXPECT_FALSE(picture.IsDepthMap());
    // 255 - 156 = 99. The level read below is that gray widened, 99 * 257 = 25443; inverting the
    // 16-bit level would have given 65535 - 40000 = 25535.
    EXPECT_EQ(picture.Pixel(20, 15), 99 * 0x010101);
    EXPECT_EQ(picture.DepthLevel(20, 15), 99 * 257);

    // Undo brings the depth map back, levels and all.
    form->Undo1->trigger();
    EXPECT_TRUE(picture.IsDepthMap());
    EXPECT_EQ(picture.DepthLevel(20, 15), 40000);
}

// Three ways to fail: contents that are no picture, a missing file, and a file written by the same
// helper as good.bmp but named .png. The last shows that the extension counts, since the same
// image loads under a .bmp name.
TEST_F(WindowTest, UnreadablePicturesAreReportedAndTheOldPictureStays)
{
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    LoadThroughMenu(SavedBmp(image, "good.bmp"));

    const QString corrupt = dir.filePath("broken.jpg");
    {
        // The inner block closes the file, so its bytes are on disk before the load reads them.
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    const struct {
        QString path;
        const char *ext;
    } cases[] = {
        {corrupt, "jpg"},
        {dir.filePath("missing.bmp"), "bmp"},
        {SavedBmp(image, "scan.png"), "png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared for each row, so that exactly one message must come from this load.
        dialogs.messages.clear();
        LoadThroughMenu(c.path);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, "gravix6");
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
        EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
        // The extension box already names the file that failed, while the size boxes and the
        // pixels still belong to the old picture.
        EXPECT_EQ(form->Edit8->text().toStdString(), c.ext);
        EXPECT_EQ(form->Edit1->text(), "10");
        EXPECT_EQ(form->Edit2->text(), "8");
        EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 1 + 256 * 2 + 65536 * 3);
    }
}

TEST_F(WindowTest, CancelledLoadChangesNothing)
{
    // An empty optional as the answer stands for a cancelled dialog. Unlike a failed load, a
    // cancelled one leaves Edit8 at its starting tilt text.
    dialogs.fileAnswers.push_back(std::nullopt);
    form->LoadPicture1->trigger();
    EXPECT_EQ(form->Edit8->text(), "Tilt=30");
    EXPECT_EQ(form->Edit1->text(), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(WindowTest, EditsRewriteThePictureAndShowTheirProgress)
{
    QImage image(250, 3, QImage::Format_RGB32);
    // Gray is the mean of the channels here: 255 / 3 = 85. The single pixel set below is gray
    // already and keeps its 200.
    image.fill(qRgb(255, 0, 0)); // gray 85
    image.setPixel(7, 1, qRgb(200, 200, 200));
    LoadThroughMenu(SavedBmp(image, "red.bmp"));

    // Declared before the timer whose handler fills it, so it outlives the connection.
    std::vector<QString> progress;
    // The progress label at each point where the edit lets events run.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { progress.push_back(form->Label8->text()); });
    // A zero timer fires whenever events are processed, so it takes one sample at each pause of
    // the edit. It is stopped straight after the edit so that later commands add no samples.
    probe.start(0);
    form->ConverttoGrayscale1->trigger();
    probe.stop();
    // The pauses fall at columns 0, 100 and 200 of 250, which gives 0, 100 * 100 / 250 = 40 and
    // 200 * 100 / 250 = 80 percent. A different width would change these texts.
    EXPECT_EQ(progress, std::vector<QString>({"0", "40", "80"}));
    EXPECT_EQ(form->Label8->text(), "100");
    EXPECT_EQ(Red(form->Image1->Image(), 0, 0), 85);

    form->Invert1->trigger();
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), (255 - 85) * 0x010101);
    EXPECT_EQ(form->SourcePicture().Pixel(7, 1), 55 * 0x010101);

    // Threshold against the slider: 170 > 100 turns white, 55 black.
    form->ScrollBar2->setValue(100);
    EXPECT_EQ(form->ThresholdLevel(), 100);
    // The swatch follows the slider: 100 is 0x64 in each channel. The mask drops the alpha byte.
    EXPECT_EQ(form->Image3->Image().pixel(0, 0) & 0xFFFFFF, 0x646464u);
    form->ThresholdBW1->trigger();
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 0xFFFFFF);
    EXPECT_EQ(form->SourcePicture().Pixel(7, 1), 0);
}

// The middle pixel equals the level and pins down the edge of each command. Up whitens just what
// is above 120, down blackens just what is below it, and both leave 120 alone; black and white
// turns 120 itself black.
TEST_F(WindowTest, ThresholdUpAndDownUseTheSliderLevel)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(40, 40, 40));
    image.setPixel(1, 0, qRgb(120, 120, 120));
    image.setPixel(2, 0, qRgb(200, 200, 200));
    const QString path = SavedBmp(image, "levels.bmp");

    const struct {
        const char *name;
        int level;
        int expected[3];
    } cases[] = {
        {"Thresholdwhiter1", 120, {40, 120, 255}},
        {"ThresholdDown1", 120, {0, 120, 200}},
        {"ThresholdBW1", 120, {0, 0, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each row, because the command before it rewrote the picture.
        LoadThroughMenu(path);
        form->ScrollBar2->setValue(c.level);
        form->findChild<QAction *>(c.name)->trigger();
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(form->SourcePicture().Pixel(x, 0), c.expected[x] * 0x010101) << x;
    }
}

// The close arrives while the edit is still on the call stack. The edit must stop and return
// first, and the window goes away afterwards.
TEST_F(WindowTest, ClosingDuringAnEditStopsItThenCloses)
{
    QImage image(300, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    LoadThroughMenu(SavedBmp(image, "wide.bmp"));

    // Queued before the edit starts, so it fires the first time the edit lets events run.
    QTimer::singleShot(0, form.get(), [&] { form->close(); });
    form->ConverttoGrayscale1->trigger();

    // Column 0 was done before the first chance to let events run; the rest is untouched.
    EXPECT_EQ(form->SourcePicture().Pixel(0, 0), 85 * 0x010101);
    // 255 is pure red in this packing, with green and blue 0, so this pixel was not turned gray.
    EXPECT_EQ(form->SourcePicture().Pixel(250, 1), 255);
    EXPECT_TRUE(form->isVisible());
    // The window is still visible when the command returns; the postponed close takes effect on
    // this pass through the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, SavePictureWritesTheEditedPicture)
{
    // Nothing to save yet: the user is told, and no file appears.
    const QString none = dir.filePath("none.bmp");
    dialogs.fileAnswers.push_back(none);
    form->SavePicture1->trigger();
    EXPECT_FALSE(QFile::exists(none));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    LoadThroughMenu(SavedBmp(image, "red.bmp"));
    form->ConverttoGrayscale1->trigger();
    // The odd extension shows that the name does not choose the format: a bitmap is written
    // whatever the file is called. The name is also used as given, with no .bmp added.
    const QString saved = dir.filePath("gray.out");
    dialogs.fileAnswers.push_back(saved);
    form->SavePicture1->trigger();

    // The format is named outright, since the extension gives the reader no hint.
    const QImage back(saved, "BMP");
    ASSERT_EQ(back.size(), QSize(4, 4));
    EXPECT_EQ(back.pixel(2, 2) & 0xFFFFFF, 0x555555u);
    EXPECT_EQ(dialogs.shownFileDialogs.back().filter, "Bitmaps (*.bmp);;All files (*)");
    EXPECT_EQ(dialogs.shownFileDialogs.back().defaultExt, ".bmp");
}

TEST_F(WindowTest, SaveMillcutPictureWritesTheOneBitBitmap)
{
    // Draws straight into the bitmap the window shows, so no job has to run first.
    millcut.MoveTo(100, 100);
    millcut.LineTo(300, 200);
    const QString path = dir.filePath("millcut.any");
    dialogs.fileAnswers.push_back(path);
    form->SaveMillcutPicture1->trigger();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Both sides are whole byte strings, zeros included, so header and pixels must match exactly.
    EXPECT_EQ(file.readAll().toStdString(), MillcutBmpBytes(millcut));
    EXPECT_EQ(dialogs.shownFileDialogs.back().filter, "Bitmaps (*.bmp);;All files (*)");

    dialogs.fileAnswers.push_back(dir.filePath("no folder/m.bmp"));
    form->SaveMillcutPicture1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "gravix6");
}

// The advice about the printer settings comes before the dialog, so it appears even when the user
// then cancels.
TEST_F(WindowTest, PrintAsksForTheSettingsFirst)
{
    form->PrintMillcutPicture1->trigger(); // the print dialog is cancelled
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Set Printer for 150 or 300 dpi, Landscape mode.");
    EXPECT_EQ(dialogs.messages[0].caption, "Mill");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(dialogs.printDialogs, 1);

    // With a file path set, the scripted dialog accepts and the page goes to a PDF that can be
    // examined.
    dialogs.printToFile = dir.filePath("page.pdf");
    form->PrintMillcutPicture1->trigger();
    // The count runs on from the cancelled attempt: one piece of advice for each attempt and no
    // error message.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    QFile pdf(dialogs.printToFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The 4 x 3 picture prints larger on a page turned to landscape.
    const QRegularExpressionMatch box =
        QRegularExpression(R"(/MediaBox \[0 0 (\d+)\.?\d* (\d+)\.?\d*\])")
            .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    // Wider than high means landscape.
    EXPECT_GT(box.captured(1).toInt(), box.captured(2).toInt());
}
