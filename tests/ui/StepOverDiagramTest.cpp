// The step-over diagram: where its circles land for the two divisors, and the labels.

#include <QLabel>
#include <QScrollBar>

#include "engine/EngineState.h"
#include "tests/ui/WindowFixture.h"
#include "ui/ImageBox.h"
#include "ui/StepOverDiagram.h"

namespace {

bool IsBlack(const QImage &image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

// The smallest box holding every pixel that is not white.
QRect DrawnBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
            if (c != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Checks the circle drawn last, in the box from (x1, y1) 40 pixels across, which shows whole:
// its outline touches all four sides of the box, its middle is white, and nothing of it is
// painted in the box's right column or bottom row (x1 + 40, y1 + 40).
void ExpectWholeCircle(const QImage &image, int x1, int y1)
{
    SCOPED_TRACE("circle at " + std::to_string(x1) + "," + std::to_string(y1));
    for (int k : {19, 20}) {
        EXPECT_TRUE(IsBlack(image, x1, y1 + k));      // left
        EXPECT_TRUE(IsBlack(image, x1 + 39, y1 + k)); // right
        EXPECT_TRUE(IsBlack(image, x1 + k, y1));      // top
        EXPECT_TRUE(IsBlack(image, x1 + k, y1 + 39)); // bottom
        EXPECT_FALSE(IsBlack(image, x1 + 1, y1 + k));
        EXPECT_FALSE(IsBlack(image, x1 + 38, y1 + k));
    }
    EXPECT_FALSE(IsBlack(image, x1 + 20, y1 + 20));
    // The box's top-right corner lies outside the circle, and nothing else reaches there.
    EXPECT_FALSE(IsBlack(image, x1 + 39, y1));
}

} // namespace

TEST_F(WindowTest, DiagramCirclesLandWhereTheDivisorsPutThem)
{
    const struct {
        int along, across;
        QRect drawn;      // left, top, right, bottom inclusive
        int lastX, lastY; // the top-right circle, drawn last
    } cases[] = {
        {3, 3, QRect(QPoint(10, 43), QPoint(75, 109)), 36, 43},
        {12, 12, QRect(QPoint(10, 33), QPoint(85, 109)), 46, 33},
        {3, 2, QRect(QPoint(10, 50), QPoint(75, 109)), 36, 50},
        {6, 3, QRect(QPoint(10, 43), QPoint(82, 109)), 43, 43},
        {8, 4, QRect(QPoint(10, 40), QPoint(84, 109)), 45, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.along) + " x " + std::to_string(c.across));
        form->ScrollBar3->setValue(c.along);
        form->ScrollBar5->setValue(c.across);
        EXPECT_EQ(engine->AlongDivisor, c.along);
        EXPECT_EQ(engine->AcrossDivisor, c.across);
        EXPECT_EQ(form->Label12->text().toInt(), c.along);
        EXPECT_EQ(form->Label13->text().toInt(), c.across);

        const QImage image = form->Image4->Image();
        ASSERT_EQ(image.size(), QSize(160, 120));
        EXPECT_EQ(DrawnBox(image), c.drawn);
        ExpectWholeCircle(image, c.lastX, c.lastY);
    }
}

TEST_F(WindowTest, DiagramAtStartShowsThreeByThree)
{
    const QImage image = form->Image4->Image();
    ASSERT_EQ(image.size(), QSize(160, 120));
    EXPECT_EQ(DrawnBox(image), QRect(QPoint(10, 43), QPoint(75, 109)));
    ExpectWholeCircle(image, 36, 43);
    // The rows start at 70, 56 and 43: the left edge of each row's first circle shows
    // below the row drawn over it.
    for (int top : {70, 56, 43})
        EXPECT_TRUE(IsBlack(image, 10, top + 19)) << top;
}

TEST_F(WindowTest, DraggingASliderRedrawsAtEveryStep)
{
    form->ScrollBar3->setSliderDown(true);
    for (int along = 4; along <= 12; ++along) {
        form->ScrollBar3->setSliderPosition(along);
        EXPECT_EQ(engine->AlongDivisor, along);
        EXPECT_EQ(form->Label12->text(), QString::number(along));
        // The last circle's left edge moves with it.
        const int x1 = 10 + 40 * (along - 1) / along;
        EXPECT_TRUE(IsBlack(form->Image4->Image(), x1, 43 + 20)) << along;
    }
    form->ScrollBar3->setSliderDown(false);
}

TEST(StepOverDiagram, EllipseLeavesTheBoxRightColumnAndBottomRowUnpainted)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    DrawBoxEllipse(image, 5, 7, 45, 47);
    QRect touched;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0x0000FF)
                touched |= QRect(x, y, 1, 1);
    EXPECT_EQ(touched, QRect(5, 7, 40, 40));
    // The top row holds the eight outline pixels in the middle, the rest stays as it was.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(image.pixel(5 + i, 7) & 0xFFFFFF, i >= 16 && i <= 23 ? 0u : 0x0000FFu) << i;
    // Symmetric about the middle of the box, both ways.
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(image.pixel(5 + i, 7 + j), image.pixel(44 - i, 7 + j));
            EXPECT_EQ(image.pixel(5 + i, 7 + j), image.pixel(5 + i, 46 - j));
        }
}
