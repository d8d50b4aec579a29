#include "relief/ReliefViews.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/TestPictures.h"

namespace {

// A field of 1 x 1 inch without border at 10 cells per inch, Z given per cell.
HeightField Field(double (*z)(int i, int j))
{
    HeightField f;
    f.grid = MakeReliefGrid(1, 1, 0, 10);
    f.z.resize(100);
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            f.z[size_t(j * 10 + i)] = static_cast<float>(z(i, j));
        }
    }
    return f;
}

} // namespace

// Wanted: 0.1 deep everywhere. Cut: column 0 at 0.15 (gouge 0.05 on 10 cells), column 1 at
// 0.0995 (within the tolerance), column 2 at 0.02 (0.08 of detail lost), the rest at 0.1.
TEST(ReliefViews, FiguresOfAKnownCut)
{
    const HeightField f = Field([](int i, int) {
        return i == 0 ? -0.15 : i == 1 ? -0.0995 : i == 2 ? -0.02 : -0.1;
    });
    const std::vector<float> wanted =
        WantedRelief(f.grid, 1, 1, [](double, double) { return -0.1; });
    const ReliefFigures figures = MeasureRelief(f, 1, 1, wanted);
    EXPECT_EQ(figures.areaCells, 100);
    EXPECT_TRUE(figures.compared);
    EXPECT_NEAR(figures.deepestCut, -0.15, 1e-7);
    EXPECT_NEAR(figures.gougeLargest, 0.05, 1e-7);
    EXPECT_NEAR(figures.gougeArea, 0.1, 1e-12);
    EXPECT_NEAR(figures.belowDeepest, 0.05, 1e-7);
    EXPECT_NEAR(figures.lostLargest, 0.08, 1e-7);
    EXPECT_NEAR(figures.lostArea, 0.1, 1e-12);
    EXPECT_NEAR(figures.meanAbsDifference, (0.05 + 0.0005 + 0.08) / 10, 1e-7);
    EXPECT_EQ(ReliefReport(figures, f), "relief cells: 10 x 10 at 10 per inch\n"
                                        "deepest cut: -0.1500 in\n"
                                        "gouge largest: 0.0500 in\n"
                                        "gouge area: 0.1000 sq in\n"
                                        "deepest below the picture: 0.05000 in\n"
                                        "detail lost largest: 0.0800 in\n"
                                        "detail lost area: 0.1000 sq in\n"
                                        "mean absolute difference: 0.01305 in\n"
                                        "rapid cuts: 0\n");
    // The same figures in millimetres: a digit fewer, the areas two fewer.
    EXPECT_EQ(ReliefReport(figures, f, LengthUnit::Millimetre),
              "relief cells: 10 x 10 at 0.394 per mm\n"
              "deepest cut: -3.810 mm\n"
              "gouge largest: 1.270 mm\n"
              "gouge area: 64.52 sq mm\n"
              "deepest below the picture: 1.2700 mm\n"
              "detail lost largest: 2.032 mm\n"
              "detail lost area: 64.52 sq mm\n"
              "mean absolute difference: 0.3315 mm\n"
              "rapid cuts: 0\n");
    // Without a wanted relief: the surface alone.
    const ReliefFigures alone = MeasureRelief(f, 1, 1, {});
    EXPECT_FALSE(alone.compared);
    EXPECT_EQ(ReliefReport(alone, f).find("gouge"), std::string::npos);
}

// Only the cells whose centres lie in the area count: the border the cutter adds does not.
TEST(ReliefViews, OnlyTheAreaCounts)
{
    HeightField f;
    f.grid = MakeReliefGrid(1, 1, 0.1, 10); // 12 x 12, one cell of border around 10 x 10
    f.z.assign(144, -0.3f);
    f.z[13] = -0.05f; // cell (1, 1): the area's top-left corner
    f.rapidCuts.push_back({57, 0.0123});
    int inside = 0;
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 12; ++i) {
            inside += CellInArea(f.grid, i, j, 1, 1);
        }
    }
    EXPECT_EQ(inside, 100);
    const std::vector<float> wanted = WantedRelief(f.grid, 1, 1, [](double x, double y) {
        EXPECT_TRUE(x > 0 && x < 1 && y > 0 && y < 1);
        return -0.3;
    });
    EXPECT_TRUE(std::isnan(wanted[0]));
    const ReliefFigures figures = MeasureRelief(f, 1, 1, wanted);
    EXPECT_EQ(figures.areaCells, 100);
    EXPECT_NEAR(figures.lostLargest, 0.25, 1e-7);
    EXPECT_NEAR(figures.lostArea, 0.01, 1e-12);
    EXPECT_EQ(figures.gougeArea, 0);
    const std::string report = ReliefReport(figures, f);
    EXPECT_NE(report.find("rapid cuts: 1\nrapid cut at line 57: 0.0123 in\n"), std::string::npos);
    EXPECT_NE(ReliefReport(figures, f, LengthUnit::Millimetre)
                  .find("rapid cuts: 1\nrapid cut at line 57: 0.312 mm\n"),
              std::string::npos);
}

TEST(ReliefViews, HeightmapLevelsAndTexts)
{
    const struct {
        double z, depth;
        uint16_t level;
    } cases[] = {
        {0, 0.2, 65535},    {-0.2, 0.2, 0},   {-0.125, 0.25, 32768}, {-0.3, 0.2, 0},
        {0.05, 0.2, 65535}, {-0.5, 0, 32768}, {-0.25, -1, 49151},    {-0.00001, 0.2, 65532},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.z << " " << c.depth);
        HeightField f;
        f.grid = MakeReliefGrid(0.1, 0.1, 0, 10);
        f.z = {static_cast<float>(c.z)};
        EXPECT_EQ(HeightmapLevels(f, c.depth), std::vector<uint16_t>{c.level});
    }
    using Texts = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(HeightmapTexts(MakeReliefGrid(8, 6, 0.03125, 250), 0.2),
              (Texts{{"CellsPerInch", "250"},
                     {"OriginX", "-0.03125"},
                     {"OriginY", "6.03125"},
                     {"Depth", "0.2"}}));
    EXPECT_EQ(HeightmapTexts(MakeReliefGrid(4, 2.5, 0.0625, 200), 0)[3].second, "1");
}

TEST(ReliefViews, ShadingLightsFromTheUpperLeft)
{
    // Flat: 255 * sin 45 degrees everywhere.
    const RgbImage flat = ShadedRelief(Field([](int, int) { return -0.1; }), 1);
    ASSERT_EQ(flat.rgb.size(), 300u);
    for (uint8_t v : flat.rgb) {
        ASSERT_EQ(v, 180);
    }
    // A surface rising to the right faces the light from the left; rising to the left, away.
    // Slopes of 0.1 in per inch: normal (-+0.1, 0, 1) / |.|, light (-1/2, 1/2, 1/sqrt 2).
    const RgbImage lit = ShadedRelief(Field([](int i, int) { return 0.01 * i - 0.1; }), 1);
    const RgbImage unlit = ShadedRelief(Field([](int i, int) { return -0.01 * i; }), 1);
    const size_t mid = (5 * 10 + 5) * 3;
    EXPECT_EQ(lit.rgb[mid], std::lround(255 * (0.05 + std::sqrt(0.5)) / std::sqrt(1.01)));
    EXPECT_EQ(unlit.rgb[mid], std::lround(255 * (-0.05 + std::sqrt(0.5)) / std::sqrt(1.01)));
    // Exaggeration steepens the slope.
    const RgbImage steeper = ShadedRelief(Field([](int i, int) { return -0.01 * i; }), 3);
    EXPECT_EQ(steeper.rgb[mid], std::lround(255 * (-0.15 + std::sqrt(0.5)) / std::sqrt(1.09)));
}

TEST(ReliefViews, DifferenceViewColoursGougeAndLostDetail)
{
    const HeightField f = Field([](int i, int) {
        return i == 0 ? -0.15 : i == 1 ? -0.0995 : i == 2 ? -0.02 : i == 3 ? -0.3 : -0.1;
    });
    const std::vector<float> wanted =
        WantedRelief(f.grid, 1, 1, [](double, double) { return -0.1; });
    const RgbImage view = DifferenceView(f, wanted, 1, 1, 0.2);
    auto pixel = [&](int i) {
        const uint8_t *p = view.rgb.data() + size_t(i) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Full colour at a quarter of the depth (0.05) and beyond; 0.3 + 0.7 * amount below.
    EXPECT_EQ(pixel(0), (std::vector<int>{230, 20, 20}));
    EXPECT_EQ(pixel(3), (std::vector<int>{230, 20, 20}));
    EXPECT_EQ(pixel(1), (std::vector<int>{150, 150, 150}));
    EXPECT_EQ(pixel(2), (std::vector<int>{20, 80, 240}));
    EXPECT_EQ(pixel(4), (std::vector<int>{150, 150, 150}));
    const HeightField small = Field([](int, int) { return -0.11; });
    const RgbImage slight = DifferenceView(small, wanted, 1, 1, 0.2);
    const double t = 0.3 + 0.7 * (0.01 / 0.05);
    EXPECT_NEAR(slight.rgb[0], 150 + (230 - 150) * t, 1.0);
    EXPECT_NEAR(slight.rgb[1], 150 + (20 - 150) * t, 1.0);
}

TEST(ReliefViews, TheWantedReliefHoldsEachPixelAsAClosedRectangle)
{
    // 2 x 2 pixels over 2 x 2 inches, 1 inch deep: top row white and black, bottom row red 128
    // and red 64. A 3 x 3 grid at 1 cell per inch whose centres lie on the pixels' edge lines:
    // x and y at 0, 1 and 2.
    DepthLevels levels{2, 2, 255, {255, 0, 128, 64}};
    const DepthGrid pixels(levels, 2, 2, 1);
    const ReliefGrid grid = MakeReliefGrid(2, 2, 0.5, 1);
    ASSERT_EQ(grid.columns, 3);
    ASSERT_EQ(grid.rows, 3);
    const double white = 0, black = -1, red128 = -(1 - 128 / 255.0), red64 = -(1 - 64 / 255.0);
    // Row by row from the top (y = 2, 1, 0); on an edge line or a corner the highest of the
    // pixels that meet there; on the area's edge the edge pixel.
    const double expected[] = {white,  white,  black, //
                               white,  white,  red64, //
                               red128, red128, red64};
    const std::vector<float> wanted = WantedReliefOfPixels(grid, pixels);
    ASSERT_EQ(wanted.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(wanted[size_t(k)], static_cast<float>(expected[k])) << "cell " << k;
    }
}

TEST(ReliefViews, TheWantedReliefReadsADepthMapAtFullPrecisionAndNothingOutside)
{
    // One 16-bit pixel of level 1 over 1 x 1 inch, 1 inch deep: 1 - 1 / 65535 of the depth,
    // not the 8-bit view's full depth. Cells of the border outside the area ask for nothing.
    const DepthGrid pixels(DepthLevels{1, 1, 65535, {1}}, 1, 1, 1);
    const ReliefGrid grid = MakeReliefGrid(1, 1, 0.5, 2);
    const std::vector<float> wanted = WantedReliefOfPixels(grid, pixels);
    EXPECT_TRUE(std::isnan(wanted[0]));
    EXPECT_EQ(wanted[size_t(2 * grid.columns + 2)], static_cast<float>(-(1 - 1 / 65535.0)));
    EXPECT_EQ(HighestPixelZ(pixels, 1.5, 0.5), 0.0);
}
