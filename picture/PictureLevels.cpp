/*
 * Copies a picture into a flat array of 16-bit levels, row after row, along with the value its
 * scale ends at, so depth maps and ordinary pictures come out in one form.
 */
#include "picture/PictureLevels.h"

#include "picture/Picture.h"

DepthLevels DepthLevelsOf(const Picture &picture)
{
    DepthLevels levels;
    if (picture.IsEmpty()) {
        return levels;
    }
    levels.width = picture.Width();
    levels.height = picture.Height();
    levels.maxLevel = picture.IsDepthMap() ? kDepthMapWhite : 255;
    // The write pointer below advances once per pixel with no bound check, so this size must match
    // the two loops.
    levels.levels.resize(size_t(levels.width) * size_t(levels.height));
    uint16_t *out = levels.levels.data();
    for (int y = 0; y < levels.height; ++y) {
        for (int x = 0; x < levels.width; ++x) {
            *out++ = static_cast<uint16_t>(picture.IsDepthMap() ? picture.DepthLevel(x, y)
                                                                : picture.Pixel(x, y) & 0xFF);
        }
    }
    return levels;
}

DepthLevels DepthMapLevelsOf(const Picture &picture)
{
    return picture.IsDepthMap() ? DepthLevelsOf(picture) : DepthLevels();
}
