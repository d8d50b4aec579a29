#include "picture/Picture.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The 8-bit gray a depth map's level shows as: level / 257, rounded to nearest.
inline int GrayOfLevel(int level)
{
    return (level + 128) / 257;
}

inline int LevelOf(const LevelRule &rule, int gray)
{
    if (gray > rule.above) {
        return 255;
    }
    if (gray < rule.below) {
        return 0;
    }
    return (gray ^ rule.flip) & 0xFF;
}

// Rewrites count 32-bit pixels from p on by rule.
void RewriteRgb32(std::uint32_t *p, int count, const LevelRule &rule)
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time. The gray (sum / 3) is exact as the high half of sum * 0xAAAB,
    // shifted once more, for every sum up to 765.
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i third = _mm_set1_epi32(0xAAAB);
    const __m128i above = _mm_set1_epi32(rule.above);
    const __m128i below = _mm_set1_epi32(rule.below);
    const __m128i flip = _mm_set1_epi32(rule.flip);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(q, 16), byte),
                                                        _mm_and_si128(_mm_srli_epi32(q, 8), byte)),
                                          _mm_and_si128(q, byte));
        const __m128i gray = _mm_srli_epi32(_mm_mulhi_epu16(sum, third), 1);
        __m128i v = _mm_xor_si128(gray, flip);
        v = _mm_andnot_si128(_mm_cmplt_epi32(gray, below), v);
        v = _mm_and_si128(_mm_or_si128(v, _mm_cmpgt_epi32(gray, above)), byte);
        v = _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)), _mm_slli_epi32(v, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + i), _mm_or_si128(v, opaque));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t rgb = p[i];
        const int gray = int(((rgb >> 16) & 0xFFu) + ((rgb >> 8) & 0xFFu) + (rgb & 0xFFu)) / 3;
        p[i] = 0xFF000000u | (std::uint32_t(LevelOf(rule, gray)) * 0x010101u);
    }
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
    case Layout::Gray8:
        return row[x] * 0x010101;
    case Layout::Gray16: {
        std::uint16_t level;
        std::memcpy(&level, row + 2 * x, 2);
        return GrayOfLevel(level) * 0x010101;
    }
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

int Picture::DepthLevel(int x, int y) const
{
    if (layout_ == Layout::Gray16) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return -1;
        }
        std::uint16_t level;
        std::memcpy(&level, bits_ + y * bytesPerLine_ + 2 * x, 2);
        return level;
    }
    const int color = Pixel(x, y);
    return color < 0 ? -1 : (color & 0xFF) * 257;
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
    case QImage::Format_Grayscale8:
        layout_ = Layout::Gray8;
        break;
    case QImage::Format_Grayscale16:
        layout_ = Layout::Gray16;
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
    // first pixel is written, so every gray an edit writes is kept exactly as computed. A depth
    // map becomes the 8-bit picture it shows: Qt turns each level v into v / 257 rounded.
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

void Picture::RewriteColumns(int firstColumn, int endColumn, const LevelRule &rule)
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
    // the same result as column by column, without a cache miss for every pixel. Each row's
    // stretch lies in another memory page, so the stretches a few rows below are fetched ahead.
    constexpr int kAhead = 8;
    const int bytesPerPixel = layout_ == Layout::Rgb888 ? 3 : 4;
    const qsizetype stretchStart = qsizetype(firstColumn) * bytesPerPixel;
    const qsizetype stretchBytes = qsizetype(endColumn - firstColumn) * bytesPerPixel;
    std::array<std::uint8_t, 766> levels{}; // by red + green + blue, for 24-bit pixels
    if (layout_ == Layout::Rgb888) {
        for (int sum = 0; sum < int(levels.size()); ++sum) {
            levels[sum] = static_cast<std::uint8_t>(LevelOf(rule, sum / 3));
        }
    }
    std::uint8_t *bits = const_cast<std::uint8_t *>(bits_);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t *row = bits + y * bytesPerLine_;
        if (y + kAhead < height_) {
            const std::uint8_t *ahead = row + kAhead * bytesPerLine_ + stretchStart;
            for (qsizetype at = 0; at < stretchBytes; at += 64) {
                __builtin_prefetch(ahead + at, 1);
            }
        }
        if (layout_ == Layout::Rgb888) {
            std::uint8_t *p = row + stretchStart;
            for (int x = firstColumn; x < endColumn; ++x, p += 3) {
                const std::uint8_t v = levels[p[0] + p[1] + p[2]];
                p[0] = v;
                p[1] = v;
                p[2] = v;
            }
        } else {
            RewriteRgb32(reinterpret_cast<std::uint32_t *>(row + stretchStart),
                         endColumn - firstColumn, rule);
        }
    }
}

void Picture::Pixels(const int *xs, const int *ys, int count, int *colors) const
{
    for (int i = 0; i < count; ++i) {
        colors[i] = Picture::Pixel(xs[i], ys[i]);
    }
}
