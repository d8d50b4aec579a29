/*
 * Builds a heightmap's size, depth and origin from the picture's texts, parsing each strictly as a
 * number and dividing the pixel counts by the cells per inch.
 */
#include "picture/HeightmapFrame.h"

#include <charconv>
#include <cmath>
#include <string>

#include "picture/Picture.h"

namespace {

// The number a text chunk holds, written with a full stop whatever the locale; none for any
// other text.
std::optional<double> NumberOf(const std::string &text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "12 in" fails at != end; it also
    // accepts "inf" and "nan", which isfinite refuses.
    if (text.empty() || error != std::errc() || at != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<HeightmapFrame> HeightmapFrameOf(const Picture &picture)
{
    if (picture.IsEmpty()) {
        return std::nullopt;
    }
    std::optional<double> cellsPerInch;
    std::optional<double> depth;
    HeightmapFrame frame;
    for (const auto &[key, value] : picture.Texts()) {
        const std::optional<double> number = NumberOf(value);
        // An unreadable CellsPerInch or Depth leaves its value empty, which refuses the frame
        // below; an unreadable origin is skipped and keeps its 0.
        if (key == "CellsPerInch") {
            cellsPerInch = number;
        } else if (key == "Depth") {
            depth = number;
        } else if (key == "OriginX" && number) {
            frame.originX = *number;
        } else if (key == "OriginY" && number) {
            frame.originY = *number;
        }
    }
    if (!cellsPerInch || !(*cellsPerInch > 0) || !depth || !(*depth > 0)) {
        return std::nullopt;
    }
    // 600 columns at 200 cells per inch give 3 inches.
    frame.sizeX = picture.Width() / *cellsPerInch;
    frame.sizeY = picture.Height() / *cellsPerInch;
    frame.depth = *depth;
    return frame;
}
