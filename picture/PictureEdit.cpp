#include "picture/PictureEdit.h"

#include "picture/Picture.h"

#include <algorithm>
#include <vector>

namespace {

constexpr QRgb kSwatchBorder = 0xFF008000u; // pure green, which no gray swatch ever holds

} // namespace

int GrayOf(int color)
{
    const int r = color & 0xFF;
    const int g = (color / 256) & 0xFF;
    const int b = (color / 65536) & 0xFF;
    return (r + g + b) / 3;
}

int EditLevel(PictureEdit edit, int gray, int threshold)
{
    switch (edit) {
    case PictureEdit::Gray:
        return gray;
    case PictureEdit::Invert:
        return 255 - gray;
    case PictureEdit::ThresholdBW:
        return gray > threshold ? 255 : 0;
    case PictureEdit::ThresholdUp:
        return gray > threshold ? 255 : gray;
    case PictureEdit::ThresholdDown:
        return gray < threshold ? 0 : gray;
    }
    return gray;
}

LevelRule LevelRuleOf(PictureEdit edit, int threshold)
{
    // Gray levels run from 0 to 255: "above 255" and "below 0" never hold, "below 256" always.
    switch (edit) {
    case PictureEdit::Gray:
        return {255, 0, 0};
    case PictureEdit::Invert:
        return {255, 0, 255};
    case PictureEdit::ThresholdBW:
        return {threshold, 256, 0};
    case PictureEdit::ThresholdUp:
        return {threshold, 0, 0};
    case PictureEdit::ThresholdDown:
        return {255, threshold, 0};
    }
    return {};
}

bool RunEdit(Picture &picture, PictureEdit edit, EditHost &host)
{
    // Events run only at columns 1, 101, 201, ...; the threshold, the size and the picture itself
    // can change only there, so they are read again right after and hold for the next 100 columns.
    int threshold = host.ThresholdLevel();
    LevelRule rule = LevelRuleOf(edit, threshold);
    int x = 0;
    while (x < picture.Width()) {
        if (x % 100 == 1) {
            const long long percent = static_cast<long long>(x) * 100 / picture.Width();
            host.ShowProgress(std::to_string(percent));
            if (!host.ProcessMessages()) {
                return false;
            }
            const int now = host.ThresholdLevel();
            if (now != threshold) {
                threshold = now;
                rule = LevelRuleOf(edit, threshold);
            }
        }
        // Column 0 goes alone, before the first progress point; then 100 columns at a time.
        const int end = x == 0 ? 1 : x + 100;
        picture.RewriteColumns(x, end, rule);
        x = end;
    }
    host.ShowProgress("100");
    return true;
}

int SwatchColor(int thresholdLevel)
{
    return (thresholdLevel & 0xFF) * 0x010101;
}

void PaintThresholdSwatch(QImage &swatch, int thresholdLevel)
{
    if (swatch.isNull()) {
        swatch = QImage(25, 17, QImage::Format_RGB32);
        swatch.fill(0xFFFFFFFFu);
    }
    if (swatch.format() != QImage::Format_RGB32 && swatch.format() != QImage::Format_ARGB32) {
        swatch = swatch.convertToFormat(QImage::Format_RGB32);
    }
    const int level = thresholdLevel & 0xFF;
    const QRgb fill = 0xFF000000u | static_cast<QRgb>(level * 0x010101);
    const int w = swatch.width();
    const int h = swatch.height();
    // Border-bounded fill from (1, 1): every pixel joined to the seed (up, down, left, right)
    // that is not the border green takes the fill colour.
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> todo;
    const auto push = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) {
            return;
        }
        char &s = seen[static_cast<std::size_t>(py) * w + px];
        if (s || (swatch.pixel(px, py) & 0xFFFFFFu) == (kSwatchBorder & 0xFFFFFFu)) {
            return;
        }
        s = 1;
        todo.emplace_back(px, py);
    };
    push(1, 1);
    while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        swatch.setPixel(px, py, fill);
        push(px + 1, py);
        push(px - 1, py);
        push(px, py + 1);
        push(px, py - 1);
    }
}
