// Broken and hostile input through the batch tool: every case ends at once with status 1 and one
// clear message, and no file is destroyed, half written or left behind.

#include "app/Batch.h"
#include "tests/support/BadFiles.h"
#include "tests/support/BatchRun.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class BadInputTest : public BatchTestBase {
protected:
    void SetUp() override
    {
        BatchTestBase::SetUp();
        std::ofstream(dir / "old.nc") << "older program";
        std::ofstream(dir / "old.bmp") << "older picture";
        goodPicture = Write("good.bmp", ImageBytes(SmallImage(), "BMP"));
    }
    std::string Write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    std::string goodPicture;
};

} // namespace

TEST_F(BadInputTest, PicturesThatCannotBeLoaded)
{
    const std::string bmp = ImageBytes(SmallImage(), "BMP");
    const std::string jpeg = ImageBytes(SmallImage(), "JPG");
    const std::string png = ImageBytes(SmallImage(), "PNG");
    const std::string open = "Cannot open the picture ";
    const std::string asBmp = "Cannot load the BMP picture ";
    const std::string asJpeg = "Cannot load the JPEG picture ";
    const std::string byName = "Cannot load ";
    const std::string types = " is not a picture type Carvemark reads (.bmp, .jpg, .jpeg or .jpe).";
    const std::string tooLarge = " pixels, larger than the 100 megapixels Carvemark can hold.";
    const struct {
        const char *kind;
        std::function<std::string()> make; // makes the file, returns its path
        std::string failed;                // the message up to the quoted path
        std::string reason;                // the message after it and ": "
    } cases[] = {
        {"empty BMP", [&] { return Write("empty.bmp", ""); }, asBmp, "it is not a BMP file."},
        {"empty JPEG", [&] { return Write("empty.jpg", ""); }, asJpeg, "Empty input file."},
        {"truncated BMP", [&] { return Write("cut.bmp", bmp.substr(0, bmp.size() - 100)); }, asBmp,
         "the file is cut short before its last row of pixels."},
        {"truncated JPEG", [&] { return Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2)); },
         asJpeg, "Premature end of JPEG file."},
        {"BMP named .jpg", [&] { return Write("bmp.jpg", bmp); }, asJpeg,
         "Not a JPEG file: starts with 0x42 0x4d."},
        {"JPEG named .bmp", [&] { return Write("jpeg.bmp", jpeg); }, asBmp,
         "it is not a BMP file."},
        {"PNG named .bmp", [&] { return Write("png.bmp", png); }, asBmp, "it is not a BMP file."},
        {"PNG named .png", [&] { return Write("scan.png", png); }, byName,
         "the extension .png" + types},
        {"no extension", [&] { return Write("scan", bmp); }, byName,
         "a name without an extension" + types},
        {"BMP claiming 10 gigapixels",
         [&] { return Write("huge.bmp", BmpHeaderClaiming(100000, 100000)); }, asBmp,
         "it is 100000 x 100000" + tooLarge},
        {"BMP claiming 2 gigapixels, top-down",
         [&] { return Write("tall.bmp", BmpHeaderClaiming(2, -1000000000)); }, asBmp,
         "it is 2 x 1000000000" + tooLarge},
        // Found by fuzzing: a 29-byte file that Qt reads as 6524 x 17545 pixels, top-down.
        {"BMP whose short header Qt reads as 114 megapixels",
         [&] {
             return Write("short.bmp",
                          std::string("BM2\0\0\0\0\0\0\x0c\0\0\0\xff\xff\x7e\xfc\x27\x7c\x19"
                                      "\x77\xbb\x01\0\x18\0\x0e\0\0",
                                      29));
         },
         asBmp, "it is 6524 x 17545" + tooLarge},
        {"JPEG claiming 4 gigapixels",
         [&] { return Write("huge.jpg", JpegClaiming(65500, 65500)); }, asJpeg,
         "it is 65500 x 65500" + tooLarge},
        {"missing file", [&] { return Path("missing.bmp"); }, open, "No such file or directory."},
        {"folder",
         [&] {
             fs::create_directory(dir / "folder.bmp");
             return Path("folder.bmp");
         },
         open, "file to open is a directory."},
        {"link to itself",
         [&] {
             fs::create_symlink("loop.jpg", dir / "loop.jpg");
             return Path("loop.jpg");
         },
         open, "Too many levels of symbolic links."},
        {"pipe",
         [&] {
             mkfifo(Path("pipe.bmp").c_str(), 0600);
             return Path("pipe.bmp");
         },
         open, "it is not a file but a pipe or a device."},
        {"endless device",
         [&] {
             fs::create_symlink("/dev/zero", dir / "zero.jpg");
             return Path("zero.jpg");
         },
         open, "it is not a file but a pipe or a device."},
        {"unreadable file",
         [&] {
             const std::string path = Write("locked.bmp", bmp);
             fs::permissions(path, fs::perms::none);
             return path;
         },
         open, "Permission denied."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        if (geteuid() == 0 && std::string(c.kind) == "unreadable file") {
            continue; // root reads whatever the permission bits say
        }
        const std::string path = c.make();
        const auto before = Contents(dir);
        EXPECT_EQ(Run({path, "-o", Path("old.nc"), "--preview", Path("old.bmp")}), kBatchFailed);
        EXPECT_EQ(err.str(),
                  "carvemark-batch: " + c.failed + "\"" + path + "\": " + c.reason + "\n");
        EXPECT_EQ(Contents(dir), before);
    }
}

TEST_F(BadInputTest, OutputsThatCannotBeWritten)
{
    fs::create_directory(dir / "folder.nc");
    const fs::path readOnly = ReadOnlyFolder(dir / "locked");
    const struct {
        const char *kind;
        fs::path target;
        std::string reason;
    } targets[] = {
        {"missing folder", dir / "no such folder" / "out", "No such file or directory."},
        {"a folder", dir / "folder.nc", ""},
        {"read-only folder", readOnly.empty() ? fs::path() : readOnly / "out",
         "Permission denied."},
    };
    // Each output of the tool in turn, the other ones fine.
    const struct {
        const char *option;
        std::vector<std::string> rest;
        std::function<std::string(const std::string &, const std::string &)> message;
    } outputs[] = {
        // The outputs are written in the order save picture, preview, program, so the other
        // outputs given with each are those that would come after it.
        {"-o",
         {},
         [](const std::string &path, const std::string &reason) {
             return reason.empty() ? "Cannot write " + path + ": it is a folder."
                                   : "Cannot create " + path + ": " + reason;
         }},
        {"--preview",
         {"-o", Path("ok.nc")},
         [](const std::string &path, const std::string &reason) {
             return reason.empty() ? "Cannot write " + path + ": it is a folder."
                                   : "Cannot create " + path + ": " + reason;
         }},
        {"--save-picture",
         {"--preview", Path("ok.bmp"), "-o", Path("ok.nc")},
         [](const std::string &path, const std::string &reason) {
             return "Cannot save the picture \"" + path + "\": " +
                    (reason.empty() ? std::string("Filename refers to a directory.") : reason);
         }},
    };
    for (const auto &output : outputs) {
        for (const auto &t : targets) {
            SCOPED_TRACE(std::string(output.option) + ", " + t.kind);
            if (t.target.empty()) {
                continue; // no folder on this machine refuses root
            }
            const auto before = Contents(dir);
            std::vector<std::string> args = {goodPicture,      "--size-x", "0.5",
                                             "--size-y",       "0.3",      output.option,
                                             t.target.string()};
            args.insert(args.end(), output.rest.begin(), output.rest.end());
            EXPECT_EQ(Run(args), kBatchFailed);
            EXPECT_EQ(err.str(),
                      "carvemark-batch: " + output.message(t.target.string(), t.reason) + "\n");
            EXPECT_EQ(Contents(dir), before);
        }
    }
}

// A full disk: the file outgrows the room part-way. The older file stays whole and no temporary
// file is left.
TEST_F(BadInputTest, AFullDiskKeepsTheOlderFiles)
{
    const struct {
        const char *option;
        std::vector<std::string> rest;
        std::string message;
    } outputs[] = {
        {"-o", {}, "Cannot write " + Path("old.nc") + ": File too large."},
        {"--preview",
         {"-o", Path("new.nc")},
         "Cannot write " + Path("old.bmp") + ": File too large."},
        {"--save-picture",
         {"-o", Path("new.nc")},
         "Cannot save the picture \"" + Path("old.bmp") + "\": File too large."},
    };
    for (const auto &output : outputs) {
        SCOPED_TRACE(output.option);
        const auto before = Contents(dir);
        std::vector<std::string> args = {
            goodPicture,
            "--size-x",
            "3",
            "--size-y",
            "3",
            "--cutter",
            "0.0625",
            output.option,
            std::string(output.option) == "-o" ? Path("old.nc") : Path("old.bmp")};
        args.insert(args.end(), output.rest.begin(), output.rest.end());
        int status = -1;
        // The program, the preview and a 20 x 12 picture are all larger than 512 bytes.
        WithFileSizeLimit(512, [&] { status = Run(args); });
        EXPECT_EQ(status, kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + output.message + "\n");
        EXPECT_EQ(Contents(dir), before);
    }
}

// Texts the window's boxes accept (they convert) but a job may not be able to use. Over a black
// picture the first cut shows the depth: Z is minus the depth.
TEST_F(BadInputTest, TextsTheBoxesAcceptButAJobCannotUse)
{
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    const std::string picture = Write("black.bmp", ImageBytes(black, "BMP"));
    const std::string thin = " must be at least 0.001 while ";
    const struct {
        const char *option;
        const char *text;
        std::string message;  // refused: the message; empty: a program is made
        const char *firstCut; // for a program: its first feed line
    } cases[] = {
        {"--size-x", "0",
         "Size X" + thin +
             "Size Y is larger than 0.001: the horizontal passes "
             "would never end.",
         ""},
        {"--size-x", "-1",
         "Size X" + thin +
             "Size Y is larger than 0.001: the horizontal passes "
             "would never end.",
         ""},
        {"--size-x", "1e30",
         "Cutter Diameter is too small for an area this size: the horizontal "
         "steps are below the precision of the coordinates.",
         ""},
        {"--size-x", "1e-30",
         "Size X" + thin +
             "Size Y is larger than 0.001: the horizontal "
             "passes would never end.",
         ""},
        {"--size-x", ".",
         "Size X" + thin +
             "Size Y is larger than 0.001: the horizontal passes "
             "would never end.",
         ""},
        {"--size-x", "1e", "", "G01 X0.001 Y0.001 Z-0.2"},
        {"--size-y", "0",
         "Size Y" + thin +
             "Size X is larger than 0.001: the vertical passes "
             "would never end.",
         ""},
        {"--size-y", "-1",
         "Size Y" + thin +
             "Size X is larger than 0.001: the vertical passes "
             "would never end.",
         ""},
        {"--size-y", "1e30",
         "Cutter Diameter is too small for an area this size: the horizontal "
         "steps are below the precision of the coordinates.",
         ""},
        {"--size-y", "1e-30",
         "Size Y" + thin +
             "Size X is larger than 0.001: the vertical "
             "passes would never end.",
         ""},
        {"--size-y", ".",
         "Size Y" + thin +
             "Size X is larger than 0.001: the vertical passes "
             "would never end.",
         ""},
        {"--size-y", "1e", "", "G01 X0.001 Y0.001 Z-0.2"},
        {"--depth", "0", "", "G01 X0.001 Y0.001 Z0.0"},
        {"--depth", "-1", "", "G01 X0.001 Y0.001 Z1.0"},
        {"--depth", "1e30", "Depth must lie between -1000 and 1000 inches.", ""},
        {"--depth", "1e-30", "", "G01 X0.001 Y0.001 Z0.0"},
        {"--depth", ".", "", "G01 X0.001 Y0.001 Z0.0"},
        {"--depth", "1e", "", "G01 X0.001 Y0.001 Z-1.0"},
        {"--cutter", "0", "Cutter Diameter must be greater than 0.", ""},
        {"--cutter", "-1", "Cutter Diameter must be greater than 0.", ""},
        {"--cutter", "1e30", "Cutter Diameter must be at most 1000 inches.", ""},
        {"--cutter", "1e-30",
         "Cutter Diameter is too small for an area this size: the "
         "horizontal steps are below the precision of the coordinates.",
         ""},
        {"--cutter", ".", "Cutter Diameter must be greater than 0.", ""},
        {"--cutter", "1e", "", "G01 X0.001 Y0.001 Z-0.2"},
        // Too large for a 32-bit number at all.
        {"--size-x", "1e39", "Size X is too large to use.", ""},
        {"--depth", "-1e39", "Depth is too large to use.", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        fs::remove(dir / "new.nc");
        const auto before = Contents(dir);
        const int status = Run({picture, "-o", Path("old.nc"), c.option, c.text});
        if (!c.message.empty()) {
            EXPECT_EQ(status, kBatchFailed);
            EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
            EXPECT_EQ(Contents(dir), before);
            continue;
        }
        EXPECT_EQ(status, kBatchOk) << err.str();
        EXPECT_TRUE(OnlyEstimateLine(err.str())) << err.str();
        const std::string program = ReadFile(dir / "old.nc");
        const std::string head = "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                                 "G00 Z 0.2\r\nG00 X0.001 Y0.001\r\n";
        EXPECT_EQ(program.substr(0, head.size() + std::string(c.firstCut).size() + 2),
                  head + c.firstCut + "\r\n");
        EXPECT_TRUE(program.ends_with("\r\nG00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n"));
        std::ofstream(dir / "old.nc") << "older program";
    }
}
