/*
 * Builds small PNG files in memory, writes them to a scratch folder, loads them and checks the
 * pixels, levels and messages that come out. Most tests go through Loaded, and the tables of
 * two-pixel forms go through ExpectLoadsAs on top of it. The rule behind the expected values is
 * that 16-bit gray stays a depth map with its full levels, while the other forms become 8-bit
 * colour whose level is the red byte times 257. The last tests follow a depth map through edits, a
 * save and refused loads.
 */
#include "picture/PictureFile.h"

#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureEdit.h"
#include "picture/PictureError.h"
#include "picture/PictureLevels.h"

#include "tests/picture/TestFiles.h"
#include "tests/support/PngBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A host for RunEdit that answers every call itself with a fixed value and drops the progress
// text, so an edit runs with no window behind it.
class NoEvents : public EditHost {
public:
    int ThresholdLevel() override { return 150; }
    void ShowProgress(const std::string &) override {}
    bool ProcessMessages() override { return true; }
};

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values) {
        // Values are given as 0 to 255. The conversion keeps the low eight bits, so 200 goes in as
        // byte 0xC8 even where char is signed.
        bytes += char(v);
    }
    return bytes;
}

// A 65536 x 1 depth map holding every level once, level v at column v.
std::string EveryLevel()
{
    // One row of bare samples. As in the tables below, the rows given to PngFile leave out the
    // filter byte that PNG puts before each row.
    std::string rows;
    for (int v = 0; v < 65536; ++v) {
        rows += Sample16(v);
    }
    return PngFile(65536, 1, 16, 0, rows);
}

// Writing replaces a file of the same name, so the cases of a loop can share one. Each call fills
// a new Picture, and a PictureError from the load passes on to the caller.
Picture Loaded(const TempFolder &dir, const std::string &name, const std::string &bytes)
{
    const std::string path = dir.Path(name);
    WriteBytes(path, bytes);
    Picture picture;
    JpegBitmap jpegBitmap;
    LoadPictureFile(picture, jpegBitmap, path, {});
    return picture;
}

} // namespace

namespace {

// A PNG of two pixels, and what loading it gives: colour as the engine reads it (red + 256 green
// + 65536 blue) and the level at full precision. Alpha a over white: v * a / max + max - a,
// rounded.
struct PngForm {
    const char *name;
    std::string bytes;
    // True for 16-bit gray, with or without transparency. 16-bit colour is reduced to eight bits
    // per channel and is not a depth map.
    bool depthMap;
    // Columns 0 and 1. Blue is the high byte: 0x0080FF is red 255, green 128, blue 0.
    int colour[2];
    // For a depth map the 16-bit sample after blending, otherwise the red byte times 257, which
    // takes 255 to exactly 65535.
    int level[2];
};

void ExpectLoadsAs(const std::vector<PngForm> &cases)
{
    TempFolder dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = Loaded(dir, "form.png", c.bytes);
        // A wrong size leaves the whole helper, so the later cases are not run. The reads below
        // need both columns to exist.
        ASSERT_EQ(picture.Width(), 2);
        ASSERT_EQ(picture.Height(), 1);
        EXPECT_EQ(picture.IsDepthMap(), c.depthMap);
        // Transparency is blended into white while loading, so the image kept has no alpha left.
        EXPECT_FALSE(picture.Image().hasAlphaChannel());
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(picture.Pixel(x, 0), c.colour[x]) << x;
            EXPECT_EQ(picture.DepthLevel(x, 0), c.level[x]) << x;
        }
        // One column past the right edge and one row above the top read as -1, which no colour or
        // level can be; 0 would look like black.
        EXPECT_EQ(picture.Pixel(2, 0), -1);
        EXPECT_EQ(picture.DepthLevel(2, 0), -1);
        EXPECT_EQ(picture.DepthLevel(0, -1), -1);
    }
}

} // namespace

// Samples below eight bits are packed from the high bits down and stretched to 255. At 2 bits,
// 0x60 holds 1 and 2, times 85 gives 85 and 170; at 4 bits, 0x5F holds 5 and 15, times 17 gives 85
// and 255. A gray equal to the tRNS level counts as fully transparent and so turns white.
TEST(PngLoad, LoadsEveryGrayFormWithAlphaOverWhite)
{
    const std::vector<PngForm> cases = {
        {"8-bit gray",
         PngFile(2, 1, 8, 0, Bytes({10, 200})),
         false,
         {0x0A0A0A, 0xC8C8C8},
         {10 * 257, 200 * 257}},
        {"16-bit gray",
         PngFile(2, 1, 16, 0, Sample16(1000) + Sample16(40000)),
         true,
         {0x040404, 0x9C9C9C},
         {1000, 40000}},
        // 1000 half transparent: 1000 * 32768 / 65535 + 32767 = 33267.5; 129 shown.
        {"16-bit gray, alpha",
         PngFile(2, 1, 16, 4, Sample16(1000) + Sample16(32768) + Sample16(40000) + Sample16(65535)),
         true,
         {0x818181, 0x9C9C9C},
         {33267, 40000}},
        {"16-bit gray, level 2000 transparent",
         PngFile(2, 1, 16, 0, Sample16(1000) + Sample16(2000), PngChunk("tRNS", Sample16(2000))),
         true,
         {0x040404, 0xFFFFFF},
         {1000, 65535}},
        // 100 at alpha 128: 100 * 128 / 255 + 127 = 177.2.
        {"8-bit gray, alpha",
         PngFile(2, 1, 8, 4, Bytes({100, 128, 7, 255})),
         false,
         {0xB1B1B1, 0x070707},
         {177 * 257, 7 * 257}},
        {"1-bit gray", PngFile(2, 1, 1, 0, Bytes({0x80})), false, {0xFFFFFF, 0}, {65535, 0}},
        {"2-bit gray",
         PngFile(2, 1, 2, 0, Bytes({0x60})),
         false,
         {0x555555, 0xAAAAAA},
         {85 * 257, 170 * 257}},
        {"4-bit gray",
         PngFile(2, 1, 4, 0, Bytes({0x5F})),
         false,
         {0x555555, 0xFFFFFF},
         {85 * 257, 65535}},
    };
    ExpectLoadsAs(cases);
}

// The 16-bit colour case with alpha pins the order of the steps: red is blended at 16 bits to
// 33267 and then rounded to 129, and its level is 129 * 257 = 33153, taken from the byte and not
// from the blended value. Palette samples are indexes, so the bytes 1, 0 show the second entry
// first.
TEST(PngLoad, LoadsEveryColourFormWithAlphaOverWhite)
{
    const std::vector<PngForm> cases = {
        {"8-bit colour",
         PngFile(2, 1, 8, 2, Bytes({1, 2, 3, 255, 128, 0})),
         false,
         {0x030201, 0x0080FF},
         {257, 65535}},
        {"8-bit colour, alpha",
         PngFile(2, 1, 8, 6, Bytes({255, 0, 0, 0, 0, 0, 255, 255})),
         false,
         {0xFFFFFF, 0xFF0000},
         {65535, 0}},
        // v / 257 rounded: 1000 -> 4, 65535 -> 255, 128 -> 0, 129 -> 1.
        {"16-bit colour",
         PngFile(2, 1, 16, 2,
                 Sample16(1000) + Sample16(65535) + Sample16(128) + Sample16(129) +
                     Sample16(40000) + Sample16(0)),
         false,
         {0x00FF04, 0x009C01},
         {4 * 257, 257}},
        // Over white at 16 bits (33267, 65535, 32767), then rounded (129, 255, 127).
        {"16-bit colour, alpha",
         PngFile(2, 1, 16, 6,
                 Sample16(1000) + Sample16(65535) + Sample16(0) + Sample16(32768) + Sample16(0) +
                     Sample16(0) + Sample16(0) + Sample16(0)),
         false,
         {0x7FFF81, 0xFFFFFF},
         {129 * 257, 65535}},
        {"8-bit palette",
         PngFile(2, 1, 8, 3, Bytes({1, 0}), PngChunk("PLTE", Bytes({10, 20, 30, 200, 100, 50}))),
         false,
         {0x3264C8, 0x1E140A},
         {200 * 257, 10 * 257}},
        // Index 1 is red at alpha 64: green and blue 0 * 64 / 255 + 191.
        {"4-bit palette, alpha",
         PngFile(2, 1, 4, 3, Bytes({0x01}),
                 PngChunk("PLTE", Bytes({10, 20, 30, 255, 0, 0})) +
                     PngChunk("tRNS", Bytes({255, 64}))),
         false,
         {0x1E140A, 0xBFBFFF},
         {10 * 257, 65535}},
    };
    ExpectLoadsAs(cases);
}

TEST(PngLoad, ADepthMapShowsItsLevelsAsEightBitGrayAndKeepsThemWhole)
{
    TempFolder dir;
    // The upper-case extension loads just as .png does.
    const Picture picture = Loaded(dir, "levels.PNG", EveryLevel());
    ASSERT_TRUE(picture.IsDepthMap());
    // What the window draws: the image as Qt paints it.
    const QImage shown = picture.Image().convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    // Stops after five wrong levels, so a general fault does not print 65536 failures.
    for (int v = 0; v < 65536 && wrong < 5; ++v) {
        // Rounds v / 257 to the nearest byte, 257 being 65535 / 255. As 257 is odd, no level lies
        // exactly halfway between two grays.
        const int gray = (v + 128) / 257;
        if (picture.DepthLevel(v, 0) != v || picture.Pixel(v, 0) != gray * 0x010101 ||
            shown.pixel(v, 0) != qRgb(gray, gray, gray)) {
            ADD_FAILURE() << "level " << v;
            ++wrong;
        }
    }
    // The edges of the rounding: 128 shows as 0, 129 as 1, 65406 as 254, 65407 as 255.
    EXPECT_EQ(picture.Pixel(128, 0), 0);
    EXPECT_EQ(picture.Pixel(129, 0), 0x010101);
    EXPECT_EQ(picture.Pixel(65406, 0), 0xFEFEFE);
    EXPECT_EQ(picture.Pixel(65407, 0), 0xFFFFFF);
}

// Unlike DepthLevel, which stretches the red byte to 16 bits, DepthLevelsOf leaves it at 0 to 255
// and tells the scale in maxLevel. In the colour case the pixel (4, 5, 6) gives 4 and pure blue
// gives 0.
TEST(PngLoad, TheLevelsReadAtFullPrecisionAreTheMapsOwnOrTheRedByte)
{
    TempFolder dir;
    const struct {
        const char *name;
        std::string bytes;
        int maxLevel;
        std::vector<uint16_t> levels; // row 0, then row 1
    } cases[] = {
        {"16-bit gray",
         PngFile(2, 2, 16, 0, Sample16(0) + Sample16(1) + Sample16(40000) + Sample16(65535)),
         65535,
         {0, 1, 40000, 65535}},
        {"8-bit colour",
         PngFile(2, 2, 8, 2, Bytes({1, 2, 3, 4, 5, 6, 255, 0, 0, 0, 0, 255})),
         255,
         {1, 4, 255, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DepthLevels levels = DepthLevelsOf(Loaded(dir, "levels.png", c.bytes));
        EXPECT_EQ(levels.width, 2);
        EXPECT_EQ(levels.height, 2);
        EXPECT_EQ(levels.maxLevel, c.maxLevel);
        EXPECT_EQ(levels.levels, c.levels);
    }
    // A picture that was never loaded gives a width of 0 and no levels.
    const DepthLevels none = DepthLevelsOf(Picture());
    EXPECT_EQ(none.width, 0);
    EXPECT_TRUE(none.levels.empty());
}

TEST(PngLoad, AnEditOrASaveTurnsADepthMapIntoTheEightBitPictureItShows)
{
    TempFolder dir;
    const struct {
        const char *name;
        PictureEdit edit;
        int shown; // the picture after the edit, at the pixel of level 40000 (156 shown)
    } cases[] = {{"gray", PictureEdit::Gray, 156}, {"invert", PictureEdit::Invert, 99}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, because the edit changes the picture in place and ends its
        // time as a depth map.
        Picture picture = Loaded(dir, "map.png", EveryLevel());
        NoEvents host;
        RunEdit(picture, c.edit, host);
        EXPECT_FALSE(picture.IsDepthMap());
        EXPECT_EQ(picture.Pixel(40000, 0), c.shown * 0x010101);
        // The original 40000 is gone: the level now comes from the shown byte, 156 * 257 = 40092
        // for gray and (255 - 156) * 257 = 25443 for invert.
        EXPECT_EQ(picture.DepthLevel(40000, 0), c.shown * 257);
    }
    // Save Picture writes the 8-bit gray it shows.
    const Picture map = Loaded(dir, "map.png", EveryLevel());
    const std::string saved = dir.Path("map.bmp");
    ASSERT_TRUE(SavePictureFile(map, saved).Ok());
    const std::string bmp = ReadBytes(saved);
    // Guards the read of byte 28. The bit count of a BMP follows 14 bytes of file header and the
    // first 14 bytes of the info header.
    ASSERT_GT(bmp.size(), 29u);
    EXPECT_EQ(std::uint8_t(bmp[28]), 8); // bits per pixel
    Picture again;
    again.SetImage(ReadBmpFile(saved));
    // Both ends, the two sides of the first rounding step, and a level from the middle.
    for (int v : {0, 128, 129, 40000, 65535}) {
        EXPECT_EQ(again.Pixel(v, 0), map.Pixel(v, 0)) << v;
    }
    EXPECT_TRUE(map.IsDepthMap()); // saving leaves the picture as it was
}

TEST(PngLoad, RefusesDamagedFilesAndKeepsThePicture)
{
    TempFolder dir;
    // In a PNG the header's width is at byte 16, its height at 20 and its checksum at 29 to 32, so
    // changing byte 30 breaks only the checksum. The cases with huge sizes keep the old checksum
    // and still expect the size message, so the size has to be refused before the checksum is.
    // Cutting 20 bytes removes the 12-byte end chunk and the tail of the chunk before it.
    const std::string good = PngFile(2, 1, 16, 0, Sample16(1000) + Sample16(40000));
    const struct {
        const char *name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "it is not a PNG file."},
        {"a BMP", "BM" + std::string(60, '\0'), "it is not a PNG file."},
        {"cut short", good.substr(0, good.size() - 20), "the file is damaged or cut short."},
        {"a wrong checksum", good.substr(0, 30) + char(good[30] ^ 0x55) + good.substr(31),
         "the file is damaged or cut short."},
        {"10 gigapixels claimed",
         good.substr(0, 16) + png_bytes::Be32(100000) + png_bytes::Be32(100000) + good.substr(24),
         "it is 100000 x 100000 pixels, larger than the 100 megapixels Carvemark can hold."},
        // Sides whose product overflows 64 bits.
        {"4 billion squared claimed",
         good.substr(0, 16) + png_bytes::Be32(4000000000u) + png_bytes::Be32(4000000000u) +
             good.substr(24),
         "it is 4000000000 x 4000000000 pixels, larger than the 100 megapixels Carvemark can "
         "hold."},
    };
    // Loaded once and handed to every failing load, so a refusal that changed it would also show
    // in the cases after it.
    Picture picture = Loaded(dir, "first.png", good);
    JpegBitmap jpegBitmap;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("bad.png");
        WriteBytes(path, c.bytes);
        try {
            LoadPictureFile(picture, jpegBitmap, path, {});
            // Reached only when the load did not throw.
            ADD_FAILURE() << "loaded";
        } catch (const PictureError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot load the PNG picture \"" + path + "\": " + c.reason);
        }
        // Checked after each refusal: both the kind of picture and its full level must survive.
        EXPECT_TRUE(picture.IsDepthMap());
        EXPECT_EQ(picture.DepthLevel(1, 0), 40000);
    }
}
