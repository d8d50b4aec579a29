#pragma once
// PNG files made byte by byte, for the forms Qt does not write (gray with alpha, 16-bit gray with
// a transparent level, 1- to 4-bit gray, palettes with transparency).

#include <cstdint>
#include <string>

#include <QByteArray>

namespace png_bytes {

inline std::uint32_t Crc(const std::string &bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return c ^ 0xFFFFFFFFu;
}

inline std::string Be32(std::uint32_t v)
{
    return {char(v >> 24), char((v >> 16) & 0xFF), char((v >> 8) & 0xFF), char(v & 0xFF)};
}

} // namespace png_bytes

// One chunk: length, type, data and checksum.
inline std::string PngChunk(const std::string &type, const std::string &data)
{
    return png_bytes::Be32(std::uint32_t(data.size())) + type + data +
           png_bytes::Be32(png_bytes::Crc(type + data));
}

// A PNG of width x height, bitDepth bits per sample and colourType (0 gray, 2 colour, 3
// palette, 4 gray and alpha, 6 colour and alpha) whose rows are rows: each row's bytes as the
// file holds them, without the filter byte (filter 0 is put before each). extra: chunks between
// the header and the pixels (PLTE, tRNS, tEXt).
inline std::string PngFile(int width, int height, int bitDepth, int colourType,
                           const std::string &rows, const std::string &extra = {})
{
    const size_t rowBytes = rows.size() / size_t(height);
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        filtered += '\0';
        filtered += rows.substr(size_t(y) * rowBytes, rowBytes);
    }
    // qCompress gives the zlib stream after a 4-byte length of its own.
    const QByteArray z = qCompress(QByteArray(filtered.data(), qsizetype(filtered.size())));
    const std::string header = png_bytes::Be32(std::uint32_t(width)) +
                               png_bytes::Be32(std::uint32_t(height)) + char(bitDepth) +
                               char(colourType) + std::string(3, '\0');
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + extra +
           PngChunk("IDAT", std::string(z.constData() + 4, size_t(z.size() - 4))) +
           PngChunk("IEND", "");
}

// The two bytes of a 16-bit sample, most significant first.
inline std::string Sample16(int v)
{
    return {char((v >> 8) & 0xFF), char(v & 0xFF)};
}
