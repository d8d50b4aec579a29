#pragma once
// The millcut picture: a 1600 x 1200 black-and-white bitmap the job draws its cut path on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MillCanvas.h"
#include "fileio/SaveResult.h"

// Pixels are kept packed, 1 bit each, as they are written to the bitmap file: rows top-down,
// 200 bytes per row, the leftmost pixel in the high bit, a 1 bit white and a 0 bit black.
//
// Lines are drawn with a round pen kPenWidth (3) pixels across, which covers the 3 x 3 pixels
// around a point: it is stamped at every point of the line from the pen position to the end
// point, both included, so a LineTo to the pen position itself leaves a dot. Colours are
// mapped to the nearer of black and white. Anything outside the bitmap is clipped, for any int
// coordinates.
class MillcutBitmap : public MillCanvas {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1200;
    static constexpr int kBytesPerLine = kWidth / 8;
    static constexpr int kPenWidth = 3;

    // All white, pen black, brush white, pen position (0, 0).
    MillcutBitmap();

    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }
    void SetPenColor(int color) override;
    void SetBrushColor(int color) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    // Fills the pixels whose centres lie inside the ellipse inscribed in the box from (x1, y1)
    // to (x2, y2); column x2 and row y2 lie outside the box and are not painted. The outline is
    // drawn inside the box with the pen: pixels not also inside the ellipse of the box shrunk by
    // kPenWidth on every side. The rest is filled with the brush.
    void Ellipse(int x1, int y1, int x2, int y2) override;

    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    // "Clear NC": brush colour white, every pixel white.
    void Clear();

    // kBlack or kWhite for a pixel inside the bitmap, -1 outside.
    int Pixel(int x, int y) const;
    // The packed pixel rows, kBytesPerLine bytes each, top row first.
    const std::uint8_t *Bits() const { return bits_.data(); }

private:
    void PaintRowSpan(long long y, long long x1, long long x2, bool white);
    void PaintColumnSpan(long long x, long long y1, long long y2, bool white);
    void DrawLine(long long x0, long long y0, long long x1, long long y1);
    void DrawInside(int x0, int y0, int x1, int y1);

    std::vector<std::uint8_t> bits_;
    bool penWhite_ = false;
    bool brushWhite_ = true;
    int penX_ = 0;
    int penY_ = 0;
    // Whether the pen's dot at (penX_, penY_) is on the bitmap as the last LineTo left it.
    bool penDotDrawn_ = false;
};

// The pixels that MoveTo(x0, y0) and LineTo(x1, y1) blacken on a white MillcutBitmap, found
// the slow way: each point of the line inside the bitmap is worked out on its own (point i has
// the minor offset (2 i b + a) div 2a, a half step rounding away from the start) and the pen's
// 3 x 3 square is stamped there. The rule of record that LineTo's faster drawing is held to.
// Returns kWidth * kHeight flags, rows top-down, true for black.
std::vector<bool> ReferenceLine(long long x0, long long y0, long long x1, long long y1);

// The bitmap file bytes: a Windows BMP of 1600 x 1200 at 1 bit per pixel, a two-entry colour
// table (0 black, 1 white), rows bottom-up; 62 header bytes, then 240000 bytes of rows.
std::string MillcutBmpBytes(const MillcutBitmap &bitmap);

// "Save Millcut Picture": writes MillcutBmpBytes to path, whatever its extension, through a
// temporary file renamed into place, so a failure leaves any older file as it was.
SaveResult SaveMillcutPicture(const MillcutBitmap &bitmap, const std::string &path);

// Where "Print Millcut Picture" puts the picture's top-left corner on a printable page of
// pageWidth x pageHeight printer pixels: centred, the halves rounded toward zero, so the
// picture is cut at the page edge when the page is smaller.
struct PrintPlacement {
    int x = 0;
    int y = 0;
    bool operator==(const PrintPlacement &) const = default;
};
PrintPlacement MillcutPrintPlacement(int pageWidth, int pageHeight,
                                     int pictureWidth = MillcutBitmap::kWidth,
                                     int pictureHeight = MillcutBitmap::kHeight);
