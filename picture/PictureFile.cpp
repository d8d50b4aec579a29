#include "picture/PictureFile.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"

#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// Qt refuses images above 128 MB by default; a 100-megapixel picture needs 400 MB at 32 bits.
constexpr int kAllocationLimitMb = 512;

std::string Quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

std::string TooLarge(const std::string &failed, long long width, long long height)
{
    return failed + "it is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, larger than the 100 megapixels Carvemark can hold.";
}

std::uint32_t Le(const QByteArray &bytes, int at, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | std::uint8_t(bytes[at + i]);
    }
    return v;
}

// Where the pixels of an uncompressed BMP end, from its headers; 0 when the headers do not
// tell (compressed, unknown header, not a BMP at all), and the reader then decides alone.
long long UncompressedEnd(const QByteArray &head)
{
    if (head.size() < 34 || head[0] != 'B' || head[1] != 'M') {
        return 0;
    }
    const long long offset = Le(head, 10, 4);
    const std::uint32_t infoSize = Le(head, 14, 4);
    long long width = 0;
    long long height = 0;
    long long bits = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) { // the old OS/2 header: 16-bit sizes
        width = Le(head, 18, 2);
        height = Le(head, 20, 2);
        bits = Le(head, 24, 2);
    } else if (infoSize >= 40) {
        width = std::int32_t(Le(head, 18, 4));
        height = std::int32_t(Le(head, 22, 4));
        bits = Le(head, 28, 2);
        compression = Le(head, 30, 4);
    } else {
        return 0;
    }
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (!plain || width <= 0 || bits <= 0) {
        return 0;
    }
    const long long stride = (width * bits + 31) / 32 * 4;
    const long long rows = height < 0 ? -height : height;
    // Headers may claim sizes whose product overflows; any such file is far too short.
    if (rows != 0 && stride > (std::numeric_limits<long long>::max() - offset) / rows) {
        return std::numeric_limits<long long>::max();
    }
    return offset + stride * rows;
}

} // namespace

PictureFileKind PictureFileKindOf(const std::string &path)
{
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    if (suffix == QLatin1String("bmp")) {
        return PictureFileKind::Bmp;
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
        suffix == QLatin1String("jpe")) {
        return PictureFileKind::Jpeg;
    }
    return PictureFileKind::Unknown;
}

std::string ExtensionText(const std::string &path)
{
    return QString::fromStdString(path).right(3).toStdString();
}

QImage ReadBmpFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError("Cannot open the picture " + Quoted(path) + ": " +
                           file.errorString().toStdString() + ".");
    }
    const QByteArray head = file.peek(64);
    const std::string failed = "Cannot load the BMP picture " + Quoted(path) + ": ";
    // The format is BMP because the name says so; the content is not sniffed for another one.
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) {
        throw PictureError(failed + "it is not a BMP file.");
    }
    const QSize size = reader.size();
    if (size.isValid() &&
        static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels) {
        throw PictureError(TooLarge(failed, size.width(), size.height()));
    }
    // Qt fills the rows missing from a cut-short file with black and reports success.
    const long long end = UncompressedEnd(head);
    if (end > 0 && file.size() < end) {
        throw PictureError(failed + "the file is cut short before its last row of pixels.");
    }
    if (QImageReader::allocationLimit() < kAllocationLimitMb) {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        throw PictureError(failed + reader.errorString().toStdString() + ".");
    }
    return image;
}

void LoadPictureFile(Picture &picture, JpegBitmap &jpegBitmap, const std::string &path,
                     const std::function<void()> &afterPictureSet)
{
    switch (PictureFileKindOf(path)) {
    case PictureFileKind::Bmp:
        picture.SetImage(ReadBmpFile(path));
        return;
    case PictureFileKind::Jpeg:
        jpegBitmap.Decode(path);
        picture.SetImage(jpegBitmap.Image());
        if (afterPictureSet) {
            afterPictureSet();
        }
        return;
    case PictureFileKind::Unknown:
        break;
    }
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    const std::string kind =
        suffix.isEmpty() ? "a name without an extension" : "the extension ." + suffix.toStdString();
    throw PictureError("Cannot load " + Quoted(path) + ": " + kind +
                       " is not a picture type Carvemark reads (.bmp, .jpg, .jpeg or .jpe).");
}

void SavePictureFile(const Picture &picture, const std::string &path)
{
    if (picture.IsEmpty()) {
        throw PictureError("There is no picture to save: load a picture first.");
    }
    const std::string failed = "Cannot save the picture " + Quoted(path) + ": ";
    // QSaveFile writes beside the target and renames into place only when all went well.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        throw PictureError(failed + file.errorString().toStdString() + ".");
    }
    QImageWriter writer(&file, "bmp");
    if (!writer.write(picture.Image())) {
        file.cancelWriting();
        throw PictureError(failed + writer.errorString().toStdString() + ".");
    }
    if (!file.commit()) {
        throw PictureError(failed + file.errorString().toStdString() + ".");
    }
}
