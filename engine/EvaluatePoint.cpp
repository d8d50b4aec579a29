#include "engine/EvaluatePoint.h"

#include <cmath>

#include "engine/PixelMapping.h"

void EvaluatePoint(EngineState &s, PointWorkspace &workspace, const PictureRaster &picture,
                   MillCanvas &canvas)
{
    // 1. Depth under the tool.
    s.DepthFraction = DepthUnderTool(picture, s.ToolX, s.ToolY, s.SizeX, s.SizeY);

    // 2. Footprint correction.
    if (s.OffsetMode == 1) {
        s.DepthFraction = EndMillOffset(s, workspace.footprint, picture);
    } else if (s.OffsetMode == 2) {
        s.DepthFraction = BallMillOffset(s, workspace.footprint, picture);
    }

    // 3. Where the point lands on the preview.
    const ScreenPoint screen =
        ProjectPoint({s.ToolX, s.ToolY, s.SizeX, s.SizeY, s.DepthFraction, s.CutDepth},
                     workspace.tilts.For(s.TiltDegrees), canvas.Width(), canvas.Height());
    s.ScreenX = screen.x;
    s.ScreenY = screen.y;
    s.ScreenZ = screen.z;
    s.FlatScreenY = screen.flatY;

    // 4. Texts. z is the exact product of two singles, never rounded to a single. The three
    // numbers are put together in one buffer; each cached text is copied before the next
    // lookup, which may reuse its slot.
    const double z = -(double(s.DepthFraction) * double(s.CutDepth));
    char text[3 * kGcodeNumberMax + 8];
    char *end = text;
    auto put = [&end](std::string_view part) { end = std::copy(part.begin(), part.end(), end); };
    put("X");
    put(workspace.numberTexts.Text(s.ToolX));
    put(" Y");
    put(workspace.numberTexts.Text(s.ToolY));
    const std::string_view xy(text, size_t(end - text));
    put(" Z");
    const char *zStart = end;
    put(workspace.numberTexts.Text(z));
    s.MoveText.assign(text, end);
    s.ZText.assign(zStart, size_t(end - zStart));

    // 5. The first point of a sweep writes the approach and nothing else. (The rapid-move text
    // is read only here, so it is built only here.)
    if (s.FirstPoint == 1) {
        s.RapidText.assign("G00 ").append(xy);
        s.FirstPoint = 0;
        s.JustStarted = 1;
        s.PrevMoveText = s.MoveText;
        s.PrevScreenX = s.ScreenX;
        s.PrevScreenY = s.ScreenY;
        s.PrevZText = s.ZText;
        DrawStartMarker(screen, canvas);
        AppendNumberedLine(s, "G00 Z 0.2");
        AppendNumberedLine(s, s.RapidText);
        AppendNumberedLine(s, "G01 ", s.MoveText);
    }

    // 6. A point is written where its depth text changes and near either end of its pass.
    const double d = double(s.CutterDiameter) / s.AlongDivisor;
    const bool written =
        (s.ZText != s.PrevZText || s.PassPos >= s.PassLength - d || s.PassPos < d) &&
        s.JustStarted == 0;

    // 7. Writing: a run of unwritten points first gets its last point written.
    if (written) {
        s.PrevZText.assign(1, '*');
        const std::string_view g = s.RepeatG01 == 1 ? "G01 " : "";
        if (s.PrevZRepeated == 1) {
            canvas.LineTo(CanvasPos(s.PrevScreenX), CanvasPos(s.PrevScreenY));
            canvas.LineTo(CanvasPos(s.ScreenX), CanvasPos(s.ScreenY));
            AppendNumberedLine(s, g, s.PrevMoveText);
        }
        canvas.LineTo(CanvasPos(s.ScreenX), CanvasPos(s.ScreenY));
        AppendNumberedLine(s, g, s.MoveText);
    }

    // 8. Bookkeeping.
    s.PrevZRepeated = s.ZText == s.PrevZText ? 1 : 0;
    s.JustStarted = 0;
    s.PrevScreenX = s.ScreenX;
    s.PrevScreenY = s.ScreenY;
    s.PrevMoveText = s.MoveText;
    s.PrevZText = s.ZText;
}
