/*
 * Works out the Z a picture asks for at each grid cell, and encodes relief views and heightmaps as
 * PNG bytes. Encoding and saving are separate steps joined by a byte string, where empty means the
 * encoder failed.
 */
#include "picture/ReliefFiles.h"

#include <cmath>
#include <limits>

#include <QBuffer>
#include <QImage>

#include "engine/EvaluatePoint.h"
#include "fileio/AtomicFile.h"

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
    return WantedRelief(grid, sizeX, sizeY, [&](double x, double y) {
        // The cell's centre as a tool position, in singles as the job holds them.
        const float fraction =
            DepthUnderTool(picture, static_cast<float>(x), static_cast<float>(y), sizeX, sizeY);
        // A fraction becomes a Z at or below 0: 0.5 with a cutDepth of 3 gives -1.5. Multiplying
        // in double adds no further single-precision rounding.
        return -(double(fraction) * cutDepth);
    });
}

std::string RgbPngBytes(const RgbImage &image)
{
    // Wraps the pixels without copying them, so image.rgb must hold 3 * width * height bytes and
    // stay alive until the encoding ends.
    const QImage view(image.rgb.data(), image.width, image.height, qsizetype(image.width) * 3,
                      QImage::Format_RGB888);
    return PngBytes(view);
}

std::string HeightmapPngBytes(const HeightField &field, double depth)
{
    const ReliefGrid &g = field.grid;
    QImage image(g.columns, g.rows, QImage::Format_Grayscale16);
    const std::vector<uint16_t> levels = HeightmapLevels(field, depth);
    // Copied by row because QImage pads scan lines to 4 bytes: 3 columns fill 6 bytes of an 8-byte
    // line.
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
