#pragma once
// The surface the engine draws the millcut preview on: pen, brush and three drawing calls.

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

// Coordinates are canvas pixels, (0, 0) top left; anything outside the canvas is clipped,
// whatever the size of the coordinates (they may lie far outside, even near the int limits).
class MillCanvas {
public:
    virtual ~MillCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetPenColor(int color) = 0;
    virtual void SetBrushColor(int color) = 0;
    // Sets the pen position.
    virtual void MoveTo(int x, int y) = 0;
    // Draws from the pen position to (x, y) with the pen and leaves the pen there.
    virtual void LineTo(int x, int y) = 0;
    // The ellipse inscribed in the box, outlined with the pen and filled with the brush;
    // the pen position is left alone.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
};

// A canvas of the preview's size that draws nothing (for jobs without a preview).
class NullCanvas : public MillCanvas {
public:
    NullCanvas(int width = 1600, int height = 1200) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColor(int) override {}
    void SetBrushColor(int) override {}
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Ellipse(int, int, int, int) override {}

private:
    int width_;
    int height_;
};
