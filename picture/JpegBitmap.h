#pragma once
// The bitmap every JPEG picture is decoded into: one object for the whole run, owned by main().

#include <string>

#include <QImage>

// Colour files decode to 24-bit RGB, grayscale files to 8 bits with a palette of up to 236 grays
// (full size, block smoothing, accurate integer inverse DCT, no buffered-image mode).
class JpegBitmap {
public:
    // The last picture decoded; null before the first one.
    const QImage &Image() const { return image_; }
    // Decodes the JPEG file at path (UTF-8) into this bitmap. Throws PictureError with a readable
    // text for a missing, corrupt, truncated, CMYK or too large file and then keeps the old bitmap.
    void Decode(const std::string &path);

private:
    QImage image_;
};
