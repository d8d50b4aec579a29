#pragma once
// Fuzz input loaded as a picture file, as Load Picture loads it, and every pixel of what loaded
// read and edited.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char *what)
{
    std::fprintf(stderr, "picture fuzz: %s\n", what);
    std::abort();
}

// One file per process, in memory when the machine has /dev/shm.
inline const std::string &InputPath(const char *extension)
{
    static const std::string path = [extension] {
        const char *folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/carvemark-fuzz-" + std::to_string(getpid()) + extension;
    }();
    return path;
}

inline void LoadAsPictureFile(const std::uint8_t *data, std::size_t size, const char *extension)
{
    const std::string &path = InputPath(extension);
    static const bool cleanUp = [] {
        std::atexit([] {
            for (const char *ext : {".bmp", ".jpg", ".png"}) {
                unlink(InputPath(ext).c_str());
            }
        });
        return true;
    }();
    (void)cleanUp;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Fail("cannot write the input file");
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        Fail("cannot write the input file");
    }
    std::fclose(file);

    Picture picture;
    JpegBitmap jpegBitmap;
    bool pictureSet = false;
    try {
        LoadPictureFile(picture, jpegBitmap, path, [&] { pictureSet = true; });
    } catch (const PictureError &e) {
        // A refused file leaves the picture as it was: empty.
        if (!picture.IsEmpty() || std::string(e.what()).empty()) {
            Fail("a refused file changed the picture or gave no reason");
        }
        return;
    }
    const long long w = picture.Width();
    const long long h = picture.Height();
    if (w <= 0 || h <= 0 || w * h > kMaxPicturePixels) {
        Fail("a loaded picture is empty or larger than the limit");
    }
    if (w * h > (1 << 16)) {
        return; // valid but too big to read through here quickly
    }
    for (int y = -1; y <= h; ++y) {
        for (int x = -1; x <= w; ++x) {
            const int c = picture.Pixel(x, y);
            const bool inside = x >= 0 && y >= 0 && x < w && y < h;
            if (inside ? (c < 0 || c > 0xFFFFFF) : c != -1) {
                Fail("a pixel read gave an impossible colour");
            }
            // A depth map's level is its 8-bit gray at full precision; any other picture's is
            // 257 times its red.
            const int level = picture.DepthLevel(x, y);
            const bool levelRight =
                !inside ? level == -1
                : picture.IsDepthMap()
                    ? level >= 0 && level <= 65535 && c == ((level + 128) / 257) * 0x010101
                    : level == (c & 0xFF) * 257;
            if (!levelRight) {
                Fail("a pixel's level disagrees with its colour");
            }
        }
    }
    // Any layout the loader produced must take an edit.
    picture.RewriteColumns(0, static_cast<int>(w), LevelRuleOf(PictureEdit::Invert, 150));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int c = picture.Pixel(x, y);
            if (c < 0 || c != (c & 0xFF) * 0x010101) {
                Fail("an edited pixel is not gray");
            }
        }
    }
}

} // namespace fuzz
