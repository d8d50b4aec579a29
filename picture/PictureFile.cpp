#include "picture/PictureFile.h"

#include "fileio/AtomicFile.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"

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

// What the header of a PNG file says: its size, the bits per sample and the colour type (0 gray,
// 2 colour, 3 palette, 4 gray with alpha, 6 colour with alpha).
struct PngHeader {
    long long width = 0;
    long long height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

std::uint32_t Be(const QByteArray &bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | std::uint8_t(bytes[at + i]);
    }
    return v;
}

// The header from the first bytes of a file; nullopt when they are not a PNG signature followed
// by its IHDR chunk.
std::optional<PngHeader> PngHeaderOf(const QByteArray &head)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 29 || !head.startsWith(QByteArray(kSignature, 8)) ||
        head.mid(12, 4) != "IHDR") {
        return std::nullopt;
    }
    return PngHeader{Be(head, 16), Be(head, 20), std::uint8_t(head[24]), std::uint8_t(head[25])};
}

// v * a / max + max - a, rounded: a sample of level v and opacity a over white, on a scale of
// 0 to max.
inline std::uint32_t OverWhite(std::uint32_t v, std::uint32_t a, std::uint32_t max)
{
    return (v * a + max * (max - a) + max / 2) / max;
}

// A 16-bit grayscale image (with or without alpha, as Qt gives it) as 16-bit levels with the
// alpha put over white, text chunks kept.
QImage DepthMapOverWhite(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale16) {
        return image;
    }
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA64);
    QImage levels(rgba.size(), QImage::Format_Grayscale16);
    if (levels.isNull()) {
        return levels;
    }
    for (int y = 0; y < rgba.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgba64 *>(rgba.constScanLine(y));
        auto *out = reinterpret_cast<std::uint16_t *>(levels.scanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            out[x] = static_cast<std::uint16_t>(OverWhite(in[x].red(), in[x].alpha(), 65535));
        }
    }
    for (const QString &key : image.textKeys()) {
        levels.setText(key, image.text(key));
    }
    return levels;
}

// A picture with alpha as 32-bit colour with the alpha put over white. 16-bit colours are put
// over white at 16 bits, then rounded to 8 (v / 257).
QImage ColourOverWhite(const QImage &image)
{
    if (image.depth() > 32) {
        QImage colour = image.convertToFormat(QImage::Format_RGBA64);
        for (int y = 0; y < colour.height(); ++y) {
            auto *line = reinterpret_cast<QRgba64 *>(colour.scanLine(y));
            for (int x = 0; x < colour.width(); ++x) {
                const QRgba64 c = line[x];
                const std::uint32_t a = c.alpha();
                line[x] = QRgba64::fromRgba64(std::uint16_t(OverWhite(c.red(), a, 65535)),
                                              std::uint16_t(OverWhite(c.green(), a, 65535)),
                                              std::uint16_t(OverWhite(c.blue(), a, 65535)), 65535);
            }
        }
        return colour.convertToFormat(QImage::Format_RGB32);
    }
    QImage colour = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < colour.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(colour.scanLine(y));
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb c = line[x];
            const std::uint32_t a = qAlpha(c);
            line[x] = qRgb(int(OverWhite(qRed(c), a, 255)), int(OverWhite(qGreen(c), a, 255)),
                           int(OverWhite(qBlue(c), a, 255)));
        }
    }
    return colour.convertToFormat(QImage::Format_RGB32);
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
    if (suffix == QLatin1String("png")) {
        return PictureFileKind::Png;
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

QImage ReadPngFile(const std::string &path)
{
    RefuseSpecialFile(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw PictureError("Cannot open the picture " + Quoted(path) + ": " +
                           file.errorString().toStdString() + ".");
    }
    const std::string failed = "Cannot load the PNG picture " + Quoted(path) + ": ";
    const std::optional<PngHeader> header = PngHeaderOf(file.peek(29));
    if (!header) {
        throw PictureError(failed + "it is not a PNG file.");
    }
    // Each side may be up to 2^32 - 1: the product is formed only once both are in reach.
    if (header->width > kMaxPicturePixels || header->height > kMaxPicturePixels ||
        header->width * header->height > kMaxPicturePixels) {
        throw PictureError(TooLarge(failed, header->width, header->height));
    }
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (QImageReader::allocationLimit() < kAllocationLimitMb) {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // Qt says no more than "Unable to read image data" for any fault past the header.
        throw PictureError(failed + "the file is damaged or cut short.");
    }
    // A 16-bit gray file is a depth map and keeps its levels; everything else becomes an 8-bit
    // picture. Transparent parts are not cut: alpha goes over white.
    const bool depthMap =
        header->bitDepth == 16 && (header->colourType == 0 || header->colourType == 4);
    if (depthMap) {
        image = DepthMapOverWhite(image);
    } else if (image.hasAlphaChannel()) {
        image = ColourOverWhite(image);
    } else if (image.depth() > 32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull()) {
        throw PictureError(failed + "there is not enough memory for its pixels.");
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
    case PictureFileKind::Png:
        picture.SetImage(ReadPngFile(path));
        return;
    case PictureFileKind::Unknown:
        break;
    }
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    const std::string kind =
        suffix.isEmpty() ? "a name without an extension" : "the extension ." + suffix.toStdString();
    throw PictureError("Cannot load " + Quoted(path) + ": " + kind +
                       " is not a picture type Carvemark reads (.bmp, .jpg, .jpeg, .jpe or .png).");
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
    // A BMP holds no 16-bit gray: a depth map is saved as the 8-bit gray picture it shows.
    const QImage image = picture.IsDepthMap()
                             ? picture.Image().convertToFormat(QImage::Format_Grayscale8)
                             : picture.Image();
    if (!writer.write(image)) {
        throw PictureError(
            "Cannot make the BMP file of the picture: " + writer.errorString().toStdString() + ".");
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
