#pragma once
// Builds BMP files byte by byte for the loader tests, so every layout is known exactly.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BmpSpec {
    int width = 0;
    int height = 0; // negative: rows stored top-down
    int bitsPerPixel = 24;
    int compression = 0;                // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint32_t> masks;   // red, green, blue for bit fields
    std::vector<std::uint8_t> pixels;   // the pixel array exactly as stored
};

// The whole file: file header, 40-byte info header, masks, palette, pixel array.
inline std::string BmpBytes(const BmpSpec &spec)
{
    std::string out;
    const auto put16 = [&](std::uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const std::uint32_t extra = std::uint32_t(4 * (spec.masks.size() + spec.palette.size()));
    const std::uint32_t offset = 14 + 40 + extra;
    out += "BM";
    put32(offset + std::uint32_t(spec.pixels.size()));
    put32(0);
    put32(offset);
    put32(40);
    put32(std::uint32_t(spec.width));
    put32(std::uint32_t(spec.height));
    put16(1);
    put16(std::uint32_t(spec.bitsPerPixel));
    put32(std::uint32_t(spec.compression));
    put32(std::uint32_t(spec.pixels.size()));
    put32(2835);
    put32(2835);
    put32(std::uint32_t(spec.palette.size()));
    put32(0);
    for (std::uint32_t m : spec.masks) {
        put32(m);
    }
    for (std::uint32_t c : spec.palette) {
        put32(c); // blue, green, red, 0 in the file
    }
    out.append(reinterpret_cast<const char *>(spec.pixels.data()), spec.pixels.size());
    return out;
}

// Uncompressed rows for a picture: value(x, y) is a palette index for 1, 4 and 8 bits, a raw
// 16-bit word for 16 bits and 0x00RRGGBB for 24 and 32 bits. Rows are padded to 4 bytes and
// stored bottom-up unless topDown.
inline std::vector<std::uint8_t> BmpRows(int width, int height, int bitsPerPixel, bool topDown,
                                         const std::function<std::uint32_t(int, int)> &value)
{
    const int stride = ((width * bitsPerPixel + 31) / 32) * 4;
    std::vector<std::uint8_t> data(std::size_t(stride) * height, 0);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        std::uint8_t *p = data.data() + std::size_t(row) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bitsPerPixel) {
            case 1:
                p[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8));
                break;
            case 4:
                p[x / 2] |= std::uint8_t((v & 0xF) << (x % 2 == 0 ? 4 : 0));
                break;
            case 8:
                p[x] = std::uint8_t(v);
                break;
            case 16:
                p[2 * x] = std::uint8_t(v & 0xFF);
                p[2 * x + 1] = std::uint8_t(v >> 8);
                break;
            case 24:
                p[3 * x] = std::uint8_t(v & 0xFF);
                p[3 * x + 1] = std::uint8_t((v >> 8) & 0xFF);
                p[3 * x + 2] = std::uint8_t((v >> 16) & 0xFF);
                break;
            case 32:
                p[4 * x] = std::uint8_t(v & 0xFF);
                p[4 * x + 1] = std::uint8_t((v >> 8) & 0xFF);
                p[4 * x + 2] = std::uint8_t((v >> 16) & 0xFF);
                p[4 * x + 3] = 0;
                break;
            }
        }
    }
    return data;
}
