// Times each edit after the Image Edit menu's five (levels, auto levels, smooth, mirror, flip,
// the turns, a border) on a 3000 x 2250 colour photograph against Convert to Grayscale on the
// same picture. Each new edit is timed as the window runs it: the picture turned to gray, the
// edit, the result made the picture. Smooth has a radius of 0.05 in on a picture of 750 pixels
// per inch (4 x 3 in): a standard deviation of 37.5 pixels.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "picture/GrayEdits.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2250;
constexpr double kPixelsPerInch = 750;
constexpr int kRuns = 5;
constexpr double kTarget = 2.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A grainy colour photograph, 24 bits per pixel as a colour JPEG loads.
QImage Photograph()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    std::uint32_t seed = 5;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t *p = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const double u = double(x) / kWidth;
            const double v = double(y) / kHeight;
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const double level =
                    128 + 80 * std::sin(6 * u + 2 * c) * std::cos(4 * v) + double(seed >> 27) - 16;
                p[3 * x + c] = static_cast<std::uint8_t>(std::clamp(int(level), 0, 255));
            }
        }
    }
    return image;
}

class NoEvents : public EditHost {
public:
    int ThresholdLevel() override { return 150; }
    void ShowProgress(const std::string &) override {}
    bool ProcessMessages() override { return true; }
};

// The best of kRuns of edit on a fresh copy of photo (the copy not timed).
double Best(const QImage &photo, const std::function<void(Picture &)> &edit)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        Picture picture;
        picture.SetImage(photo.copy());
        const auto start = Clock::now();
        edit(picture);
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main()
{
    const QImage photo = Photograph();
    NoEvents host;
    const double gray =
        Best(photo, [&](Picture &picture) { RunEdit(picture, PictureEdit::Gray, host); });
    std::printf("Convert to Grayscale on %d x %d colour: %.4f s (best of %d)\n", kWidth, kHeight,
                gray, kRuns);

    const double sigma = 0.05 * kPixelsPerInch;
    const struct {
        const char *name;
        std::function<std::optional<QImage>(const QImage &)> edit;
    } edits[] = {
        {"Levels 30,220,1.6",
         [](const QImage &g) {
             return Levelled(g, {30, 220, 1.6});
         }},
        {"Auto levels", [](const QImage &g) { return Levelled(g, AutoLevels(g)); }},
        {"Smooth 0.05 in", [&](const QImage &g) { return Smoothed(g, sigma, sigma); }},
        {"Mirror", [](const QImage &g) { return Mirrored(g); }},
        {"Flip", [](const QImage &g) { return Flipped(g); }},
        {"Rotate 90 right", [](const QImage &g) { return Turned(g, Turn::Right90); }},
        {"Rotate 90 left", [](const QImage &g) { return Turned(g, Turn::Left90); }},
        {"Rotate 180", [](const QImage &g) { return Turned(g, Turn::Half); }},
        {"Border 0.1 in", [](const QImage &g) { return Bordered(g, 75, 75, true); }},
    };
    bool ok = true;
    for (const auto &e : edits) {
        const double seconds = Best(photo, [&](Picture &picture) {
            const GrayPicture g = GrayOfPicture(picture);
            picture.SetImage(*e.edit(g.image));
        });
        const double ratio = seconds / gray;
        std::printf("%-18s %.4f s, %.2f x Convert to Grayscale (target <= %.1f, %s)\n", e.name,
                    seconds, ratio, kTarget, ratio <= kTarget ? "met" : "NOT MET");
        ok = ok && ratio <= kTarget;
    }
    return ok ? 0 : 2;
}
