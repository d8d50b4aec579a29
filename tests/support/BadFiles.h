#pragma once
// Broken picture files and folders that refuse new files, for the bad-input tests.

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

inline std::string ImageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes.toStdString();
}

inline QImage SmallImage()
{
    QImage image(20, 12, QImage::Format_RGB32);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            image.setPixel(x, y, qRgb(12 * x, 20 * y, 100));
        }
    }
    return image;
}

// A BMP of 24-bit pixels whose headers claim width x height and hold no pixels.
inline std::string BmpHeaderClaiming(std::int32_t width, std::int32_t height)
{
    std::string bmp = ImageBytes(SmallImage(), "BMP").substr(0, 54);
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = char((width >> (8 * i)) & 0xFF);
        bmp[22 + i] = char((height >> (8 * i)) & 0xFF);
    }
    return bmp;
}

// A JPEG whose frame header claims width x height pixels.
inline std::string JpegClaiming(int width, int height)
{
    std::string jpeg = ImageBytes(SmallImage(), "JPG");
    const size_t sof = jpeg.find("\xFF\xC0", 0, 2);
    EXPECT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

// The PNG png with the size in its header changed to width x height (its checksum left wrong).
inline std::string PngClaiming(std::string png, std::uint32_t width, std::uint32_t height)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

// Every file in dir with its bytes (folders and special files by kind).
inline std::map<std::string, std::string> Contents(const std::filesystem::path &dir)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            files[name] = "(link)";
        } else if (entry.is_regular_file()) {
            files[name] = ReadFile(entry.path());
        } else {
            files[name] = entry.is_directory() ? "(folder)" : "(special)";
        }
    }
    return files;
}

// A folder in which even root cannot create a file, or an empty path when there is none.
inline std::filesystem::path ReadOnlyFolder(const std::filesystem::path &ownFolder)
{
    if (geteuid() != 0) {
        std::filesystem::create_directories(ownFolder);
        std::filesystem::permissions(ownFolder, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
        return ownFolder;
    }
    // Root writes through any permission bits; the kernel's sysfs refuses new files to root too.
    const std::filesystem::path sys = "/sys";
    const int fd = open((sys / "carvemark-probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        close(fd);
        unlink((sys / "carvemark-probe").c_str());
        return {};
    }
    return sys;
}
