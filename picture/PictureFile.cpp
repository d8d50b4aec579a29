#include "picture/PictureFile.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"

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
