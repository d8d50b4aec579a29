/*
 * Encodes raw pixel arrays as PNG bytes in memory and, as a separate step, writes such bytes to
 * disk. Both encoders first check the array length against the stated size, then share one QImage
 * encoder. Failure travels as an empty string, which the save step turns into an error before the
 * path is touched.
 */
#include "picture/PngFile.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>

#include "fileio/AtomicFile.h"

namespace {

std::string PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        return {};
    }
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

std::string RgbPngBytes(int width, int height, const std::vector<uint8_t> &rgb)
{
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
        return {};
    }
    // The image borrows rgb's memory, so rgb must outlive it. The stride is given because Qt
    // otherwise expects rows padded to 4 bytes: width 5 is 15 bytes here, not 16.
    const QImage image(rgb.data(), width, height, qsizetype(width) * 3, QImage::Format_RGB888);
    return PngBytes(image);
}

std::string Gray16PngBytes(int width, int height, const std::vector<uint16_t> &levels,
                           const std::vector<std::pair<std::string, std::string>> &texts)
{
    if (width <= 0 || height <= 0 || levels.size() != size_t(width) * size_t(height)) {
        return {};
    }
    QImage image(width, height, QImage::Format_Grayscale16);
    if (image.isNull()) {
        return {};
    }
    for (int j = 0; j < height; ++j) {
        auto *line = reinterpret_cast<uint16_t *>(image.scanLine(j));
        std::copy_n(levels.data() + size_t(j) * size_t(width), width, line);
    }
    for (const auto &[key, value] : texts) {
        image.setText(QString::fromStdString(key), QString::fromStdString(value));
    }
    return PngBytes(image);
}

SaveResult SavePngFile(const std::string &bytes, const std::string &path)
{
    if (bytes.empty()) {
        return {"The picture could not be encoded as PNG."};
    }
    return SaveFileBytes(path, bytes);
}
