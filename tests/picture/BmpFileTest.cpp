/*
 * Builds small BMP files byte by byte, writes them to a temporary folder, loads them with
 * ReadBmpFile and compares the pixels with colours computed apart from the loader. Cases() is the
 * central table: an entry holds the stored form of a picture, a function giving the expected
 * colour at x, y and the bit depth expected after saving. The layout test takes the entries
 * through load, save and load again. The other tests check the exact texts of PictureError for
 * files that must be refused, and that a picture of exactly 100 megapixels still loads.
 */
#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"

#include "tests/picture/BmpBytes.h"
#include "tests/picture/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 0x00RRGGBB as the picture's colour red + 256 * green + 65536 * blue.
int ColorOf(std::uint32_t rgb)
{
    return int(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// The channels stay below 256 only for a small picture: at the far corner 4, 2 they are 200, 160
// and 165. With a larger kW one channel would run into the next, as red reaches 300 at x = 6.
std::uint32_t Rgb(int x, int y)
{
    return std::uint32_t((x * 50) << 16 | (y * 80) << 8 | (x * y * 20 + 5));
}

// Entry i has red i, green 255 - i and blue i / 2, so entry 9 is 0x09F604. As the channels run
// differently, swapped channels show up as wrong colours. count must not exceed 256, or 255 - i
// turns negative.
std::vector<std::uint32_t> Palette(int count)
{
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < count; ++i) {
        palette.push_back(std::uint32_t(i) << 16 | std::uint32_t(255 - i) << 8 |
                          std::uint32_t(i / 2));
    }
    return palette;
}

// A 16-bit word with 5 bits of red, green (5 or 6 bits) and blue; Qt widens each to 8 bits by
// shifting, so 31 of 31 reads as 248.
struct Word16 {
    int r, g, b;
};

// The same values serve both 16-bit layouts, because green stays below 32 and so fits in 5 bits as
// well as in 6.
Word16 Word16At(int x, int y)
{
    return {(x * 7) % 32, (y * 11) % 32, ((x + y) * 5) % 32};
}

// At y = 1 green is 11, which reads as 88 when it has 5 bits and as 44 when it has 6, so taking
// one layout for the other changes the colour.
int Color16(Word16 w, int greenBits)
{
    return (w.r << 3) | ((w.g << (8 - greenBits)) << 8) | ((w.b << 3) << 16);
}

// One stored picture with what loading it must give. expected takes y from the top whatever the
// row order in spec, so the top-down and bottom-up cases can share their functions.
struct BmpCase {
    const char *name;
    BmpSpec spec;
    std::function<int(int, int)> expected;
    int savedBits; // bits per pixel of the file Save Picture writes back
};

// At a width of 5 the uncompressed rows need padding at each depth but 32 bits: a 24-bit row has
// 15 bytes and is stored in 16. The RLE bytes and their row tables are written by hand for this
// size and must change with it.
const int kW = 5;
const int kH = 3;

std::vector<BmpCase> Cases()
{
    const auto pal2 = std::vector<std::uint32_t>{0x102030, 0xC0B0A0};
    const auto pal16 = Palette(16);
    const auto pal256 = Palette(256);
    const auto index1 = [](int x, int y) { return std::uint32_t((x + y) % 2); };
    const auto index4 = [](int x, int y) { return std::uint32_t((x + 5 * y) % 16); };
    const auto index8 = [](int x, int y) { return std::uint32_t((x * 17 + y * 50) % 256); };
    const auto word555 = [](int x, int y) {
        const Word16 w = Word16At(x, y);
        return std::uint32_t(w.r << 10 | w.g << 5 | w.b);
    };
    const auto word565 = [](int x, int y) {
        const Word16 w = Word16At(x, y);
        return std::uint32_t(w.r << 11 | w.g << 5 | w.b);
    };
    // The palette and the index function are captured by value, because the returned function is
    // called after the locals of Cases() are gone.
    const auto viaPalette = [](std::vector<std::uint32_t> palette, auto index) {
        return [palette, index](int x, int y) { return ColorOf(palette[index(x, y)]); };
    };
    const auto direct = [](int x, int y) { return ColorOf(Rgb(x, y)); };
    // RLE rows, bottom row first: runs, an absolute stretch, end of line, end of picture.
    static const std::vector<int> rle8Rows[] = {{9, 9, 9, 9, 9}, {4, 5, 6, 7, 8}, {1, 1, 1, 2, 3}};
    // The row tables are static because fromRows keeps only a pointer to them, and that pointer is
    // used after Cases() has returned.
    static const std::vector<int> rle4Rows[] = {{8, 8, 8, 9, 9}, {3, 4, 5, 6, 7}, {1, 2, 1, 2, 1}};
    // The tables list the bottom row first, as the file does, while y counts from the top, so y =
    // 0 reads rows[2].
    const auto fromRows = [pal16](const std::vector<int> *rows) {
        return [pal16, rows](int x, int y) { return ColorOf(pal16[rows[kH - 1 - y][x]]); };
    };
    // clang-format off
    return {
        {"1 bit", {kW, kH, 1, 0, pal2, {}, BmpRows(kW, kH, 1, false, index1)},
         viaPalette(pal2, index1), 1},
        {"1 bit top-down", {kW, -kH, 1, 0, pal2, {}, BmpRows(kW, kH, 1, true, index1)},
         viaPalette(pal2, index1), 1},
        {"4 bit", {kW, kH, 4, 0, pal16, {}, BmpRows(kW, kH, 4, false, index4)},
         viaPalette(pal16, index4), 4},
        {"8 bit", {kW, kH, 8, 0, pal256, {}, BmpRows(kW, kH, 8, false, index8)},
         viaPalette(pal256, index8), 8},
        {"8 bit top-down", {kW, -kH, 8, 0, pal256, {}, BmpRows(kW, kH, 8, true, index8)},
         viaPalette(pal256, index8), 8},
        {"16 bit 5-5-5", {kW, kH, 16, 0, {}, {}, BmpRows(kW, kH, 16, false, word555)},
         [](int x, int y) { return Color16(Word16At(x, y), 5); }, 24},
        {"16 bit 5-6-5 bit fields",
         {kW, kH, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, BmpRows(kW, kH, 16, false, word565)},
         [](int x, int y) { return Color16(Word16At(x, y), 6); }, 24},
        {"24 bit", {kW, kH, 24, 0, {}, {}, BmpRows(kW, kH, 24, false, Rgb)}, direct, 24},
        {"24 bit top-down", {kW, -kH, 24, 0, {}, {}, BmpRows(kW, kH, 24, true, Rgb)}, direct, 24},
        {"32 bit", {kW, kH, 32, 0, {}, {}, BmpRows(kW, kH, 32, false, Rgb)}, direct, 24},
        {"32 bit top-down", {kW, -kH, 32, 0, {}, {}, BmpRows(kW, kH, 32, true, Rgb)}, direct, 24},
        {"32 bit bit fields",
         {kW, kH, 32, 3, {}, {0xFF0000, 0xFF00, 0xFF}, BmpRows(kW, kH, 32, false, Rgb)}, direct, 24},
        {"RLE8",
         {kW, kH, 8, 1, pal16, {},
          {5, 9, 0, 0,                   // bottom row: a run of five 9s, end of line
           0, 5, 4, 5, 6, 7, 8, 0, 0, 0, // absolute 4 5 6 7 8, padded to a word; end of line
           3, 1, 1, 2, 1, 3, 0, 1}},     // runs 1 1 1, 2, 3; end of picture
         fromRows(rle8Rows), 4},
        {"RLE4",
         {kW, kH, 4, 2, pal16, {},
          {3, 0x88, 2, 0x99, 0, 0,        // 8 8 8, 9 9; end of line
           0, 5, 0x34, 0x56, 0x70, 0, 0, 0, // absolute 3 4 5 6 7, padded; end of line
           5, 0x12, 0, 1}},               // 1 2 1 2 1 alternating; end of picture
         fromRows(rle4Rows), 4},
    };
    // clang-format on
}

// The size is asserted first so that the loops stay inside the picture. A failed ASSERT leaves
// only this helper; the calling test goes on.
void ExpectPixels(const Picture &picture, const std::function<int(int, int)> &expected)
{
    ASSERT_EQ(picture.Width(), kW);
    ASSERT_EQ(picture.Height(), kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(picture.Pixel(x, y), expected(x, y)) << "at " << x << ", " << y;
        }
    }
}

// The bit depth is a little-endian 16-bit number at byte 28: 14 bytes of file header, then 14 into
// the info header. A file too short to hold it gives -1, which matches no case.
int BitsPerPixelOf(const std::string &bmp)
{
    return bmp.size() > 29 ? (std::uint8_t(bmp[28]) | std::uint8_t(bmp[29]) << 8) : -1;
}

} // namespace

TEST(BmpFile, LoadsEveryCommonLayoutAndSavesItBack)
{
    TempFolder dir;
    for (const BmpCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("in.bmp");
        WriteBytes(path, BmpBytes(c.spec));
        Picture picture;
        picture.SetImage(ReadBmpFile(path));
        ExpectPixels(picture, c.expected);

        // The saved depth need not be the loaded one: the RLE8 case has a palette of 16 colours
        // and is expected back at 4 bits. The reloaded picture is checked against the same
        // expected colours as the first.
        const std::string saved = dir.Path("saved.bmp");
        ASSERT_TRUE(SavePictureFile(picture, saved).Ok());
        EXPECT_EQ(BitsPerPixelOf(ReadBytes(saved)), c.savedBits);
        Picture again;
        again.SetImage(ReadBmpFile(saved));
        ExpectPixels(again, c.expected);
    }
}

TEST(BmpFile, ReadsTheContentAsBmpWhateverItLooksLike)
{
    TempFolder dir;
    // A JPEG renamed to .bmp is not sniffed and loaded as a JPEG: it is not a BMP file.
    const std::string path = dir.Path("photo.bmp");
    // The length 22 is given because the bytes contain zeros, at which a plain C string would end.
    WriteBytes(
        path,
        std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9",
                    22));
    try {
        ReadBmpFile(path);
        FAIL() << "a JPEG named .bmp loaded";
    } catch (const PictureError &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot load the BMP picture \"" + path + "\": it is not a BMP file.");
    }
}

TEST(BmpFile, RefusesUnreadableFilesWithAClearText)
{
    TempFolder dir;
    const BmpSpec good{kW, kH, 24, 0, {}, {}, BmpRows(kW, kH, 24, false, Rgb)};
    const std::string whole = BmpBytes(good);
    // Only the header claims 10001 x 10000 pixels; the pixel array is still that of the small
    // picture. The expected text names the size and not missing rows, so the size must be checked
    // before the pixels are read.
    BmpSpec huge = good;
    huge.width = 10001;
    huge.height = 10000;
    const struct {
        const char *name;
        std::string bytes;
        std::string text; // after "Cannot load the BMP picture "<path>": "
    } cases[] = {
        {"empty", "", "it is not a BMP file."},
        {"text", "hello, this is no picture", "it is not a BMP file."},
        {"truncated pixels", whole.substr(0, whole.size() - 20),
         "the file is cut short before its last row of pixels."},
        {"header only", whole.substr(0, 30), "Unable to read image data."},
        {"over 100 megapixels", BmpBytes(huge),
         "it is 10001 x 10000 pixels, larger than the 100 megapixels Carvemark can hold."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("bad.bmp");
        WriteBytes(path, c.bytes);
        try {
            ReadBmpFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const PictureError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot load the BMP picture \"" + path + "\": " + c.text);
        }
    }
    // A file that cannot be opened gets a different opening, "Cannot open the picture", followed
    // by the system's reason.
    const std::string missing = dir.Path("missing.bmp");
    try {
        ReadBmpFile(missing);
        ADD_FAILURE() << "loaded";
    } catch (const PictureError &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open the picture \"" + missing + "\": No such file or directory.");
    }
}

TEST(BmpFile, LoadsAHundredMegapixelPicture)
{
    // 10000 x 10000 at 24 bits: 400 MB once in memory, far over Qt's usual 128 MB limit.
    TempFolder dir;
    const std::string path = dir.Path("big.bmp");
    const int w = 10000;
    const int h = 10000;
    BmpSpec spec{w, h, 24, 0, {}, {}, {}};
    // At this width a row is 30000 bytes, a multiple of 4, so w * 3 * h needs no padding. Another
    // width might.
    spec.pixels.assign(std::size_t(w) * 3 * h, 0x80);
    spec.pixels[0] = 0x01; // bottom-left: blue 1, green 0x80, red 0x80
    WriteBytes(path, BmpBytes(spec));
    spec.pixels = {};
    Picture picture;
    picture.SetImage(ReadBmpFile(path));
    EXPECT_EQ(picture.Width(), w);
    EXPECT_EQ(picture.Height(), h);
    // Rows are stored bottom-up, so the first stored pixel is at y = h - 1 and the last one at the
    // top right. Checking both shows that the two ends of the array landed where they belong.
    EXPECT_EQ(picture.Pixel(0, h - 1), 0x018080);
    EXPECT_EQ(picture.Pixel(w - 1, 0), 0x808080);
}
