#include "ui/StepOverDiagram.h"

#include <cmath>
#include <vector>

void DrawBoxEllipse(QImage &image, int x1, int y1, int x2, int y2)
{
    const int w = x2 - x1;
    const int h = y2 - y1;
    if (w <= 0 || h <= 0)
        return;
    // A pixel belongs to the ellipse when its centre lies inside; the outline is every pixel of
    // the ellipse that has a neighbour (left, right, above or below) outside it.
    const double rx = w / 2.0;
    const double ry = h / 2.0;
    std::vector<char> inside(static_cast<size_t>(w) * h, 0);
    for (int j = 0; j < h; ++j) {
        const double ny = (j + 0.5 - ry) / ry;
        if (ny * ny > 1.0)
            continue;
        const double half = rx * std::sqrt(1.0 - ny * ny);
        for (int i = 0; i < w; ++i)
            inside[static_cast<size_t>(j) * w + i] = std::abs(i + 0.5 - rx) <= half;
    }
    const auto in = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h && inside[static_cast<size_t>(j) * w + i];
    };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            if (!in(i, j))
                continue;
            const int x = x1 + i;
            const int y = y1 + j;
            if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
                continue;
            const bool edge = !in(i - 1, j) || !in(i + 1, j) || !in(i, j - 1) || !in(i, j + 1);
            image.setPixel(x, y, edge ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
}

void DrawStepOverCircles(QImage &image, int along, int across)
{
    // The diagram holds only black and white, so painting it all white wipes the previous one,
    // as a fill bounded by blue from (1, 1) would.
    image.fill(qRgb(255, 255, 255));
    for (int r = 0; r < across; ++r) {
        for (int c = 0; c < along; ++c) {
            const int x1 = static_cast<int>(10 + 40.0 * c / along);
            const int x2 = static_cast<int>(50 + 40.0 * c / along);
            const int y1 = static_cast<int>(70 - 40.0 * r / across);
            const int y2 = static_cast<int>(110 - 40.0 * r / across);
            DrawBoxEllipse(image, x1, y1, x2, y2);
        }
    }
}
