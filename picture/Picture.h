#pragma once
// The source picture: the raster the engine reads and the edits rewrite, kept in the file's format.

#include "engine/PictureRaster.h"

#include <array>
#include <cstdint>

#include <QImage>

// How an edit turns a pixel's gray g (0..255) into its new level: 255 if g > above, otherwise
// 0 if g < below, otherwise g XOR flip (flip 0 keeps g, 255 inverts it).
struct LevelRule {
    int above = 255;
    int below = 0;
    int flip = 0;
};

// The largest level of a depth map's pixel: white, the top of the block.
constexpr int kDepthMapWhite = 65535;

// Empty (0 x 0) until the first load. Reads are cheap for every layout the loaders produce
// (32-bit, 24-bit, 8-bit palette, 8-bit gray, 1-bit); the picture keeps the layout it was given
// until an edit or a written pixel needs one that holds every colour.
//
// A depth map (a 16-bit grayscale image) keeps its 65,536 levels for those who read them at full
// precision (DepthLevel); the engine, the edits and the display see it as 8-bit gray, each
// level v shown as v / 257 rounded, and the first written pixel turns it into that 8-bit picture.
class Picture : public PictureRaster {
public:
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Colour at column x, row y as red + 256 * green + 65536 * blue; -1 outside the picture.
    int Pixel(int x, int y) const override;
    // Many colours at once, as the cutter footprint reads them, without a call per colour.
    void Pixels(const int *xs, const int *ys, int count, int *colors) const override;
    // The image's cache key, which every load and edit changes.
    long long Key() const override { return image_.cacheKey(); }

    // True before the first load (width and height 0).
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    // True while the picture is a depth map of 16-bit levels.
    bool IsDepthMap() const { return layout_ == Layout::Gray16; }
    // The level of the pixel at column x, row y on the scale of 0 (black, full depth) to
    // kDepthMapWhite (white): a depth map's own level, 257 * red for any other picture, -1
    // outside the picture. Its depth fraction is 1 - level / kDepthMapWhite.
    int DepthLevel(int x, int y) const;
    // The picture as an image (null while empty), for showing and saving; a depth map's image
    // is 16-bit grayscale.
    const QImage &Image() const { return image_; }
    // Replaces the whole picture; a null image empties it. Shares the pixels until the first write.
    void SetImage(const QImage &image);
    // Writes colour (red + 256 * green + 65536 * blue) at (x, y); a write outside is ignored.
    void SetPixel(int x, int y, int color);
    // Sets every pixel of columns [firstColumn, endColumn) of every row to the gray (red = green
    // = blue) that rule gives for its gray (red + green + blue) / 3; columns outside are skipped.
    void RewriteColumns(int firstColumn, int endColumn, const LevelRule &rule);

private:
    enum class Layout { Empty, Rgb32, Rgb888, Indexed8, Gray8, Gray16, Mono, MonoLsb, Other };
    void Describe();
    void MakeWritable();

    QImage image_;
    Layout layout_ = Layout::Empty;
    int width_ = 0;
    int height_ = 0;
    const std::uint8_t *bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    std::array<int, 256> palette_{};
};
