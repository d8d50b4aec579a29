#include "engine/EvaluatePoint.h"

#include <cmath>

#include "engine/CutterOffset.h"
#include "engine/GcodeNumber.h"
#include "preview/ProjectPoint.h"

namespace {

struct DepthTable {
    float depth[256];
    DepthTable()
    {
        for (int red = 0; red < 256; ++red) {
            depth[red] = static_cast<float>(1.0 - red / 255.0);
        }
    }
};
const DepthTable kDepths;

} // namespace

float DepthOfColor(int color)
{
    return kDepths.depth[color & 0xFF];
}

int PixelIndex(float coordinate)
{
    // Anything that does not fit an int lies outside every picture.
    if (!(coordinate > -2147483648.0f && coordinate < 2147483648.0f)) {
        return -1;
    }
    return static_cast<int>(coordinate);
}

int SamplePicture(const PictureRaster &picture, float u, float v)
{
    const int x = PixelIndex(u);
    const int y = PixelIndex(v);
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height()) {
        return -1;
    }
    return picture.Pixel(x, y);
}

void EvaluatePoint(EngineState &s, const PictureRaster &picture, MillCanvas &canvas)
{
    // 1. Depth under the tool. Rows run downward: ToolY = 0 lies one row below the picture.
    const int w = picture.Width();
    const int h = picture.Height();
    const float px = static_cast<float>(w * (double(s.ToolX) / s.SizeX));
    const float py = static_cast<float>(h - h * (double(s.ToolY) / s.SizeY));
    s.DepthFraction = DepthOfColor(SamplePicture(picture, px, py));

    // 2. Footprint correction.
    if (s.OffsetMode == 1) {
        s.DepthFraction = EndMillOffset(s, picture);
    } else if (s.OffsetMode == 2) {
        s.DepthFraction = BallMillOffset(s, picture);
    }

    // 3. Where the point lands on the preview.
    ProjectPoint(s, canvas.Width(), canvas.Height());

    // 4. Texts. z is the exact product of two singles, never rounded to a single.
    const double z = -(double(s.DepthFraction) * double(s.CutDepth));
    // Each cached text is copied before the next lookup, which may reuse its slot.
    s.MoveText.assign("X").append(s.NumberTexts.Text(s.ToolX));
    s.MoveText.append(" Y").append(s.NumberTexts.Text(s.ToolY));
    const size_t xyLength = s.MoveText.size();
    s.MoveText.append(" Z");
    const size_t zStart = s.MoveText.size();
    s.MoveText.append(s.NumberTexts.Text(z));
    s.RapidText.assign("G00 ").append(s.MoveText, 0, xyLength);
    s.ZText.assign(s.MoveText, zStart);

    // 5. The first point of a sweep writes the approach and nothing else.
    if (s.FirstPoint == 1) {
        s.FirstPoint = 0;
        s.JustStarted = 1;
        s.PrevMoveText = s.MoveText;
        s.PrevScreenX = s.ScreenX;
        s.PrevScreenY = s.ScreenY;
        s.PrevZText = s.ZText;
        DrawStartMarker(s, canvas);
        AppendNumberedLine(s, "G00 Z 0.2");
        AppendNumberedLine(s, s.RapidText);
        s.LineBuffer.assign("G01 ").append(s.MoveText);
        AppendNumberedLine(s, s.LineBuffer);
    }

    // 6. A point is written where its depth text changes and near either end of its pass.
    const double d = double(s.CutterDiameter) / s.AlongDivisor;
    const bool written = (s.ZText != s.PrevZText || s.PassPos >= s.PassLength - d ||
                          s.PassPos < d) &&
                         s.JustStarted == 0;

    // 7. Writing: a run of unwritten points first gets its last point written.
    if (written) {
        s.PrevZText = "*";
        const std::string_view g = s.RepeatG01 == 1 ? "G01 " : "";
        if (s.PrevZRepeated == 1) {
            canvas.LineTo(CanvasPos(s.PrevScreenX), CanvasPos(s.PrevScreenY));
            canvas.LineTo(CanvasPos(s.ScreenX), CanvasPos(s.ScreenY));
            s.LineBuffer.assign(g).append(s.PrevMoveText);
            AppendNumberedLine(s, s.LineBuffer);
        }
        canvas.LineTo(CanvasPos(s.ScreenX), CanvasPos(s.ScreenY));
        s.LineBuffer.assign(g).append(s.MoveText);
        AppendNumberedLine(s, s.LineBuffer);
    }

    // 8. Bookkeeping.
    s.PrevZRepeated = s.ZText == s.PrevZText ? 1 : 0;
    s.JustStarted = 0;
    s.PrevScreenX = s.ScreenX;
    s.PrevScreenY = s.ScreenY;
    s.PrevMoveText = s.MoveText;
    s.PrevZText = s.ZText;
}
