/*
 * Checks the five picture edits at two levels: the arithmetic that turns one colour into a gray
 * level, and the full pass that rewrites a picture column by column. Colours here are ints with
 * red in the low byte, green in the middle and blue on top, the reverse of QRgb. A pass talks to
 * its surroundings through an EditHost, which supplies the threshold, takes progress texts and
 * gets a chance to run events between columns. RecordingHost scripts those chances, so a test can
 * move the threshold, swap the picture, start another edit or stop while the pass is under way.
 * The last tests cover the small swatch that shows the threshold as a gray.
 */
#include "picture/PictureEdit.h"

#include "picture/Picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what the pass shows and runs a scripted action at each chance for events to run.
class RecordingHost : public EditHost {
public:
    int threshold = 150;
    std::vector<std::string> shown;
    int thresholdReads = 0;
    // Receives the zero-based number of the call on this host; returning false asks the pass to
    // stop. The default lets the pass run to its end.
    std::function<bool(int call)> onMessages = [](int) { return true; };

    int ThresholdLevel() override
    {
        ++thresholdReads;
        return threshold;
    }
    void ShowProgress(const std::string &text) override { shown.push_back(text); }
    // The post-increment hands the script the old count, so the first chance is call 0. The count
    // belongs to the host object, so a test needs a fresh host to start again from 0.
    bool ProcessMessages() override { return onMessages(calls++); }

private:
    int calls = 0;
};

// Repeats one level in all three channels, so 85 (0x55) gives 0x555555. The level must lie in 0 to
// 255, or it would carry into the next channel.
int Gray(int v)
{
    return v * 0x010101;
}

QImage Filled(int w, int h, QRgb rgb)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

} // namespace

TEST(PictureEdit, GrayIsThePlainMeanOfTheChannels)
{
    // The mean is rounded down: 0x000101 sums to 2 and gives 0, and 0xFEFFFF sums to 764 and gives
    // 254, not 255.
    const struct {
        int color, gray;
    } cases[] = {
        {0x0000FF, 85}, {0x000101, 0}, {0xFEFFFF, 254}, {0xFFFFFF, 255}, {0, 0}, {0x010203, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(GrayOf(c.color), c.gray);
    }
}

TEST(PictureEdit, LevelRules)
{
    // The comparisons are strict, so a gray equal to the threshold is never raised to white by
    // ThresholdBW or ThresholdUp, nor cleared by ThresholdDown. Hence at threshold 255 ThresholdBW
    // turns even gray 255 black, and at 0 ThresholdDown changes nothing.
    const struct {
        PictureEdit edit;
        int gray, threshold, level;
    } cases[] = {
        {PictureEdit::Gray, 85, 150, 85},
        {PictureEdit::Invert, 85, 150, 170},
        {PictureEdit::Invert, 0, 150, 255},
        {PictureEdit::ThresholdBW, 151, 150, 255},
        {PictureEdit::ThresholdBW, 150, 150, 0},
        {PictureEdit::ThresholdBW, 255, 255, 0},
        {PictureEdit::ThresholdBW, 1, 0, 255},
        {PictureEdit::ThresholdBW, 0, 0, 0},
        {PictureEdit::ThresholdUp, 151, 150, 255},
        {PictureEdit::ThresholdUp, 150, 150, 150},
        {PictureEdit::ThresholdUp, 254, 255, 254},
        {PictureEdit::ThresholdDown, 149, 150, 0},
        {PictureEdit::ThresholdDown, 150, 150, 150},
        {PictureEdit::ThresholdDown, 0, 0, 0},
        {PictureEdit::ThresholdDown, 1, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.edit) << " gray " << c.gray << " at " << c.threshold);
        EXPECT_EQ(EditLevel(c.edit, c.gray, c.threshold), c.level);
    }
}

TEST(PictureEdit, BulkRuleAgreesWithTheLevelRules)
{
    for (PictureEdit edit : {PictureEdit::Gray, PictureEdit::Invert, PictureEdit::ThresholdBW,
                             PictureEdit::ThresholdUp, PictureEdit::ThresholdDown}) {
        // Thresholds beyond 0 to 255 are included because the rule has to hold there too: at -100
        // every gray is above the threshold, at 1000 none is.
        for (int threshold : {-100, -1, 0, 1, 100, 150, 254, 255, 256, 1000}) {
            const LevelRule rule = LevelRuleOf(edit, threshold);
            for (int gray = 0; gray <= 255; ++gray) {
                // The order matters: above is tested first, so a rule may set below to 256 to send
                // everything not above to black. Flip is applied by exclusive or, and with 255
                // that equals 255 - gray: 85 becomes 170.
                const int bulk = gray > rule.above ? 255 : gray < rule.below ? 0 : gray ^ rule.flip;
                ASSERT_EQ(bulk, EditLevel(edit, gray, threshold))
                    << int(edit) << " gray " << gray << " at " << threshold;
            }
        }
    }
}

TEST(PictureEdit, PassWritesTheRuleOverEveryPixel)
{
    QImage image(3, 2, QImage::Format_RGB32);
    // Laid out row by row, three to a row. Their grays are 85, 0, 254, 150, 110 and 0; for example
    // 90 + 200 + 40 = 330 gives 110. The fourth sits exactly on the host's default threshold of
    // 150.
    const QRgb colours[] = {qRgb(255, 0, 0),     qRgb(1, 1, 0),     qRgb(255, 255, 254),
                            qRgb(150, 150, 150), qRgb(90, 200, 40), qRgb(0, 0, 0)};
    for (int i = 0; i < 6; ++i) {
        image.setPixel(i % 3, i / 3, colours[i]);
    }
    const struct {
        PictureEdit edit;
        int levels[6];
    } cases[] = {
        {PictureEdit::Gray, {85, 0, 254, 150, 110, 0}},
        {PictureEdit::Invert, {170, 255, 1, 105, 145, 255}},
        {PictureEdit::ThresholdBW, {0, 0, 255, 0, 0, 0}},
        {PictureEdit::ThresholdUp, {85, 0, 255, 150, 110, 0}},
        {PictureEdit::ThresholdDown, {0, 0, 254, 150, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.edit));
        Picture picture;
        // Each case starts from the same colours, because editing the picture leaves the local
        // image unchanged.
        picture.SetImage(image);
        RecordingHost host;
        EXPECT_TRUE(RunEdit(picture, c.edit, host));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(picture.Pixel(i % 3, i / 3), Gray(c.levels[i])) << "pixel " << i;
        }
        // The first text comes after one column of three, 100 / 3 rounded down, and the last marks
        // the end.
        EXPECT_EQ(host.shown, (std::vector<std::string>{"33", "100"}));
    }
}

TEST(PictureEdit, InvertTwiceGivesTheGrayPicture)
{
    Picture picture;
    QImage image = Filled(2, 1, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(10, 20, 31));
    picture.SetImage(image);
    RecordingHost host;
    RunEdit(picture, PictureEdit::Invert, host);
    // The second pass reads grays, not the first colours, so colour is lost for good: 10 + 20 + 31
    // = 61 gives 20, then 235, then 20 again.
    RunEdit(picture, PictureEdit::Invert, host);
    EXPECT_EQ(picture.Pixel(0, 0), Gray(85));
    EXPECT_EQ(picture.Pixel(1, 0), Gray(20));
}

TEST(PictureEdit, ShowsProgressAtColumnsOneHundredApart)
{
    // The texts fit (column + 1) * 100 / width, rounded down, at columns 0, 100, 200 and so on: at
    // width 250 that is 0, 40 and 80, then the closing 100. When such a column is also the last,
    // as at widths 1 and 101, 100 appears once.
    const struct {
        int width;
        std::vector<std::string> shown;
    } cases[] = {
        {0, {"100"}},
        {1, {"100"}},
        {2, {"50", "100"}},
        {100, {"1", "100"}},
        {101, {"0", "100"}},
        {250, {"0", "40", "80", "100"}},
        {1001, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        Picture picture;
        // Width 0 leaves the picture unset, so the pass must also succeed and report 100 with
        // nothing to edit.
        if (c.width > 0) {
            picture.SetImage(Filled(c.width, 2, qRgb(9, 9, 9)));
        }
        RecordingHost host;
        EXPECT_TRUE(RunEdit(picture, PictureEdit::Gray, host));
        EXPECT_EQ(host.shown, c.shown);
    }
}

TEST(PictureEdit, AThresholdMovedDuringThePassChangesTheRest)
{
    Picture picture;
    picture.SetImage(Filled(250, 3, qRgb(100, 100, 100)));
    RecordingHost host;
    host.threshold = 50;
    host.onMessages = [&](int call) {
        // Call 1 comes after column 100 is written, so columns 0 to 100 were judged at 50 and gray
        // 100 became white. From column 101 on the limit is 200 and the same gray becomes black,
        // which holds only if the pass reads the threshold again.
        if (call == 1) { // at column 101
            host.threshold = 200;
        }
        return true;
    };
    RunEdit(picture, PictureEdit::ThresholdBW, host);
    for (int x = 0; x < 250; ++x) {
        for (int y = 0; y < 3; ++y) {
            ASSERT_EQ(picture.Pixel(x, y), x < 101 ? Gray(255) : Gray(0)) << x << ", " << y;
        }
    }
}

TEST(PictureEdit, APictureReplacedDuringThePassBoundsTheRest)
{
    Picture picture;
    picture.SetImage(Filled(300, 4, qRgb(255, 0, 0)));
    RecordingHost host;
    host.onMessages = [&](int call) {
        if (call == 1) { // at column 101 a narrower, shorter picture is loaded
            picture.SetImage(Filled(150, 2, qRgb(0, 0, 255)));
        }
        return true;
    };
    EXPECT_TRUE(RunEdit(picture, PictureEdit::Gray, host));
    // The 33 is 101 * 100 / 300, still from the old width. The next report would fall at column
    // 200, which the new picture does not have.
    EXPECT_EQ(host.shown, (std::vector<std::string>{"0", "33", "100"}));
    ASSERT_EQ(picture.Width(), 150);
    for (int x = 0; x < 150; ++x) {
        for (int y = 0; y < 2; ++y) {
            // The pass goes on at column 101 instead of starting over, so the new picture keeps
            // its blue to the left of it.
            ASSERT_EQ(picture.Pixel(x, y), x < 101 ? 0xFF0000 : Gray(85)) << x << ", " << y;
        }
    }
}

TEST(PictureEdit, AnotherEditDuringThePassRunsToItsEndFirst)
{
    Picture picture;
    picture.SetImage(Filled(250, 2, qRgb(30, 60, 90))); // gray 60
    RecordingHost host;
    // A second host keeps the inner pass's threshold, call numbers and progress texts apart from
    // those of the outer pass.
    RecordingHost inner;
    inner.threshold = 100;
    host.onMessages = [&](int call) {
        if (call == 0) {
            RunEdit(picture, PictureEdit::ThresholdDown, inner);
        }
        return true;
    };
    RunEdit(picture, PictureEdit::Invert, host);
    // Column 0 was inverted (195) before the inner pass, which keeps 195; every other column
    // went to 0 in the inner pass and was inverted to 255 afterwards.
    EXPECT_EQ(picture.Pixel(0, 0), Gray(195));
    EXPECT_EQ(picture.Pixel(0, 1), Gray(195));
    EXPECT_EQ(picture.Pixel(1, 0), Gray(255));
    EXPECT_EQ(picture.Pixel(249, 1), Gray(255));
    EXPECT_EQ(inner.shown, (std::vector<std::string>{"0", "40", "80", "100"}));
}

TEST(PictureEdit, StopsWhenTheHostSaysSo)
{
    Picture picture;
    picture.SetImage(Filled(250, 2, qRgb(255, 0, 0)));
    RecordingHost host;
    host.onMessages = [](int call) { return call < 1; };
    EXPECT_FALSE(RunEdit(picture, PictureEdit::Gray, host));
    // No closing 100 is shown after a stop, and the columns already rewritten stay rewritten.
    EXPECT_EQ(host.shown, (std::vector<std::string>{"0", "40"}));
    EXPECT_EQ(picture.Pixel(100, 0), Gray(85));
    EXPECT_EQ(picture.Pixel(101, 0), 0x0000FF);
}

TEST(PictureEdit, APalettePictureBecomesColourBeforeItsFirstEdit)
{
    QImage image(2, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // For an indexed image setPixel takes a palette index, not a colour.
    image.setPixel(0, 0, 0);
    image.setPixel(1, 0, 1);
    Picture picture;
    picture.SetImage(image);
    RecordingHost host;
    host.threshold = 100;
    RunEdit(picture, PictureEdit::Invert, host);
    EXPECT_EQ(picture.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.Pixel(0, 0), Gray(255));
    EXPECT_EQ(picture.Pixel(1, 0), Gray(0));
}

TEST(PictureEdit, SwatchIsTheGrayOfTheLevelsLowByte)
{
    // Only the low eight bits count: 256 wraps to 0, while -1 and 0x1FF both end in 0xFF and give
    // white.
    const struct {
        int level, color;
    } cases[] = {{150, 0x969696}, {0, 0},         {255, 0xFFFFFF},
                 {256, 0},        {-1, 0xFFFFFF}, {0x1FF, 0xFFFFFF}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(SwatchColor(c.level), c.color);
    }
}

TEST(PictureEdit, PaintsTheWholeSwatchUpToAGreenBorder)
{
    // Starts as a null image, so the first paint has to create the 25 x 17 raster; later calls
    // paint over what is already there.
    QImage swatch;
    PaintThresholdSwatch(swatch, 150);
    ASSERT_EQ(swatch.size(), QSize(25, 17));
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 25; ++x) {
            // The mask drops the alpha byte that QImage::pixel returns on top of the colour.
            ASSERT_EQ(swatch.pixel(x, y) & 0xFFFFFFu, 0x969696u) << x << ", " << y;
        }
    }
    PaintThresholdSwatch(swatch, 0);
    EXPECT_EQ(swatch.pixel(24, 16) & 0xFFFFFFu, 0u);

    // A green line bounds the fill: what lies beyond it keeps its colour.
    for (int y = 0; y < 17; ++y) {
        swatch.setPixel(10, y, qRgb(0, 0x80, 0));
    }
    PaintThresholdSwatch(swatch, 255);
    EXPECT_EQ(swatch.pixel(9, 5) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(swatch.pixel(10, 5) & 0xFFFFFFu, 0x008000u);
    // Still black from the paint at level 0, since the fill came from the left of the line and did
    // not cross it.
    EXPECT_EQ(swatch.pixel(11, 5) & 0xFFFFFFu, 0u);
}
