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

// Each golden program and the options that make it from the photograph.
struct GoldenCase {
    const char *file;
    std::vector<std::string> options;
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
            SCOPED_TRACE(c.file);
            std::vector<std::string> args = {picture, "-o", Path(c.file)};
            args.insert(args.end(), c.options.begin(), c.options.end());
            ASSERT_EQ(Run(args), kBatchOk) << err.str();
            const std::string made = ReadFile(dir / c.file);
            if (mayWrite && std::getenv("CARVEMARK_WRITE_GOLDEN")) {
                std::ofstream(kGolden + c.file, std::ios::binary) << made;
            }
            const std::string golden = ReadFile(kGolden + c.file);
            ASSERT_FALSE(golden.empty());
            EXPECT_TRUE(made == golden) << "the program differs from " << kGolden << c.file;
        }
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
