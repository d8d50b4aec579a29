/*
 * Checks how a picture gets from a file into a Picture and back out. The extension alone picks the
 * reader, and a load that fails throws PictureError and leaves the picture as it was. Saving
 * writes BMP whatever the name says, and reports failure through the error text of its result
 * instead of throwing. The helpers build small BMP files in memory and flat JPEG files with the
 * cjpeg tool, all inside a temporary folder.
 */
#include "picture/PictureFile.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureError.h"

#include "tests/picture/BmpBytes.h"
#include "tests/picture/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Two pixels of one colour given as 0xRRGGBB. Picture reads the channels in the opposite order, so
// 0x336699 comes back as 0x996633.
std::string SmallBmp(std::uint32_t rgb)
{
    return BmpBytes(
        {2, 1, 24, 0, {}, {}, BmpRows(2, 1, 24, false, [rgb](int, int) { return rgb; })});
}

// A JPEG of w x h made by cjpeg from a flat PPM or PGM picture.
std::string FlatJpeg(const TempFolder &dir, const std::string &name, int w, int h, bool gray)
{
    std::string netpbm = std::string(gray ? "P5\n" : "P6\n") + std::to_string(w) + " " +
                         std::to_string(h) + "\n255\n";
    // Every sample is 200, one byte per pixel for P5 and three for P6. A flat picture lets the
    // tests expect an exact colour, 0xC8C8C8, despite lossy compression.
    netpbm += std::string(std::size_t(w) * h * (gray ? 1 : 3), char(200));
    const std::string source = dir.Path(name + ".pnm");
    WriteBytes(source, netpbm);
    const std::string jpeg = dir.Path(name);
    RunTool(CARVEMARK_CJPEG,
            {"-outfile", QString::fromStdString(jpeg), QString::fromStdString(source)});
    return jpeg;
}

// The bit count of a BMP is a little-endian 16-bit value at offset 28, so both bytes 28 and 29
// must exist. For 24 bits they are 0x18 and 0x00; a shorter file gives -1, which matches no real
// depth.
int BitsPerPixelOf(const std::string &bmp)
{
    return bmp.size() > 29 ? (std::uint8_t(bmp[28]) | std::uint8_t(bmp[29]) << 8) : -1;
}

// A host for edits that should simply run through: fixed threshold, no progress, never a stop.
class NoEvents : public EditHost {
public:
    int ThresholdLevel() override { return 150; }
    void ShowProgress(const std::string &) override {}
    bool ProcessMessages() override { return true; }
};

} // namespace

TEST(PictureFile, KindComesFromTheExtensionInAnyCase)
{
    // Kind and shown text are worked out separately: scanbmp shows bmp yet has no extension, and
    // the dot in its folder name must not count. Only the last extension decides, so
    // archive.bmp.gz is Unknown. The shown text counts characters, not UTF-8 bytes: the last three
    // of gâté take five bytes. A name shorter than three is shown whole.
    const struct {
        const char *path;
        PictureFileKind kind;
        const char *shown; // the last three characters, as the tilt box shows them
    } cases[] = {
        {"/p/dog.jpg", PictureFileKind::Jpeg, "jpg"},
        {"/p/DOG.JPG", PictureFileKind::Jpeg, "JPG"},
        {"/p/scan.jpeg", PictureFileKind::Jpeg, "peg"},
        {"/p/old.JPE", PictureFileKind::Jpeg, "JPE"},
        {"/p/photo.Bmp", PictureFileKind::Bmp, "Bmp"},
        {"/p/photo.bmp", PictureFileKind::Bmp, "bmp"},
        {"/p.jpg/scanbmp", PictureFileKind::Unknown, "bmp"},
        {"/p/logo.png", PictureFileKind::Png, "png"},
        {"/p/LOGO.PNG", PictureFileKind::Png, "PNG"},
        {"/p/logo.gif", PictureFileKind::Unknown, "gif"},
        {"/p/archive.bmp.gz", PictureFileKind::Unknown, ".gz"},
        {"ab", PictureFileKind::Unknown, "ab"},
        {"/p/été.JPG", PictureFileKind::Jpeg, "JPG"},
        {"/p/gâté", PictureFileKind::Unknown, "âté"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PictureFileKindOf(c.path), c.kind);
        EXPECT_EQ(ExtensionText(c.path), c.shown);
    }
}

TEST(PictureFile, LoadsBmpAndJpegWhateverTheLetterCase)
{
    TempFolder dir;
    const struct {
        const char *name;
        bool jpeg;
        int width;
    } cases[] = {
        {"photo.Bmp", false, 2}, {"PHOTO.BMP", false, 2}, {"dog.jpg", true, 7},
        {"DOG.JPG", true, 7},    {"scan.jpeg", true, 7},  {"old.jpe", true, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.Path(c.name);
        if (c.jpeg) {
            // Writes to the same place as path, since both are built from dir and the name.
            FlatJpeg(dir, c.name, 7, 5, false);
        } else {
            WriteBytes(path, SmallBmp(0x336699));
        }
        Picture picture;
        JpegBitmap jpegBitmap;
        int calls = 0;
        // The callback is the load's chance for events to run, so whatever it triggers must
        // already see the new picture.
        LoadPictureFile(picture, jpegBitmap, path, [&] {
            ++calls;
            EXPECT_EQ(picture.Width(), c.width); // the picture is set before events run
        });
        EXPECT_EQ(picture.Width(), c.width);
        // Only the JPEG load runs the callback; a BMP load finishes without it.
        EXPECT_EQ(calls, c.jpeg ? 1 : 0);
        if (c.jpeg) {
            EXPECT_EQ(jpegBitmap.Image().width(), 7);
            EXPECT_EQ(picture.Pixel(3, 2), 0xC8C8C8);
        } else {
            EXPECT_EQ(picture.Pixel(1, 0), 0x996633);
        }
    }
}

TEST(PictureFile, OtherNamesAndBadFilesLeaveThePictureAsItWas)
{
    TempFolder dir;
    const std::string first = dir.Path("first.bmp");
    WriteBytes(first, SmallBmp(0x112233));
    // This and the next two files hold a valid BMP, so their refusal shows that the content is not
    // used to choose a reader. The fake JPEG reaches the JPEG reader and fails on its first two
    // bytes, 0x42 0x4d, the letters BM.
    WriteBytes(dir.Path("logo.gif"), SmallBmp(0x445566));
    WriteBytes(dir.Path("scanbmp"), SmallBmp(0x445566));
    WriteBytes(dir.Path("fake.jpg"), SmallBmp(0x445566));
    WriteBytes(dir.Path("fake.bmp"), "GIF89a");
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"logo.gif", "Cannot load \"" + dir.Path("logo.gif") +
                         "\": the extension .gif is not a picture type Carvemark reads (.bmp, "
                         ".jpg, .jpeg, .jpe or .png)."},
        {"scanbmp", "Cannot load \"" + dir.Path("scanbmp") +
                        "\": a name without an extension is not a picture type Carvemark reads "
                        "(.bmp, .jpg, .jpeg, .jpe or .png)."},
        {"fake.jpg", "Cannot load the JPEG picture \"" + dir.Path("fake.jpg") +
                         "\": Not a JPEG file: starts with 0x42 0x4d."},
        {"fake.bmp",
         "Cannot load the BMP picture \"" + dir.Path("fake.bmp") + "\": it is not a BMP file."},
        {"missing.jpg",
         "Cannot open the picture \"" + dir.Path("missing.jpg") + "\": No such file or directory."},
    };
    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, first, {});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        try {
            LoadPictureFile(picture, jpegBitmap, dir.Path(c.name), [&] { ran = true; });
            // Reached only if the load did not throw; without it such a case would pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const PictureError &e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        EXPECT_FALSE(ran);
        // The first picture is still there after each failure, so a file has to be read in full
        // before the picture is replaced.
        EXPECT_EQ(picture.Width(), 2);
        EXPECT_EQ(picture.Pixel(0, 0), 0x332211);
    }
}

TEST(PictureFile, SavesInThePicturesOwnLayout)
{
    TempFolder dir;
    const struct {
        const char *name;
        bool gray;
        int bits;
    } cases[] = {{"colour.jpg", false, 24}, {"gray.jpg", true, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        JpegBitmap jpegBitmap;
        // An empty callback has to be accepted even for a JPEG, the kind whose load would run it.
        LoadPictureFile(picture, jpegBitmap, FlatJpeg(dir, c.name, 9, 4, c.gray), {});
        // Both cases save under this name, so the second save also replaces the first.
        const std::string saved = dir.Path("saved.txt"); // the extension does not matter
        ASSERT_TRUE(SavePictureFile(picture, saved).Ok());
        EXPECT_EQ(BitsPerPixelOf(ReadBytes(saved)), c.bits);
        Picture again;
        // Read with ReadBmpFile directly, because LoadPictureFile would refuse the .txt extension.
        again.SetImage(ReadBmpFile(saved));
        EXPECT_EQ(again.Pixel(8, 3), picture.Pixel(8, 3));
    }
}

TEST(PictureFile, SavesThePictureAsEditedReplacingAnOlderFile)
{
    TempFolder dir;
    const std::string source = dir.Path("red.bmp");
    WriteBytes(source, SmallBmp(0xFF0000));
    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, source, {});
    NoEvents host;
    RunEdit(picture, PictureEdit::Gray, host);
    const std::string saved = dir.Path("gray.bmp");
    // Leftover bytes of the older file must not survive the save.
    WriteBytes(saved, "an older file");
    ASSERT_TRUE(SavePictureFile(picture, saved).Ok());
    Picture again;
    again.SetImage(ReadBmpFile(saved));
    // Red alone gives 255 / 3 = 85, which is 0x55 in each channel.
    EXPECT_EQ(again.Pixel(0, 0), 0x555555);
    EXPECT_EQ(again.Pixel(1, 0), 0x555555);
    EXPECT_EQ(ReadBytes(source), SmallBmp(0xFF0000)); // the loaded file is untouched
}

TEST(PictureFile, SaveReportsWhatWentWrong)
{
    TempFolder dir;
    Picture empty;
    const std::string nothing = dir.Path("nothing.bmp");
    EXPECT_EQ(SavePictureFile(empty, nothing).error,
              "There is no picture to save: load a picture first.");
    // An empty picture has to be refused before the file is created, or an empty file would be
    // left behind.
    EXPECT_FALSE(FileExists(nothing));

    Picture picture;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    picture.SetImage(image);
    const std::string nowhere = dir.Path("no-such-folder/out.bmp");
    EXPECT_EQ(SavePictureFile(picture, nowhere).error,
              "Cannot create " + nowhere + ": No such file or directory.");
    EXPECT_FALSE(FileExists(nowhere));
}
