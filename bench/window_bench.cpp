// Make NC in the window against the same job without a window (as the batch tool runs it): the
// same picture, texts and settings, the preview drawn in both. The window lets events run and
// shows its progress at every turn; the target is at most 1.2 times the job without it.

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "preview/MillcutBitmap.h"
#include "ui/Dialogs.h"
#include "ui/Unit1.h"

namespace {

// Dialogs that never show: every question is cancelled, every message dropped.
class SilentDialogs : public WindowDialogs {
public:
    bool ExecuteOpen(QWidget *, FileDialogState &) override { return false; }
    bool ExecuteSave(QWidget *, FileDialogState &) override { return false; }
    bool ExecutePrint(QWidget *, QPrinter &) override { return false; }
    void MessageBox(QWidget *, const QString &, const QString &, MessageIcon) override {}
    Answer AskYesNo(QWidget *, const QString &, const QString &) override { return Answer::No; }
    Answer AskSaveDiscardCancel(QWidget *, const QString &, const QString &) override
    {
        // This question gets Discard where the yes-or-no one gets No: nothing is saved, yet what
        // asked is not told to stop.
        return Answer::Discard;
    }
    bool Execute(QDialog &) override { return false; }
};

QImage ImageOf(const PictureRaster &raster)
{
    QImage image(raster.Width(), raster.Height(), QImage::Format_RGB32);
    for (int y = 0; y < raster.Height(); ++y) {
        for (int x = 0; x < raster.Width(); ++x) {
            // The raster keeps red in the lowest byte and blue in the third, while qRgb takes red,
            // green, blue in turn. So 0x336699 splits into red 0x99, green 0x66 and blue 0x33 and
            // is stored as 0xFF996633; passing c straight to setPixel would swap red and blue.
            const int c = raster.Pixel(x, y);
            image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform while it is constructed, so the variable has to be set
    // before that. A value already in the environment wins, which lets the benchmark run on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString picturePath = dir.filePath("bench.bmp");
    // Both sides load this one file, and BMP keeps the pixels exactly, so neither gets a different
    // picture. The directory goes when dir is destroyed at the end of main.
    if (!ImageOf(BenchPicture()).save(picturePath, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(picturePath));
        return 1;
    }
    const MakeNcInputs inputs = BenchInputs();
    const int runs = 3;

    // Without a window.
    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, picturePath.toStdString(), {});
    auto headlessState = std::make_unique<EngineState>();
    MillcutBitmap headlessCanvas;
    int headlessLines = 0;
    const double headless = BestSeconds(runs, [&] {
        // Settings and host are made anew inside the timed part, so each run starts alike and
        // their small cost counts as part of the job.
        SetUpBenchJob(*headlessState, 0);
        BenchHost host(picture, headlessCanvas);
        headlessLines = MakeNc(*headlessState, inputs, host).lineCount;
    });

    // In the window, started from its menu command.
    auto windowState = std::make_unique<EngineState>();
    MillcutBitmap windowCanvas;
    SilentDialogs dialogs;
    // Declared after the state, canvases and dialogs it is given, so it is destroyed before them.
    TForm1 form(*windowState, windowCanvas, jpegBitmap, dialogs);
    form.resize(800, 560);
    form.show();
    form.LoadPictureFrom(picturePath);
    // SetUpBenchJob is not called for windowState: the job's sizes, cutter and divisors are
    // entered through the controls and have to agree with the run without a window.
    form.Edit5->setText(QString::fromStdString(inputs.texts.at(JobBox::SizeX)));
    form.Edit6->setText(QString::fromStdString(inputs.texts.at(JobBox::SizeY)));
    form.Edit4->setText(QString::fromStdString(inputs.texts.at(JobBox::CutterDiameter)));
    form.ScrollBar3->setValue(6);
    form.ScrollBar5->setValue(6);
    // Handles the events left by showing and filling the form now, so that they do not weigh on
    // the first timed run.
    QCoreApplication::processEvents();
    const double window = BestSeconds(runs, [&] { form.MakeNC1->trigger(); });
    const bool same = windowState->NcLineCount == headlessLines;

    const double ratio = window / headless;
    std::printf("Make NC, area 8 x 6, cutter 0.0625, divisors 6 x 6, preview drawn (best of %d)\n",
                runs);
    std::printf("  without a window: %8.3f s, %d lines\n", headless, headlessLines);
    std::printf("  in the window:    %8.3f s, %d lines%s\n", window, windowState->NcLineCount,
                same ? "" : " (DIFFERENT)");
    std::printf("  window / without: %8.3f (target <= 1.2: %s)\n", ratio,
                ratio <= 1.2 ? "met" : "NOT MET");
    form.close();
    // Only differing line counts fail the process; a ratio of 1.3 prints NOT MET and still returns
    // 0.
    return same ? 0 : 1;
}
