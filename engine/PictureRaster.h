#pragma once
// The source picture as the engine reads it: one colour per column and row, row 0 at the top.

// A colour is red + 256 * green + 65536 * blue; a read outside the picture gives -1.
class PictureRaster {
public:
    virtual ~PictureRaster() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Colour at column x, row y; -1 when (x, y) lies outside the picture.
    virtual int Pixel(int x, int y) const = 0;
    // Names the picture as it is now: a picture replaced or edited since has another key.
    // 0 for a picture that does not tell.
    virtual long long Key() const { return 0; }
    // The colours at count positions (xs[i], ys[i]), into colors[i]: a picture whose single reads
    // are costly may read many at once. The cutter footprint reads 31 at a time.
    virtual void Pixels(const int *xs, const int *ys, int count, int *colors) const
    {
        for (int i = 0; i < count; ++i) {
            colors[i] = Pixel(xs[i], ys[i]);
        }
    }
};

// The picture before anything is loaded: 0 x 0, every read is outside.
class EmptyPicture : public PictureRaster {
public:
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    int Pixel(int, int) const override { return -1; }
};
