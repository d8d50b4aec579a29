#include "picture/Picture.h"

#include <cstring>

namespace {

// Qt keeps 0xAARRGGBB; the picture's colours put red in the low byte.
inline int ColorOfRgb(QRgb rgb)
{
    return static_cast<int>(((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16));
}

inline QRgb RgbOfColor(int color)
{
    const auto c = static_cast<std::uint32_t>(color);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

} // namespace

int Picture::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return -1;
    }
    const std::uint8_t *row = bits_ + y * bytesPerLine_;
    switch (layout_) {
    case Layout::Rgb32: {
        std::uint32_t rgb;
        std::memcpy(&rgb, row + 4 * x, 4);
        return ColorOfRgb(rgb);
    }
    case Layout::Rgb888: {
        const std::uint8_t *p = row + 3 * x;
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
    case Layout::Indexed8:
        return palette_[row[x]];
    case Layout::Mono:
        return palette_[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case Layout::MonoLsb:
        return palette_[(row[x >> 3] >> (x & 7)) & 1];
    case Layout::Other:
        return ColorOfRgb(image_.pixel(x, y));
    case Layout::Empty:
        break;
    }
    return -1;
}

void Picture::SetImage(const QImage &image)
{
    image_ = image;
    Describe();
}

void Picture::Describe()
{
    width_ = image_.isNull() ? 0 : image_.width();
    height_ = image_.isNull() ? 0 : image_.height();
    bits_ = image_.isNull() ? nullptr : image_.constBits();
    bytesPerLine_ = image_.isNull() ? 0 : image_.bytesPerLine();
    palette_.fill(0);
    switch (image_.format()) {
    case QImage::Format_Invalid:
        layout_ = Layout::Empty;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        layout_ = Layout::Rgb32;
        break;
    case QImage::Format_RGB888:
        layout_ = Layout::Rgb888;
        break;
    case QImage::Format_Indexed8:
        layout_ = Layout::Indexed8;
        break;
    case QImage::Format_Mono:
        layout_ = Layout::Mono;
        break;
    case QImage::Format_MonoLSB:
        layout_ = Layout::MonoLsb;
        break;
    default:
        layout_ = Layout::Other;
        break;
    }
    // An index past the end of a short colour table reads as black.
    const QList<QRgb> table = image_.colorTable();
    for (int i = 0; i < int(table.size()) && i < 256; ++i) {
        palette_[i] = ColorOfRgb(table[i]);
    }
    if (IsEmpty()) {
        layout_ = Layout::Empty;
    }
}

void Picture::MakeWritable()
{
    if (IsEmpty()) {
        return;
    }
    // A palette (or any layout that cannot hold every colour) becomes 32-bit colour before the
    // first pixel is written, so every gray an edit writes is kept exactly as computed.
    if (layout_ != Layout::Rgb32 && layout_ != Layout::Rgb888) {
        image_ = image_.convertToFormat(QImage::Format_RGB32);
        Describe();
    }
    // bits() copies pixels still shared with another image (the JPEG bitmap, a shown copy).
    bits_ = image_.bits();
    bytesPerLine_ = image_.bytesPerLine();
}

void Picture::SetPixel(int x, int y, int color)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    MakeWritable();
    std::uint8_t *row = const_cast<std::uint8_t *>(bits_) + y * bytesPerLine_;
    if (layout_ == Layout::Rgb888) {
        std::uint8_t *p = row + 3 * x;
        p[0] = static_cast<std::uint8_t>(color & 0xFF);
        p[1] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
        p[2] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
    } else {
        const QRgb rgb = RgbOfColor(color);
        std::memcpy(row + 4 * x, &rgb, 4);
    }
}

void Picture::RewriteColumns(int firstColumn, int endColumn, const LevelTable &levels)
{
    if (firstColumn < 0) {
        firstColumn = 0;
    }
    if (endColumn > width_) {
        endColumn = width_;
    }
    if (firstColumn >= endColumn || height_ <= 0) {
        return;
    }
    MakeWritable();
    // Each pixel's new value depends on that pixel alone, so the columns are walked row by row:
    // the same result as column by column, without a cache miss for every pixel.
    std::uint8_t *bits = const_cast<std::uint8_t *>(bits_);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t *row = bits + y * bytesPerLine_;
        if (layout_ == Layout::Rgb888) {
            std::uint8_t *p = row + 3 * firstColumn;
            for (int x = firstColumn; x < endColumn; ++x, p += 3) {
                const std::uint8_t v = levels[p[0] + p[1] + p[2]];
                p[0] = v;
                p[1] = v;
                p[2] = v;
            }
        } else {
            auto *p = reinterpret_cast<std::uint32_t *>(row) + firstColumn;
            for (int x = firstColumn; x < endColumn; ++x, ++p) {
                const std::uint32_t rgb = *p;
                const std::uint32_t v =
                    levels[((rgb >> 16) & 0xFFu) + ((rgb >> 8) & 0xFFu) + (rgb & 0xFFu)];
                *p = 0xFF000000u | (v * 0x010101u);
            }
        }
    }
}
