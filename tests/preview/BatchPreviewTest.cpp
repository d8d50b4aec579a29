// carvemark-batch --preview and --tilt: the file is the picture the same job draws in the window.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/Batch.h"
#include "engine/EngineState.h"
#include "engine/MakeNc.h"
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureFile.h"
#include "preview/MillcutBitmap.h"
#include "tests/support/BatchRun.h"
#include "tests/support/ScriptedHost.h"

namespace fs = std::filesystem;

namespace {

// Runs one job two ways, through the batch tool and through the engine with a scripted host, so
// that the two millcut pictures can be compared byte by byte. Both read the same picture file and
// use an area of 4 x 3.
class BatchPreview : public BatchTestBase {
protected:
    void SetUp() override
    {
        // The base is set up before dir is used below.
        BatchTestBase::SetUp();
        // Light shading with a dark disc: the disc is drawn sunk.
        QImage image(120, 90, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int dx = x - 50, dy = y - 45;
                // The disc has a radius of 20 pixels around (50, 45). Outside it the level climbs
                // from 200 at the left to 239 in column 119, within the range of a byte.
                const int level = dx * dx + dy * dy < 400 ? 40 : 200 + x / 3;
                image.setPixel(x, y, qRgb(level, level, level));
            }
        }
        picturePath = (dir / "picture.bmp").string();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no job runs without its
        // picture.
        ASSERT_TRUE(image.save(QString::fromStdString(picturePath), "BMP"));
    }
    // The batch tool on the picture with an area of 4 x 3, and extra words.
    int RunJob(const std::vector<std::string> &extra)
    {
        std::vector<std::string> args = {
            picturePath, "-o", (dir / "out.nc").string(), "--size-x", "4", "--size-y", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }

    // The millcut picture file of the same job run as the window runs it, at tilt degrees.
    std::string WindowPreview(float tilt)
    {
        // The sizes here have to stay equal to those in RunJob, or the two pictures differ for a
        // reason that has nothing to do with the preview.
        Picture picture;
        JpegBitmap jpeg;
        LoadPictureFile(picture, jpeg, picturePath, {});
        auto s = std::make_unique<EngineState>();
        s->TiltDegrees = tilt;
        auto bitmap = std::make_unique<MillcutBitmap>();
        ScriptedHost host;
        host.texts[JobBox::SizeX] = "4";
        host.texts[JobBox::SizeY] = "3";
        host.picture = &picture;
        host.canvas = bitmap.get();
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The bitmap is
        // returned even when the job did not finish.
        EXPECT_EQ(host.Run(*s).result, MakeNcResult::Finished);
        return MillcutBmpBytes(*bitmap);
    }

    std::string picturePath;
};

} // namespace

// The options are accepted in either order, and the case without --tilt shows that the default is
// 30 degrees.
TEST_F(BatchPreview, WritesTheJobsMillcutPictureAtTheChosenTilt)
{
    const struct {
        std::vector<std::string> options;
        float tilt;
    } cases[] = {
        {{"--preview", "", "--tilt", "60"}, 60},
        {{"--tilt", "0", "--preview", ""}, 0},
        {{"--preview", ""}, 30},
        {{"--tilt", "90", "--preview", ""}, 90},
    };
    std::vector<std::string> seen;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tilt);
        // Whatever the name's extension, the file is the bitmap.
        const fs::path path = dir / ("millcut-" + std::to_string(int(c.tilt)) + ".pic");
        std::vector<std::string> options = c.options;
        for (std::string &o : options) {
            // The word after --preview is left open in the table and filled in here, since the
            // path depends on the case's tilt.
            if (o.empty()) {
                o = path.string();
            }
        }
        ASSERT_EQ(RunJob(options), kBatchOk) << err.str();
        EXPECT_TRUE(OnlyEstimateLine(err.str())) << err.str();
        const std::string bytes = ReadFile(path);
        // 62 bytes of headers and two-colour palette (14 + 40 + 8), then 1200 rows of 1600 / 8 =
        // 200 bytes at one bit per pixel.
        ASSERT_EQ(bytes.size(), 240062u);
        // Compared as a bool, so a failure does not print both files.
        EXPECT_EQ(bytes == WindowPreview(c.tilt), true);
        EXPECT_EQ(bytes == MillcutBmpBytes(MillcutBitmap()), false); // something was drawn
        // Each tilt must give a picture unlike all earlier ones, which an ignored --tilt would
        // not.
        for (const std::string &other : seen) {
            EXPECT_EQ(bytes == other, false);
        }
        seen.push_back(bytes);
    }
}

// Not only the range counts: 1e1 would be 10 to a parser of real numbers, but is refused because
// it is not written as a whole number.
TEST_F(BatchPreview, RefusesATiltOutsideZeroToNinety)
{
    for (const char *tilt : {"91", "-1", "30.5", "", "1e1"}) {
        SCOPED_TRACE(tilt);
        EXPECT_EQ(RunJob({"--preview", (dir / "p.bmp").string(), "--tilt", tilt}), kBatchFailed);
        EXPECT_EQ(err.str(), std::string("carvemark-batch: --tilt takes a whole number from 0 to "
                                         "90, not \"") +
                                 tilt + "\".\n");
        // A bad tilt is found before any output, so neither the preview nor the NC file exists.
        EXPECT_FALSE(fs::exists(dir / "p.bmp"));
        EXPECT_FALSE(fs::exists(dir / "out.nc"));
    }
    EXPECT_EQ(RunJob({"--preview", ""}), kBatchFailed);
    EXPECT_EQ(err.str(), "carvemark-batch: --preview needs a file name.\n");
}

// The message has to name the path, and the missing folder is not created. Whether the NC file is
// still written is left open here.
TEST_F(BatchPreview, ReportsAPreviewThatCannotBeWritten)
{
    const fs::path missing = dir / "no such folder" / "p.bmp";
    EXPECT_EQ(RunJob({"--preview", missing.string()}), kBatchFailed);
    EXPECT_NE(err.str().find(missing.string()), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(missing));
}
