// carvemark-batch's simulated relief: the figures on stderr, the three files, the same surface
// from a saved program with --program, and the options' errors.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QImage>
#include <gtest/gtest.h>

#include "tests/support/BatchRun.h"

namespace {

class BatchReliefTest : public BatchTestBase {
protected:
    // A 40 x 25 picture: white on the left half, black on the right.
    std::string HalfBlack()
    {
        QImage image(40, 25, QImage::Format_RGB32);
        for (int y = 0; y < 25; ++y) {
            for (int x = 0; x < 40; ++x) {
                image.setPixel(x, y, x < 20 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
        }
        EXPECT_TRUE(image.save(QString::fromStdString(Path("half.bmp")), "BMP"));
        return Path("half.bmp");
    }

    static std::string Bytes(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

} // namespace

TEST_F(BatchReliefTest, PrintsTheFiguresAndWritesTheFiles)
{
    const std::string picture = HalfBlack();
    ASSERT_EQ(Run({picture, "-o", Path("half.nc"), "--relief", Path("relief.png"), "--heightmap",
                   Path("height.png"), "--difference", Path("difference.png")}),
              0)
        << err.str();
    const std::string e = err.str();
    // 40 pixels on 4 inches ask for 10 cells per inch, 8 cells across the radius 0.0625 for 128:
    // 200, the least the default takes; the area grown by the radius.
    EXPECT_EQ(e.rfind("relief cutter: flat, radius 0.0625 in\n"
                      "relief cells: 825 x 525 at 200 per inch\n"
                      "deepest cut: -0.2000 in\n",
                      0),
              0u)
        << e;
    EXPECT_NE(e.find("\ngouge largest: 0.2000 in\n"), std::string::npos) << e;
    EXPECT_NE(e.find("\nrapid cuts: 0\n"), std::string::npos) << e;
    EXPECT_EQ(QImage(QString::fromStdString(Path("relief.png"))).size(), QSize(825, 525));
    EXPECT_EQ(QImage(QString::fromStdString(Path("difference.png"))).size(), QSize(825, 525));
    const QImage height(QString::fromStdString(Path("height.png")));
    EXPECT_EQ(height.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(height.text("CellsPerInch"), "200");
    EXPECT_EQ(height.text("OriginX"), "-0.0625");
    EXPECT_EQ(height.text("OriginY"), "2.5625");

    // The saved program, read back with --program and held to the same picture: the same
    // surface and figures.
    const std::string relief = Bytes(Path("relief.png"));
    ASSERT_EQ(Run({"--program", Path("half.nc"), "--compare", picture, "--relief",
                   Path("again.png"), "--relief-cells-per-inch", "200"}),
              0)
        << err.str();
    EXPECT_EQ(Bytes(Path("again.png")), relief);
    EXPECT_EQ(err.str().rfind(e.substr(0, e.find("rapid cuts")), 0), 0u) << err.str();

    // A density chosen too coarse for the cutter is said so before the figures.
    err.str("");
    ASSERT_EQ(
        Run({"--program", Path("half.nc"), "--compare", picture, "--relief-cells-per-inch", "10"}),
        0)
        << err.str();
    EXPECT_EQ(err.str().rfind("relief cutter: flat, radius 0.0625 in\n"
                              "The grid is coarse for this cutter: 0.6 cells across its radius, "
                              "fewer than 4; the figures show less than the cutter leaves.\n"
                              "relief cells: 41 x 26 at 10 per inch\n",
                              0),
              0u)
        << err.str();
}

TEST_F(BatchReliefTest, RefusesBadValues)
{
    const std::string picture = HalfBlack();
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--relief-cells-per-inch", "0"},
         "carvemark-batch: --relief-cells-per-inch takes a whole number from 1 to 100000, not "
         "\"0\".\n"},
        {{"--sim-cutter", "round"},
         "carvemark-batch: --sim-cutter takes flat or ball, not \"round\".\n"},
        {{"--relief", ""}, "carvemark-batch: --relief needs a file name.\n"},
        {{"--relief-cells-per-inch", "5000", "--relief", Path("big.png")},
         "carvemark-batch: The relief grid of 20625 x 13125 cells is larger than 16000000 "
         "cells; choose fewer cells per inch.\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {picture};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), 1);
        EXPECT_EQ(err.str(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("big.png")));
}

// A grid too large is refused before the job runs, not after a job of minutes: with the stop
// already asked for, the run still ends with the refusal rather than as stopped.
TEST_F(BatchReliefTest, RefusesAGridTooLargeBeforeTheJob)
{
    const std::string picture = HalfBlack();
    const std::vector<std::vector<std::string>> runs = {
        {"--relief", Path("big.png")},
        {"--relief", Path("big.png"), "--exact", "--offset", "ball"},
        {"--heightmap", Path("big.png"), "--offset", "end", "--exact", "--units", "mm"},
        {"--rough-output", Path("r.nc"), "--rough-relief", Path("big.png")},
    };
    for (const auto &extra : runs) {
        SCOPED_TRACE(testing::PrintToString(extra));
        std::vector<std::string> args = {picture, "-o", Path("a.nc"), "--relief-cells-per-inch",
                                         "5000"};
        args.insert(args.end(), extra.begin(), extra.end());
        BatchInterrupt stopped = SIGINT;
        err.str("");
        EXPECT_EQ(RunBatch(args, out, err, false, &stopped), kBatchFailed);
        EXPECT_EQ(err.str().rfind("carvemark-batch: The relief grid of 2", 0), 0u) << err.str();
        EXPECT_NE(err.str().find("cells; choose fewer cells per inch.\n"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(Path("big.png")));
        EXPECT_FALSE(std::filesystem::exists(Path("a.nc")));
    }
}

// A saved program is simulated only for values a job would take: the same limits as Make NC,
// and nothing written.
TEST_F(BatchReliefTest, ProgramFileReliefRefusesWhatAJobRefuses)
{
    const std::string picture = HalfBlack();
    ASSERT_EQ(Run({picture, "-o", Path("half.nc")}), 0) << err.str();
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--cutter", "0"}, "Cutter Diameter must be greater than 0."},
        {{"--cutter", "-0.125"}, "Cutter Diameter must be greater than 0."},
        {{"--cutter", "1e39"},
         "Cutter Diameter is too large to use: it must be at most 1000 inches."},
        {{"--cutter", "1e30"}, "Cutter Diameter must be at most 1000 inches."},
        {{"--size-x", "-3"},
         "Size X must be at least 0.001 while Size Y is larger than 0.001: the horizontal "
         "passes would never end."},
        {{"--size-y", "-0.5"},
         "Size Y must be at least 0.001 while Size X is larger than 0.001: the vertical passes "
         "would never end."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = {
            "--program", Path("half.nc"), "--relief", Path("relief.png"), "-o", Path("again.nc")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), 1);
        EXPECT_EQ(err.str(), std::string("carvemark-batch: ") + c.message + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(Path("relief.png")));
    EXPECT_FALSE(std::filesystem::exists(Path("again.nc")));
}

// Interrupted while it simulates, the run ends without figures and without files.
TEST_F(BatchReliefTest, AnInterruptedSimulationWritesNothing)
{
    const std::string picture = HalfBlack();
    ASSERT_EQ(Run({picture, "-o", Path("half.nc")}), 0) << err.str();
    const BatchInterrupt interrupt = SIGINT;
    err.str("");
    EXPECT_EQ(RunBatch({"--program", Path("half.nc"), "--relief", Path("relief.png")}, out, err,
                       false, &interrupt),
              kBatchInterrupted);
    EXPECT_EQ(err.str().find("relief"), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("relief.png")));
}

TEST_F(BatchReliefTest, AHeightmapIsCarvedAgainAtTheSizeAndDepthItsTextsGive)
{
    const std::string picture = HalfBlack();
    ASSERT_EQ(Run({picture, "-o", Path("first.nc"), "--size-x", "3", "--size-y", "2", "--depth",
                   "0.25", "--offset", "ball", "--heightmap", Path("height.png"),
                   "--relief-cells-per-inch", "40"}),
              0)
        << err.str();
    // (3 + 0.125) * 40 = 125 columns and (2 + 0.125) * 40 = 85 rows at 40 per inch: an area of
    // 3.125 x 2.125 inches, 0.25 deep. Carved again, the default density is the least one, 200
    // per inch, over that area grown by the radius: (3.125 + 0.125) * 200 by (2.125 + 0.125) * 200.
    ASSERT_EQ(Run({Path("height.png"), "--size-from-heightmap", "-o", Path("again.nc"), "--offset",
                   "ball", "--relief", Path("again.png")}),
              0)
        << err.str();
    const std::string e = err.str();
    EXPECT_EQ(e.rfind("relief cutter: ball, radius 0.0625 in\n"
                      "relief cells: 650 x 450 at 200 per inch\n"
                      "deepest cut: -0.2500 in\n",
                      0),
              0u)
        << e;
    // The passes end within a step of the far edges, 3.125 and 2.125.
    const std::string program = Bytes(Path("again.nc"));
    EXPECT_NE(program.find("X3.124 Y"), std::string::npos);
    EXPECT_NE(program.find(" Y2.124 Z"), std::string::npos);
    EXPECT_EQ(program.find("X3.2"), std::string::npos);
    // In millimetres the texts are the same size converted: the same grid, figures in mm.
    ASSERT_EQ(Run({Path("height.png"), "--size-from-heightmap", "--units", "mm", "-o",
                   Path("again-mm.nc"), "--offset", "ball", "--cutter", "3.175", "--relief",
                   Path("again-mm.png")}),
              0)
        << err.str();
    EXPECT_EQ(err.str().rfind("relief cutter: ball, radius 1.5875 mm\n"
                              "relief cells: 650 x 450 at 7.874 per mm\n"
                              "deepest cut: -6.350 mm\n",
                              0),
              0u)
        << err.str();

    // A picture without the texts is refused, and so is the option without a picture.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } refused[] = {
        {{picture, "--size-from-heightmap", "-o", Path("x.nc")},
         "carvemark-batch: --size-from-heightmap: \"" + picture +
             "\" does not say its cells per inch and depth, as a heightmap written by "
             "--heightmap or Simulate does.\n"},
        {{"--no-picture", "--size-from-heightmap", "-o", Path("x.nc")},
         "carvemark-batch: --size-from-heightmap reads the picture; it cannot go with "
         "--no-picture.\n"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(Run(c.args), 1);
        EXPECT_EQ(err.str(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("x.nc")));
}
