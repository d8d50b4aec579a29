/*
 * Computes a colour picture in memory, so a benchmark needs no image file. The constructor fills
 * every pixel once from formulas and a fixed-seed generator, so equal sizes give equal pictures;
 * Pixel and Pixels then only read that store.
 */
#pragma once
// A photo-like picture the benchmarks make themselves: soft gradients, round shapes, fine grain.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/PictureRaster.h"

class BenchPicture : public PictureRaster {
public:
    BenchPicture(int width = 2000, int height = 1500)
        : width_(width), height_(height), pixels_(size_t(width) * size_t(height))
    {
        uint32_t seed = 12345;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double fx = double(x) / width;
                const double fy = double(y) / height;
                double v = 128 + 60 * std::sin(fx * 7.0) * std::cos(fy * 5.0) + 40 * fx - 30 * fy;
                const double dx = fx - 0.4;
                const double dy = fy - 0.55;
                // Distances are fractions of each side, so the radius of 0.2 spans 400 columns but
                // 300 rows at 2000 x 1500.
                if (dx * dx + dy * dy < 0.04) {
                    v -= 70; // a dark disc, like a face in a portrait
                }
                seed = seed * 1664525u + 1013904223u;
                // The top three bits give 0 to 7, so the grain adds -4 to 3.
                v += int(seed >> 29) - 4; // grain of a few levels
                const int level = std::clamp(int(v), 0, 255);
                const int r = level;
                const int g = std::clamp(level + 10, 0, 255);
                const int b = std::clamp(level - 10, 0, 255);
                // Red is in the lowest byte: level 100 gives 100 + 256 * 110 + 65536 * 90 =
                // 5926500.
                pixels_[size_t(y) * size_t(width) + size_t(x)] = r + 256 * g + 65536 * b;
            }
        }
    }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int Pixel(int x, int y) const override
    {
        // -1 marks a point outside; no packed colour is negative.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return -1;
        }
        return pixels_[size_t(y) * size_t(width_) + size_t(x)];
    }
    void Pixels(const int *xs, const int *ys, int count, int *colors) const override
    {
        // Same bounds rule as Pixel, with one virtual call for the whole batch.
        for (int i = 0; i < count; ++i) {
            const int x = xs[i];
            const int y = ys[i];
            colors[i] = x < 0 || y < 0 || x >= width_ || y >= height_
                            ? -1
                            : pixels_[size_t(y) * size_t(width_) + size_t(x)];
        }
    }

private:
    int width_;
    int height_;
    std::vector<int> pixels_;
};
