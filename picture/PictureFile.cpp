#include "picture/PictureFile.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "fileio/AtomicFile.h"

#include <cstdlib>
#include <limits>
#include <optional>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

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

// What the headers of a BMP file say about its pixels.
struct BmpGeometry {
    long long offset = 0;
    long long width = 0;
    long long height = 0; // negative: rows stored top-down
    long long bits = 0;
    std::uint32_t compression = 0;
};

// The geometry from the first bytes of a file; nullopt for an unknown header or no BMP at all.
std::optional<BmpGeometry> GeometryOf(const QByteArray &head)
{
    if (head.size() < 34 || head[0] != 'B' || head[1] != 'M') {
        return std::nullopt;
    }
    BmpGeometry g;
    g.offset = Le(head, 10, 4);
    const std::uint32_t infoSize = Le(head, 14, 4);
    if (infoSize == 12) { // the old OS/2 header: 16-bit sizes
        g.width = Le(head, 18, 2);
        g.height = Le(head, 20, 2);
        g.bits = Le(head, 24, 2);
    } else if (infoSize >= 40) {
        g.width = std::int32_t(Le(head, 18, 4));
        g.height = std::int32_t(Le(head, 22, 4));
        g.bits = Le(head, 28, 2);
        g.compression = Le(head, 30, 4);
    } else {
        return std::nullopt;
    }
    return g;
}

// Where the pixels of an uncompressed BMP end; 0 when the headers do not tell (compressed,
// nonsense sizes), and the reader then decides alone.
long long UncompressedEnd(const BmpGeometry &g)
{
    const bool plain = g.compression == 0 || g.compression == 3 || g.compression == 6;
    if (!plain || g.width <= 0 || g.bits <= 0) {
        return 0;
    }
    const long long stride = (g.width * g.bits + 31) / 32 * 4;
    const long long rows = g.height < 0 ? -g.height : g.height;
    // Headers may claim sizes whose product overflows; any such file is far too short.
    if (rows != 0 && stride > (std::numeric_limits<long long>::max() - g.offset) / rows) {
        return std::numeric_limits<long long>::max();
    }
    return g.offset + stride * rows;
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

void RefuseSpecialFile(const std::string &path)
{
    const QFileInfo info(QString::fromStdString(path));
    if (info.exists() && !info.isFile() && !info.isDir()) {
        throw PictureError("Cannot open the picture " + Quoted(path) +
                           ": it is not a file but a pipe or a device.");
    }
}

QImage ReadBmpFile(const std::string &path)
{
    RefuseSpecialFile(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError("Cannot open the picture " + Quoted(path) + ": " +
                           file.errorString().toStdString() + ".");
    }
    const QByteArray head = file.peek(64);
    const std::string failed = "Cannot load the BMP picture " + Quoted(path) + ": ";
    // A header may claim billions of pixels, which Qt would not even report as a size.
    const std::optional<BmpGeometry> geometry = GeometryOf(head);
    if (geometry) {
        const long long rows = geometry->height < 0 ? -geometry->height : geometry->height;
        if (geometry->width > 0 && geometry->width * rows > kMaxPicturePixels) {
            throw PictureError(TooLarge(failed, geometry->width, rows));
        }
    }
    // The format is BMP because the name says so; the content is not sniffed for another one.
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) {
        throw PictureError(failed + "it is not a BMP file.");
    }
    // Qt reports the height of a top-down file as a negative number.
    const QSize size = reader.size();
    const long long width = std::llabs(size.width());
    const long long height = std::llabs(size.height());
    if (width * height > kMaxPicturePixels) {
        throw PictureError(TooLarge(failed, width, height));
    }
    // Qt fills the rows missing from a cut-short file with black and reports success.
    const long long end = geometry ? UncompressedEnd(*geometry) : 0;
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
    if (static_cast<long long>(image.width()) * image.height() > kMaxPicturePixels) {
        throw PictureError(TooLarge(failed, image.width(), image.height()));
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

std::string PictureBmpBytes(const Picture &picture)
{
    if (picture.IsEmpty()) {
        throw PictureError("There is no picture to save: load a picture first.");
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(picture.Image())) {
        throw PictureError("Cannot make the BMP file of the picture: " +
                           writer.errorString().toStdString() + ".");
    }
    return bytes.toStdString();
}

SaveResult SavePictureFile(const Picture &picture, const std::string &path)
{
    // The bytes are made in memory first: Qt's BMP writer does not look at the outcome of its
    // writes, so a full disk would pass unseen.
    std::string bytes;
    try {
        bytes = PictureBmpBytes(picture);
    } catch (const PictureError &e) {
        return {e.what()};
    }
    return SaveFileBytes(path, bytes);
}
