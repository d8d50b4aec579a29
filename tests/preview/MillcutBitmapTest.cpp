/*
 * Checks the black and white millcut bitmap pixel by pixel: lines with their 3 x 3 pen, ellipses
 * with outline and brush, colours, clearing and clipping. Small shapes are compared with text
 * pictures made by Region, large ones with a count of black pixels or a formula, and many lines
 * with a slow drawing of the same line. A bitmap carries its pen position, pen colour and brush
 * colour from call to call, so the order of calls within a test matters. Coordinates go out to the
 * limits of int, where differences no longer fit in an int.
 */
#include "preview/MillcutBitmap.h"

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int W = MillcutBitmap::kWidth;
constexpr int H = MillcutBitmap::kHeight;

// Rows y0..y1 of columns x0..x1, '#' black and '.' white, one text line per row.
std::string Region(const MillcutBitmap &bitmap, int x0, int y0, int x1, int y1)
{
    std::string out;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            out += bitmap.Pixel(x, y) == kBlack ? '#' : '.';
        out += '\n';
    }
    return out;
}

// Counts over the whole bitmap, so a stray pixel far away from the shape is noticed too.
int CountBlack(const MillcutBitmap &bitmap)
{
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            n += bitmap.Pixel(x, y) == kBlack;
    return n;
}

} // namespace

TEST(MillcutBitmap, StartsWhiteWithThePenAtTheOrigin)
{
    MillcutBitmap bitmap;
    EXPECT_EQ(bitmap.Width(), 1600);
    EXPECT_EQ(bitmap.Height(), 1200);
    EXPECT_EQ(CountBlack(bitmap), 0);
    // One step outside, to the left and below the last row, reads -1 and not a colour.
    EXPECT_EQ(bitmap.Pixel(-1, 0), -1);
    EXPECT_EQ(bitmap.Pixel(0, 1200), -1);
    EXPECT_EQ(bitmap.PenX(), 0);
    EXPECT_EQ(bitmap.PenY(), 0);
}

// Each point of a line paints the 3 x 3 block around it. The horizontal case has points at x = 10
// to 14 and therefore blackens columns 9 to 15, seven wide.
TEST(MillcutBitmap, DrawsLinesThreePixelsWideWithBothEnds)
{
    const struct {
        const char *title;
        int x0, y0, x1, y1;
        const char *region; // columns 8..16, rows 8..14
    } cases[] = {
        {"dot: a LineTo to the pen position", 12, 11, 12, 11,
         ".........\n"
         ".........\n"
         "...###...\n"
         "...###...\n"
         "...###...\n"
         ".........\n"
         ".........\n"},
        {"horizontal", 10, 10, 14, 10,
         ".........\n"
         ".#######.\n"
         ".#######.\n"
         ".#######.\n"
         ".........\n"
         ".........\n"
         ".........\n"},
        {"vertical, drawn upward", 12, 13, 12, 10,
         ".........\n"
         "...###...\n"
         "...###...\n"
         "...###...\n"
         "...###...\n"
         "...###...\n"
         "...###...\n"},
        // Points (10,10) (11,11) (12,11) (13,12) (14,12): a half step rounds away from the start.
        {"shallow", 10, 10, 14, 12,
         ".........\n"
         ".###.....\n"
         ".#####...\n"
         ".#######.\n"
         "..######.\n"
         "....####.\n"
         ".........\n"},
        // Points (10,10) (11,11) (11,12) (12,13).
        {"steep", 10, 10, 12, 13,
         ".........\n"
         ".###.....\n"
         ".####....\n"
         ".####....\n"
         "..####...\n"
         "..####...\n"
         "...###...\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        MillcutBitmap bitmap;
        bitmap.MoveTo(c.x0, c.y0);
        bitmap.LineTo(c.x1, c.y1);
        EXPECT_EQ(Region(bitmap, 8, 8, 16, 14), c.region);
        // The pen is left on the end point, from where a further LineTo would go on.
        EXPECT_EQ(bitmap.PenX(), c.x1);
        EXPECT_EQ(bitmap.PenY(), c.y1);
    }
}

TEST(MillcutBitmap, LinesMatchTheSlowDrawingAnywhereInTheIntRange)
{
    const struct {
        const char *title;
        // Both coordinates are drawn from the same range. With 1 to 1198 the 3 x 3 pen stays
        // within rows 0 to 1199. The type is wider than int so that the distribution can span all
        // of int.
        long long startLow, startHigh, endLow, endHigh;
    } ranges[] = {
        {"inside, pen and all", 1, 1198, 1, 1198},
        {"short, inside and across the edges", -3, 12, -3, 12},
        {"inside and across the edges", -40, 1640, -40, 1640},
        {"within a few thousand pixels", -5000, 6000, -5000, 6000},
        {"from inside to anywhere", 0, 1199, INT_MIN, INT_MAX},
        {"anywhere", INT_MIN, INT_MAX, INT_MIN, INT_MAX},
    };
    // A fixed seed repeats the same lines on every run with the same standard library, and the
    // trace names the end points of a failing one.
    std::mt19937_64 random(20240611);
    for (const auto &range : ranges) {
        std::uniform_int_distribution<long long> start(range.startLow, range.startHigh);
        std::uniform_int_distribution<long long> end(range.endLow, range.endHigh);
        for (int n = 0; n < 30; ++n) {
            const int x0 = int(start(random)), y0 = int(start(random));
            const int x1 = int(end(random)), y1 = int(end(random));
            SCOPED_TRACE(std::string(range.title) + ": (" + std::to_string(x0) + ", " +
                         std::to_string(y0) + ") to (" + std::to_string(x1) + ", " +
                         std::to_string(y1) + ")");
            MillcutBitmap bitmap;
            bitmap.MoveTo(x0, y0);
            bitmap.LineTo(x1, y1);
            const std::vector<bool> expected = ReferenceLine(x0, y0, x1, y1);
            // Mismatches are summed and asserted once per line, which avoids a message for each of
            // up to 1.92 million pixels.
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    wrong += (bitmap.Pixel(x, y) == kBlack) != expected[size_t(y) * W + x];
            ASSERT_EQ(wrong, 0);
        }
    }
}

// From -2100000000 to 2100000000 is a distance of 4200000000, about twice INT_MAX, so the steps of
// such a line cannot be computed in int. Clipping also must not move it: the visible part has to
// keep the slope and rounding of the full line.
TEST(MillcutBitmap, ClipsLinesFromTheIntLimits)
{
    // Through the bitmap from far outside: y = x / 3, halves rounded up.
    MillcutBitmap third;
    third.MoveTo(-2100000000, -700000000);
    third.LineTo(2100000000, 700000000);
    // Starts at -1 and ends at W, since points one column outside still reach in with their pen.
    for (int x = -1; x <= W; ++x) {
        const int y = (2 * x + 3) / 6;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (third.Pixel(x + dx, y + dy) != -1) {
                    ASSERT_EQ(third.Pixel(x + dx, y + dy), kBlack) << x;
                }
            }
        }
    }
    // The line is at y = 3 for x = 10 and at y = 533 for x = 1599, so its pen covers rows 2 to 4
    // and 532 to 534 there. These two pixels lie just off it.
    EXPECT_EQ(third.Pixel(10, 0), kWhite);
    EXPECT_EQ(third.Pixel(1599, 535), kWhite);

    const struct {
        const char *title;
        int x0, y0, x1, y1;
        // Only the visible part of the pen counts. A vertical line in column 0 covers columns -1
        // to 1, so two remain. From (-2, 0) to (0, -2) the middle point (-1, -1) reaches pixel (0,
        // 0) alone; one step further out, nothing is reached.
        int black; // pixels painted
    } cases[] = {
        {"across the whole width", INT_MIN, 600, INT_MAX, 600, 3 * W},
        {"down the whole height", 0, INT_MAX, 0, INT_MIN, 2 * H},
        {"far above", INT_MIN, INT_MIN, INT_MAX, INT_MIN + 5, 0},
        {"far to the right, steep", INT_MAX, INT_MIN, INT_MAX - 7, INT_MAX, 0},
        {"passing just outside the corner", -3, 0, 0, -3, 0},
        {"touching the corner with its pen", -2, 0, 0, -2, 1},
        {"a dot outside", -2, -2, -2, -2, 0},
        {"a dot whose pen reaches in", -1, -1, -1, -1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        MillcutBitmap bitmap;
        bitmap.MoveTo(c.x0, c.y0);
        bitmap.LineTo(c.x1, c.y1);
        EXPECT_EQ(CountBlack(bitmap), c.black);
    }

    // The diagonal of the int range: points (t, t), each with its 3 x 3 pen.
    MillcutBitmap diagonal;
    diagonal.MoveTo(INT_MIN, INT_MIN);
    diagonal.LineTo(INT_MAX, INT_MAX);
    // The corner of the pen at (t + 1, t - 1) is the farthest from the diagonal, hence a band
    // where x and y differ by at most 2.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(diagonal.Pixel(x, y), std::abs(x - y) <= 2 ? kBlack : kWhite)
                << x << "," << y;
}

TEST(MillcutBitmap, EllipseFillsItsBoxWithoutTheRightColumnAndBottomRow)
{
    // The box from 100 to 108 paints pixels 100 to 107. The margin of one pixel around the ring
    // shows that nothing spills over, and the four white pixels in the middle are the inside.
    const char *ring = // columns 99..108, rows 99..108
        "..........\n"
        "...####...\n"
        "..######..\n"
        ".########.\n"
        ".###..###.\n"
        ".###..###.\n"
        ".########.\n"
        "..######..\n"
        "...####...\n"
        "..........\n";
    const struct {
        const char *title;
        int x1, y1, x2, y2;
    } boxes[] = {
        {"box as given", 100, 100, 108, 108},
        {"corners swapped", 108, 108, 100, 100},
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.title);
        MillcutBitmap bitmap;
        bitmap.MoveTo(5, 6);
        bitmap.Ellipse(b.x1, b.y1, b.x2, b.y2);
        EXPECT_EQ(Region(bitmap, 99, 99, 108, 108), ring);
        EXPECT_EQ(CountBlack(bitmap), 48);
        // Ellipse leaves the pen where MoveTo put it.
        EXPECT_EQ(bitmap.PenX(), 5);
        EXPECT_EQ(bitmap.PenY(), 6);
    }

    // The start marker's circle, 32 across: the brush paints its inside.
    MillcutBitmap marker;
    marker.SetBrushColor(kBlack);
    marker.Ellipse(675, 1078, 707, 1110);
    for (int y = 1070; y < 1120; ++y)
        for (int x = 665; x < 720; ++x) {
            // A pixel belongs to the disc when its centre is within 16 of (691, 1094). Pixel (675,
            // 1094) has 15.5 and 0.5, or 240.5 against 256, and is black; column 674 has 16.5 and
            // stays white.
            const double dx = x + 0.5 - 691, dy = y + 0.5 - 1094;
            ASSERT_EQ(marker.Pixel(x, y), dx * dx + dy * dy <= 256 ? kBlack : kWhite)
                << x << "," << y;
        }

    MillcutBitmap flat;
    // A box with no width or no height paints nothing, not even an outline.
    flat.Ellipse(100, 100, 100, 140);
    flat.Ellipse(100, 100, 140, 100);
    EXPECT_EQ(CountBlack(flat), 0);
}

TEST(MillcutBitmap, EllipseOutlineIsThreePixelsInsideTheBox)
{
    MillcutBitmap bitmap;
    bitmap.SetBrushColor(kBlack);
    // A black disc lies behind the second ellipse, so white painted outside its box would show.
    bitmap.Ellipse(190, 190, 242, 242);
    bitmap.SetBrushColor(kWhite);
    bitmap.Ellipse(200, 200, 232, 232);
    // Two rows through the middle. Column 199 is the disc behind, 200 to 202 the outline, 203 to
    // 228 the 26 white pixels of the inside, 229 to 231 the outline and 232 the disc again.
    EXPECT_EQ(Region(bitmap, 199, 215, 232, 216),
              "####" + std::string(26, '.') + "####\n" + "####" + std::string(26, '.') + "####\n");
}

// Adding the three channels and splitting at 382.5, halfway to white, gives this table: 381 and
// 255 become black, 384 and 510 become white.
TEST(MillcutBitmap, ColoursBecomeTheNearerOfBlackAndWhite)
{
    const struct {
        int color;
        int drawn;
    } cases[] = {
        {kBlack, kBlack},   {kWhite, kWhite},   {0x7F7F7F, kBlack},
        {0x808080, kWhite}, {0x0000FF, kBlack}, {0x00FFFF, kWhite},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color);
        MillcutBitmap bitmap;
        // The dot is drawn on black, where a white one can be seen.
        bitmap.SetBrushColor(kBlack);
        bitmap.Ellipse(0, 0, 40, 40);
        bitmap.SetPenColor(c.color);
        bitmap.MoveTo(20, 20);
        bitmap.LineTo(20, 20);
        EXPECT_EQ(bitmap.Pixel(20, 20), c.drawn);
        // The dot covers columns 19 to 21 only, so the black behind it is untouched here.
        EXPECT_EQ(bitmap.Pixel(23, 20), kBlack);
    }
}

TEST(MillcutBitmap, ClearWhitensEverythingAndTheBrush)
{
    MillcutBitmap bitmap;
    bitmap.SetBrushColor(kBlack);
    // The box reaches so far past the bitmap that even the corners lie inside the ellipse, and the
    // brush blackens every pixel.
    bitmap.Ellipse(-2000, -2000, 3600, 3200);
    bitmap.MoveTo(3, 4);
    bitmap.LineTo(1500, 1100);
    ASSERT_EQ(CountBlack(bitmap), W * H);

    bitmap.Clear();
    EXPECT_EQ(CountBlack(bitmap), 0);
    // Clear does not send the pen back to the origin.
    EXPECT_EQ(bitmap.PenX(), 1500);
    EXPECT_EQ(bitmap.PenY(), 1100);
    // The brush is white again: an ellipse now shows only its outline.
    bitmap.Ellipse(100, 100, 108, 108);
    // The same 48 pixels as the ring above. A brush still black would fill the four in the middle
    // and give 52.
    EXPECT_EQ(CountBlack(bitmap), 48);
}

TEST(MillcutBitmap, HugeEllipsesAreClippedRowByRow)
{
    MillcutBitmap inside;
    inside.SetBrushColor(kBlack);
    // The width of this box does not fit in an int, so neither may the radii be computed in one.
    inside.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(CountBlack(inside), W * H);

    // The left edge of a circle two billion pixels across runs down column 800.
    MillcutBitmap edge;
    // The circle has a radius of 1000000000 and its centre in row 0. By row 1199 its edge has
    // moved by about 1199 * 1199 / 2000000000, less than a thousandth of a pixel, so the outline
    // stays in columns 800 to 802.
    edge.Ellipse(800, -1000000000, 2000000800, 1000000000);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(edge.Pixel(x, y), x >= 800 && x <= 802 ? kBlack : kWhite) << x << "," << y;

    MillcutBitmap away;
    // One box ends left of the bitmap and the other begins far to its right, so no row has
    // anything to paint.
    away.Ellipse(INT_MIN, INT_MIN, -2, INT_MAX);
    away.Ellipse(INT_MAX - 10, 0, INT_MAX, 10);
    EXPECT_EQ(CountBlack(away), 0);
}

// Drawing the same dot twice changes nothing, but whatever LineTo may remember about the dot under
// its pen must not outlast an ellipse painted over it, a new pen colour or a Clear. Each of the
// three is followed by a LineTo to the same place, which has to paint.
TEST(MillcutBitmap, ALineToThePenPositionRedrawsItsDotOnlyWhenNeeded)
{
    MillcutBitmap bitmap;
    bitmap.MoveTo(50, 50);
    bitmap.LineTo(50, 50);
    ASSERT_EQ(bitmap.Pixel(50, 50), kBlack);
    // The ellipse's white inside covers the dot; drawing it again brings it back.
    bitmap.Ellipse(30, 30, 71, 71);
    ASSERT_EQ(bitmap.Pixel(50, 50), kWhite);
    bitmap.LineTo(50, 50);
    EXPECT_EQ(Region(bitmap, 48, 48, 52, 52), ".....\n.###.\n.###.\n.###.\n.....\n");
    // So does a new pen colour.
    bitmap.SetPenColor(kWhite);
    bitmap.LineTo(50, 50);
    EXPECT_EQ(bitmap.Pixel(50, 50), kWhite);
    bitmap.SetPenColor(kBlack);
    bitmap.LineTo(50, 50);
    bitmap.Clear();
    // No MoveTo is needed after Clear, as the pen is still at (50, 50).
    bitmap.LineTo(50, 50);
    EXPECT_EQ(bitmap.Pixel(50, 50), kBlack);
}

TEST(MillcutBitmap, ShortLinesInEveryDirectionMatchTheSlowDrawing)
{
    // Point i of a line sits at minor offset (2 i b + a) div 2a along the major axis.
    auto points = [](int x0, int y0, int x1, int y1) {
        std::vector<std::pair<int, int>> out;
        // The axis with the longer distance is the major one, with x winning a tie. Lengths are
        // taken without sign and the direction is put back through sx and sy, so mirrored lines
        // round alike.
        const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
        const int a = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const int b = std::min(std::abs(x1 - x0), std::abs(y1 - y0));
        const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
        for (int i = 0; i <= a; ++i) {
            // From (10, 10) to (14, 12), a = 4 and b = 2 give offsets 0, 1, 1, 2, 2: at i = 1 the
            // exact half becomes (4 + 4) / 8 = 1. A line of no length has a = 0; the test avoids
            // the division and leaves a single dot.
            const int off = a == 0 ? 0 : (2 * i * b + a) / (2 * a);
            out.emplace_back(xMajor ? x0 + sx * i : x0 + sx * off,
                             xMajor ? y0 + sy * off : y0 + sy * i);
        }
        return out;
    };
    // Corners, edges and open ground. Steps of up to 10 from these points take many lines over the
    // border.
    const struct {
        int x, y;
    } starts[] = {{1, 1}, {1598, 1198}, {803, 601}, {10, 1190}, {1, 600}, {800, 1}};
    for (const auto &start : starts) {
        for (int dx = -10; dx <= 10; ++dx) {
            for (int dy = -10; dy <= 10; ++dy) {
                SCOPED_TRACE(std::to_string(start.x) + "," + std::to_string(start.y) + " by " +
                             std::to_string(dx) + "," + std::to_string(dy));
                MillcutBitmap bitmap;
                bitmap.MoveTo(start.x, start.y);
                bitmap.LineTo(start.x + dx, start.y + dy);
                const auto line = points(start.x, start.y, start.x + dx, start.y + dy);
                int wrong = 0;
                // A line reaches 10 pixels from its start and its pen one more, so a window of 12
                // also checks a ring that must stay white.
                for (int y = start.y - 12; y <= start.y + 12; ++y) {
                    for (int x = start.x - 12; x <= start.x + 12; ++x) {
                        if (bitmap.Pixel(x, y) == -1)
                            continue;
                        bool covered = false;
                        // A pixel is black exactly when some point of the line is at most one away
                        // in both x and y, which is the 3 x 3 pen seen from the pixel.
                        for (const auto &[px, py] : line)
                            covered = covered || (std::abs(px - x) <= 1 && std::abs(py - y) <= 1);
                        wrong += covered != (bitmap.Pixel(x, y) == kBlack);
                    }
                }
                ASSERT_EQ(wrong, 0);
            }
        }
    }
}
