// Times the picture workspace: loading a 24-megapixel colour JPEG against djpeg decoding the
// same file to a file, and one edit pass over a 24-megapixel picture against a plain loop that
// reads and writes every pixel of the same buffer.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "bench/BenchJpeg.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureFile.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000; // 24 megapixels
// EditBenchmark steps through five edits by run number, so five runs time each of them once.
constexpr int kRuns = 5;
constexpr double kLoadTarget = 1.2;
constexpr double kEditTarget = 3.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

// A photo-like colour picture: shading in each channel, soft shapes and fine grain, so the
// JPEG has the detail of a real photograph rather than flat areas that decode for free.
std::uint8_t Channel(int x, int y, int c, std::uint32_t &seed)
{
    const double u = double(x) / kWidth;
    const double v = double(y) / kHeight;
    double level = 128 + 70 * std::sin(7.0 * u + 3.0 * v + c) * std::cos(5.0 * v - 2.0 * u);
    // The channel number shifts the pattern, so a block is brightened in one channel only and the
    // blocks differ in hue: at x 400, y 0 the sum is 1 + 0 + c, which 3 divides for c = 2 alone.
    if ((x / 400 + y / 300 + c) % 3 == 0) {
        level += 40;
    }
    // The unsigned product wraps modulo 2^32, and the caller's seed moves on with each call, so
    // the grain is the same in every run of the benchmark.
    seed = seed * 1664525u + 1013904223u;
    // The top byte, 0 to 255, becomes grain from -15 to +15. With the shading and the blocks the
    // level stays between 43 and 253, so the clamp is only a guard.
    level += double(seed >> 24) / 255.0 * 30 - 15;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(level), 0, 255));
}

// Writes the test photograph as a quality-90, 4:2:0 JPEG, as a camera would.
void WritePhotoJpeg(const std::string &path)
{
    std::uint32_t seed = 7;
    // The seed is declared outside the callback, so the grain carries on from row to row instead
    // of repeating.
    const std::string bytes = EncodePhotoJpeg(kWidth, kHeight, 3, [&](int y, unsigned char *row) {
        for (int x = 0; x < kWidth; ++x) {
            for (int c = 0; c < 3; ++c) {
                row[std::size_t(x) * 3 + c] = Channel(x, y, c, seed);
            }
        }
    });
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Stands in for the window during RunEdit: a fixed threshold and no display work, so the timing
// holds the edit alone.
class NoEvents : public EditHost {
public:
    int ThresholdLevel() override { return 150; }
    void ShowProgress(const std::string &) override {}
    bool ProcessMessages() override { return true; }
};

// Reads every pixel of the buffer and writes a value made from it back, row by row.
void PlainLoop(QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    if (image.format() == QImage::Format_RGB888) {
        // Rows are fetched one by one because Qt pads each to a multiple of four bytes; only the 3
        // * w colour bytes are touched.
        for (int y = 0; y < h; ++y) {
            std::uint8_t *p = image.scanLine(y);
            for (int i = 0; i < 3 * w; ++i) {
                p[i] = std::uint8_t(255 - p[i]);
            }
        }
        return;
    }
    for (int y = 0; y < h; ++y) {
        auto *p = reinterpret_cast<std::uint32_t *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Inverts the three colour bytes and keeps the top byte at FF: FF102030 becomes
            // FFEFDFCF.
            p[x] = 0xFF000000u | (p[x] ^ 0x00FFFFFFu);
        }
    }
}

// Takes turns between the two loaders and compares their fastest runs. The djpeg time includes
// starting the shell and the process and writing the BMP.
bool LoadBenchmark(const QTemporaryDir &dir)
{
    const std::string jpeg = dir.filePath("photo.jpg").toStdString();
    const std::string bmp = dir.filePath("djpeg.bmp").toStdString();
    WritePhotoJpeg(jpeg);
    const std::string command =
        std::string(CARVEMARK_DJPEG) + " -bmp -outfile '" + bmp + "' '" + jpeg + "'";

    double ours = 1e9;
    double djpeg = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        {
            // Both objects are made before the clock starts and destroyed at the closing brace,
            // after it is read, so neither step is timed and the pixels are freed before djpeg
            // runs.
            Picture picture;
            JpegBitmap jpegBitmap;
            const auto start = Clock::now();
            LoadPictureFile(picture, jpegBitmap, jpeg, {});
            ours = std::min(ours, Seconds(start));
        }
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "djpeg failed: %s\n", command.c_str());
            std::exit(1);
        }
        djpeg = std::min(djpeg, Seconds(start));
    }
    std::printf("load %d x %d colour JPEG (%.1f MB): Carvemark %.3f s, djpeg to a file %.3f s "
                "(best of %d)\n",
                kWidth, kHeight, double(QFile(QString::fromStdString(jpeg)).size()) / 1e6, ours,
                djpeg, kRuns);
    const double ratio = ours / djpeg;
    std::printf("ratio load / djpeg: %.2f (target <= %.1f, %s)\n", ratio, kLoadTarget,
                Verdict(ratio <= kLoadTarget));
    return ratio <= kLoadTarget;
}

// Times the edits first, then PlainLoop on the same pixels, and returns whether the ratio meets
// kEditTarget.
bool EditBenchmark(QImage::Format format, const char *name)
{
    QImage source(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t seed = 11;
    for (int y = 0; y < kHeight; ++y) {
        auto *p = reinterpret_cast<std::uint32_t *>(source.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            p[x] = 0xFF000000u | (seed >> 8);
        }
    }
    source = source.convertToFormat(format);

    Picture picture;
    picture.SetImage(source);
    source = QImage(); // the picture holds the only copy, as after a load
    NoEvents host;
    RunEdit(picture, PictureEdit::Gray, host); // first write: takes the pixels for itself
    double pass = 1e9;
    const PictureEdit edits[] = {PictureEdit::Invert, PictureEdit::ThresholdUp,
                                 PictureEdit::ThresholdDown, PictureEdit::ThresholdBW,
                                 PictureEdit::Gray};
    // Nothing resets the picture between runs, so each edit works on the result of the one before,
    // and pass keeps the time of the quickest of the five.
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        RunEdit(picture, edits[run % 5], host);
        pass = std::min(pass, Seconds(start));
    }

    QImage buffer = picture.Image();
    // Qt images share pixels until one is written. Emptying the picture drops its hold on them, so
    // PlainLoop need not copy the buffer first.
    picture.SetImage(QImage());
    double plain = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        PlainLoop(buffer);
        plain = std::min(plain, Seconds(start));
    }
    std::printf("edit pass over %d x %d %s: pass %.3f s, plain read-and-write loop %.3f s "
                "(best of %d)\n",
                kWidth, kHeight, name, pass, plain, kRuns);
    const double ratio = pass / plain;
    std::printf("ratio edit pass / plain loop (%s): %.2f (target <= %.1f, %s)\n", name, ratio,
                kEditTarget, Verdict(ratio <= kEditTarget));
    return ratio <= kEditTarget;
}

} // namespace

// Returns 0 when all targets are met, 2 when one is missed and 1 when the benchmark cannot run.
int main()
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    bool ok = LoadBenchmark(dir);
    // The call stands before ok so that it runs even after a missed target; the other way round,
    // && would skip it.
    ok = EditBenchmark(QImage::Format_RGB32, "32-bit") && ok;
    ok = EditBenchmark(QImage::Format_RGB888, "24-bit") && ok;
    return ok ? 0 : 2;
}
