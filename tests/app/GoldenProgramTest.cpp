// Whole programs from a real photograph, kept as files: every fast path of the job must go on
// giving them byte for byte.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "tests/support/BatchRun.h"

namespace {

const std::string kGolden = CARVEMARK_SOURCE_DIR "/tests/golden/";

// Each golden program and the options that make it from the photograph. rough names the
// roughing program the same run writes with --rough-output, when it makes one; onDepthMap says
// whether the 16-bit depth map of the photograph must give the same bytes (the exact job and the
// roughing read a depth map's 16-bit levels, so their programs of it differ).
struct GoldenCase {
    const char *file;
    std::vector<std::string> options;
    const char *rough = nullptr;
    bool onDepthMap = true;
};

const std::vector<GoldenCase> &GoldenCases()
{
    static const std::vector<GoldenCase> cases = {
        {"plain-ncodes.nc",
         {"--size-x", "1.5", "--size-y", "1", "--cutter", "0.0625", "--no-vertical", "--n-codes"}},
        {"endmill-g01.nc",
         {"--size-x", "2", "--size-y", "1.3", "--cutter", "0.125", "--along", "6", "--across", "4",
          "--offset", "end", "--g01-repeat", "--no-vertical"}},
        {"ball-both.nc",
         {"--size-x", "1.5", "--size-y", "1", "--cutter", "0.125", "--depth", "0.15", "--offset",
          "ball", "--feed", "30", "--speed", "12000"}},
        {"ball-mm.nc",
         {"--units", "mm", "--size-x", "40", "--size-y", "26", "--cutter", "3.175", "--depth", "4",
          "--offset", "ball", "--feed", "800", "--speed", "16000"}},
        {"endmill-conventions.nc",
         {"--size-x", "1.8", "--size-y", "1.1", "--cutter", "0.125", "--offset", "end", "--dwell",
          "2.5", "--travel-height", "0.3", "--zero", "upper-left", "--n-codes", "--g01-repeat"}},
        {"plain-centre-mm-grbl.nc",
         {"--units", "mm", "--size-x", "30", "--size-y", "20", "--cutter", "2", "--depth", "3",
          "--zero", "centre", "--dwell", "1", "--travel-height", "8", "--dialect", "grbl"}},
        {"exact-ball-in.nc",
         {"--size-x", "1.5", "--size-y", "1", "--cutter", "0.125", "--depth", "0.15", "--offset",
          "ball", "--exact"},
         nullptr,
         false},
        {"exact-end-in.nc",
         {"--size-x", "1.4", "--size-y", "0.9", "--cutter", "0.0625", "--depth", "0.1", "--offset",
          "end", "--exact", "--tolerance", "0.002", "--no-vertical"},
         nullptr,
         false},
        {"exact-ball-mm.nc",
         {"--units", "mm", "--size-x", "38", "--size-y", "25", "--cutter", "3", "--depth", "4",
          "--offset", "ball", "--exact", "--zero", "centre", "--n-codes"},
         nullptr,
         false},
        {"exact-end-mm.nc",
         {"--units", "mm", "--size-x", "36", "--size-y", "24", "--cutter", "2", "--depth", "3",
          "--offset", "end", "--exact", "--tolerance", "0.05", "--g01-repeat", "--no-horizontal"},
         nullptr,
         false},
        {"rough-finish-in.nc",
         {"--size-x", "1.5", "--size-y", "1", "--cutter", "0.0625", "--depth", "0.2", "--offset",
          "ball", "--rough-cutter", "0.125", "--rough-layer", "0.06"},
         "rough-in.nc",
         false},
        {"rough-finish-mm.nc",
         {"--units",      "mm",     "--size-x",       "40", "--size-y",      "26",
          "--cutter",     "1.5",    "--depth",        "5",  "--offset",      "ball",
          "--zero",       "centre", "--rough-cutter", "3",  "--rough-layer", "1.5",
          "--rough-feed", "900"},
         "rough-mm.nc",
         false},
    };
    return cases;
}

} // namespace

class GoldenProgramTest : public BatchTestBase {
protected:
    // Makes every golden program from picture and compares it with its file. scripts/golden
    // sets CARVEMARK_WRITE_GOLDEN to write the photograph's programs as the new golden files.
    void ExpectGoldenPrograms(const std::string &picture, bool mayWrite = false)
    {
        for (const GoldenCase &c : GoldenCases()) {
            if (!mayWrite && !c.onDepthMap) {
                continue;
            }
            SCOPED_TRACE(c.file);
            std::vector<std::string> args = {picture, "-o", Path(c.file)};
            args.insert(args.end(), c.options.begin(), c.options.end());
            if (c.rough) {
                args.insert(args.end(), {"--rough-output", Path(c.rough)});
            }
            ASSERT_EQ(Run(args), kBatchOk) << err.str();
            ExpectGoldenFile(c.file, mayWrite);
            if (c.rough) {
                ExpectGoldenFile(c.rough, mayWrite);
            }
        }
    }

    // Compares the file the run wrote with its golden file (writing it first when asked to).
    void ExpectGoldenFile(const char *file, bool mayWrite)
    {
        SCOPED_TRACE(file);
        const std::string made = ReadFile(dir / file);
        if (mayWrite && std::getenv("CARVEMARK_WRITE_GOLDEN")) {
            std::ofstream(kGolden + file, std::ios::binary) << made;
        }
        const std::string golden = ReadFile(kGolden + file);
        ASSERT_FALSE(golden.empty());
        EXPECT_TRUE(made == golden) << "the program differs from " << kGolden << file;
    }
};

TEST_F(GoldenProgramTest, ProgramsFromAPhotographStayByteForByte)
{
    ExpectGoldenPrograms(kGolden + "rose.jpg", true);
}

TEST_F(GoldenProgramTest, ADepthMapGivesTheProgramsOfTheEightBitPictureItShows)
{
    // The photograph's red bytes as 16-bit levels that round back to them (v / 257), spread
    // over the whole span that does: from red * 257 - 128 to red * 257 + 128.
    Picture rose;
    JpegBitmap jpegBitmap;
    LoadPictureFile(rose, jpegBitmap, kGolden + "rose.jpg", {});
    QImage levels(rose.Width(), rose.Height(), QImage::Format_Grayscale16);
    for (int y = 0; y < rose.Height(); ++y) {
        auto *line = reinterpret_cast<quint16 *>(levels.scanLine(y));
        for (int x = 0; x < rose.Width(); ++x) {
            const int red = rose.Pixel(x, y) & 0xFF;
            const int spread = (x * 7 + y * 13) % 257 - 128;
            line[x] = quint16(std::clamp(red * 257 + spread, 0, 65535));
        }
    }
    const std::string map = Path("rose-depth.png");
    ASSERT_TRUE(levels.save(QString::fromStdString(map), "PNG"));
    ExpectGoldenPrograms(map);
}
