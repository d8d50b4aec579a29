#pragma once
// Small pictures and canvases for tests: a picture held in a vector, a canvas that records.

#include <functional>
#include <string>
#include <vector>

#include "engine/MillCanvas.h"
#include "engine/PictureRaster.h"

// A picture whose colours are given by a function of column and row.
class VectorPicture : public PictureRaster {
public:
    VectorPicture(int width, int height, const std::function<int(int, int)> &color)
        : width_(width), height_(height), pixels_(size_t(width) * size_t(height))
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels_[size_t(y) * size_t(width) + size_t(x)] = color(x, y);
            }
        }
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int Pixel(int x, int y) const override
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return -1;
        }
        return pixels_[size_t(y) * size_t(width_) + size_t(x)];
    }

private:
    int width_;
    int height_;
    std::vector<int> pixels_;
};

// A gray colour of level v.
inline int Gray(int v)
{
    return v * 0x010101;
}

// Records every call as a line of text, e.g. "LineTo 691 997".
class RecordingCanvas : public MillCanvas {
public:
    int Width() const override { return 1600; }
    int Height() const override { return 1200; }
    void SetPenColor(int c) override { calls.push_back("Pen " + std::to_string(c)); }
    void SetBrushColor(int c) override { calls.push_back("Brush " + std::to_string(c)); }
    void MoveTo(int x, int y) override { Record("MoveTo", {x, y}); }
    void LineTo(int x, int y) override { Record("LineTo", {x, y}); }
    void Ellipse(int x1, int y1, int x2, int y2) override { Record("Ellipse", {x1, y1, x2, y2}); }

    std::vector<std::string> calls;

private:
    void Record(const char *name, std::initializer_list<int> values)
    {
        std::string line = name;
        for (int v : values) {
            line += " " + std::to_string(v);
        }
        calls.push_back(line);
    }
};
