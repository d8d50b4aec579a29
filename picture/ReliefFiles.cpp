#include "picture/ReliefFiles.h"

#include <cmath>
#include <limits>

#include <QBuffer>
#include <QImage>

#include "fileio/AtomicFile.h"
#include "engine/EvaluatePoint.h"

namespace {

std::string PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return {};
    }
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

std::vector<float> WantedReliefOfPicture(const ReliefGrid &grid, const PictureRaster &picture,
                                         float sizeX, float sizeY, float cutDepth)
{
    const int w = picture.Width();
    const int h = picture.Height();
    return WantedRelief(grid, sizeX, sizeY, [&](double x, double y) {
        // The depth sample of a tool position: the position and the sizes are singles, the
        // quotient is formed first, then multiplied, and each pixel coordinate is rounded to a
        // single before it is truncated.
        const float toolX = static_cast<float>(x);
        const float toolY = static_cast<float>(y);
        const float px = static_cast<float>(w * (double(toolX) / sizeX));
        const float py = static_cast<float>(h - h * (double(toolY) / sizeY));
        const float fraction = DepthOfColor(SamplePicture(picture, px, py));
        return -(double(fraction) * cutDepth);
    });
}

std::string RgbPngBytes(const RgbImage &image)
{
    const QImage view(image.rgb.data(), image.width, image.height, qsizetype(image.width) * 3,
                      QImage::Format_RGB888);
    return PngBytes(view);
}

std::string HeightmapPngBytes(const HeightField &field, double depth)
{
    const ReliefGrid &g = field.grid;
    QImage image(g.columns, g.rows, QImage::Format_Grayscale16);
    const std::vector<uint16_t> levels = HeightmapLevels(field, depth);
    for (int j = 0; j < g.rows; ++j) {
        auto *line = reinterpret_cast<uint16_t *>(image.scanLine(j));
        std::copy_n(levels.data() + size_t(j) * size_t(g.columns), g.columns, line);
    }
    for (const auto &[key, value] : HeightmapTexts(g, depth)) {
        image.setText(QString::fromStdString(key), QString::fromStdString(value));
    }
    return PngBytes(image);
}

SaveResult SaveReliefFile(const std::string &bytes, const std::string &path)
{
    if (bytes.empty()) {
        return {"The picture could not be encoded as PNG."};
    }
    return SaveFileBytes(path, bytes);
}
