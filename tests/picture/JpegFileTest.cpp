/*
 * Compares JpegBitmap with libjpeg's own tools. MakeJpeg has cjpeg compress a generated picture,
 * JpegBitmap decodes the file, and DecodedByDjpeg has djpeg decode the same file to a BMP, which
 * ReadBmpFile loads, so these comparisons also depend on the BMP loader. Files that cjpeg does not
 * make are built by CmykJpeg through the library or by changing bytes of a finished JPEG. The last
 * test also checks that a failed Decode leaves the bitmap as it was.
 */
#include "picture/JpegBitmap.h"
#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "picture/PictureFile.h"

#include "tests/picture/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// A picture with smooth gradients, sharp edges and noise, so that chroma upsampling, block
// smoothing and the gray dither all have work to do. PPM (colour) or PGM (gray) bytes.
std::string Netpbm(int w, int h, bool gray)
{
    std::string out = std::string(gray ? "P5\n" : "P6\n") + std::to_string(w) + " " +
                      std::to_string(h) + "\n255\n";
    // A fixed seed gives the same bytes on each run. Noise lies between -20 and 20, and edge is 0
    // or 60 in a pattern of 7 x 5 blocks, which do not line up with the 8 x 8 blocks of a JPEG.
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) % 41) - 20;
            const int edge = ((x / 7 + y / 5) % 2) * 60;
            // The divisor is at least 1, so that the 1 x 1 pictures do not divide by zero.
            // Clamping keeps the noise from wrapping a channel around.
            const int r = std::clamp(x * 255 / std::max(1, w - 1) + noise, 0, 255);
            const int g = std::clamp(y * 255 / std::max(1, h - 1) - noise + edge / 2, 0, 255);
            const int b = std::clamp(128 + edge - noise, 0, 255);
            if (gray) {
                out += char((r + g + b) / 3);
            } else {
                out += char(r);
                out += char(g);
                out += char(b);
            }
        }
    }
    return out;
}

// Writes a JPEG made by cjpeg with the given options from the test picture; returns its path.
std::string MakeJpeg(const TempFolder &dir, const std::string &name, int w, int h, bool gray,
                     const QStringList &options)
{
    const std::string source = dir.Path(name + (gray ? ".pgm" : ".ppm"));
    WriteBytes(source, Netpbm(w, h, gray));
    const std::string jpeg = dir.Path(name + ".jpg");
    RunTool(CARVEMARK_CJPEG, QStringList(options) << "-outfile" << QString::fromStdString(jpeg)
                                                  << QString::fromStdString(source));
    return jpeg;
}

// The same file decoded by djpeg with the settings the loader uses, read back as a picture.
Picture DecodedByDjpeg(const TempFolder &dir, const std::string &jpeg, bool gray,
                       bool warningsExpected = false)
{
    const std::string bmp = dir.Path("djpeg.bmp");
    QStringList args;
    if (gray) {
        args = {"-colors", "236"};
    }
    // djpeg ends with a nonzero status when it has warned, even if it wrote a picture, so a file
    // known to cause warnings needs warningsExpected.
    args += {"-bmp", "-outfile", QString::fromStdString(bmp), QString::fromStdString(jpeg)};
    RunTool(CARVEMARK_DJPEG, args, warningsExpected);
    Picture picture;
    picture.SetImage(ReadBmpFile(bmp));
    return picture;
}

// All differing pixels are counted but only the first five are printed, so a wholly wrong picture
// does not flood the output.
void ExpectSamePixels(const Picture &actual, const Picture &expected)
{
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    int differences = 0;
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            if (actual.Pixel(x, y) != expected.Pixel(x, y) && ++differences <= 5) {
                ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << actual.Pixel(x, y)
                              << " instead of " << expected.Pixel(x, y);
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// Makes a CMYK JPEG of one flat colour in memory. The order matters to libjpeg: the error handler
// is set before the compressor is created, and the input colour space before jpeg_set_defaults,
// which chooses the stored colour space from it.
std::string CmykJpeg(int w, int h)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // A null buffer makes jpeg_mem_dest allocate one, which the caller must free. buffer and size
    // are final only after jpeg_finish_compress, so the bytes are copied after that and before the
    // free.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t(w) * 4, 100);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char *>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}

// The frame header's height and width set to w x h.
std::string WithSize(std::string jpeg, int w, int h)
{
    // The marker FF C0 is followed by two bytes of length and one of precision, so the height
    // starts at offset 5 and the width at 7, high byte first: 10001 is stored as 0x27 0x11. This
    // marker belongs to baseline files; progressive ones use another, so jpeg must be a baseline
    // file.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

} // namespace

TEST(JpegFile, DecodesValueForValueAsDjpeg)
{
    const struct {
        const char *name;
        int w, h;
        bool gray;
        QStringList options;
    } cases[] = {
        {"colour 4:2:0", 333, 211, false, {"-quality", "85"}},
        {"colour 4:4:4", 333, 211, false, {"-quality", "90", "-sample", "1x1"}},
        {"colour 4:2:2", 64, 48, false, {"-sample", "2x1"}},
        {"colour progressive", 333, 211, false, {"-quality", "75", "-progressive"}},
        {"colour progressive 4:4:4", 97, 61, false, {"-progressive", "-sample", "1x1"}},
        {"colour odd 17 x 9", 17, 9, false, {}},
        {"colour 1 x 1", 1, 1, false, {}},
        {"colour with restarts", 200, 120, false, {"-restart", "1"}},
        // Progressive files whose last bits never come: here block smoothing changes pixels.
        {"colour progressive, AC bits missing", 200, 120, false, {"-scans", "colour-ac.txt"}},
        {"colour progressive, DC only", 120, 80, false, {"-scans", "colour-dc.txt"}},
        {"gray progressive, AC bits missing", 200, 120, true, {"-scans", "gray-ac.txt"}},
        {"gray", 333, 211, true, {"-quality", "85"}},
        {"gray progressive", 333, 211, true, {"-progressive"}},
        {"gray odd 17 x 9", 17, 9, true, {}},
        {"gray 1 x 1", 1, 1, true, {}},
    };
    TempFolder dir;
    // A scan line reads components: first-last coefficient, then two bit positions. "0: 1-63, 0,
    // 1" sends coefficients 1 to 63 of component 0 without their lowest bit, and no later scan
    // supplies it.
    WriteBytes(dir.Path("colour-ac.txt"),
               "0,1,2: 0-0, 0, 0;\n0: 1-63, 0, 1;\n1: 1-63, 0, 1;\n2: 1-63, 0, 1;\n");
    WriteBytes(dir.Path("colour-dc.txt"), "0,1,2: 0-0, 0, 0;\n");
    WriteBytes(dir.Path("gray-ac.txt"), "0: 0-0, 0, 0;\n0: 1-63, 0, 1;\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options = c.options;
        // The table names the scan files without a folder, because the temporary folder is created
        // after it. cjpeg needs the full path.
        for (QString &option : options) {
            if (option.endsWith(".txt")) {
                option = QString::fromStdString(dir.Path(option.toStdString()));
            }
        }
        const std::string jpeg = MakeJpeg(dir, "case", c.w, c.h, c.gray, options);
        JpegBitmap bitmap;
        bitmap.Decode(jpeg);
        const QImage &image = bitmap.Image();
        if (c.gray) {
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
            EXPECT_LE(image.colorCount(), 236);
            for (QRgb entry : image.colorTable()) {
                EXPECT_TRUE(qRed(entry) == qGreen(entry) && qGreen(entry) == qBlue(entry));
            }
        } else {
            EXPECT_EQ(image.format(), QImage::Format_RGB888);
        }
        // The image goes through Picture so that palette and RGB888 results are compared as the
        // same kind of colour value.
        Picture decoded;
        decoded.SetImage(image);
        ExpectSamePixels(decoded, DecodedByDjpeg(dir, jpeg, c.gray));
    }
}

// Entry i lies at i * 255 / 235 and is rounded, so entry 1 is 1.09, stored as 1, and entry 235 is
// exactly 255. The size is asserted before the entries are read.
TEST(JpegFile, GrayFilesUse236EvenlySpacedGrays)
{
    TempFolder dir;
    const std::string jpeg = MakeJpeg(dir, "gray", 300, 200, true, {});
    JpegBitmap bitmap;
    bitmap.Decode(jpeg);
    const QList<QRgb> table = bitmap.Image().colorTable();
    ASSERT_EQ(table.size(), 236);
    EXPECT_EQ(table.front(), qRgb(0, 0, 0));
    EXPECT_EQ(table[1], qRgb(1, 1, 1));
    EXPECT_EQ(table.back(), qRgb(255, 255, 255));
}

TEST(JpegFile, HarmlessWarningsStillLoad)
{
    // Stray bytes between two markers, as some cameras write them: libjpeg warns and goes on.
    TempFolder dir;
    std::string bytes = ReadBytes(MakeJpeg(dir, "stray", 40, 30, false, {}));
    // The stray bytes go in front of the frame header's marker, outside any segment. None of them
    // is 0xFF, which would be read as the start of a marker.
    bytes.insert(bytes.find("\xFF\xC0"), "\x01\x02\x03");
    const std::string jpeg = dir.Path("stray-bytes.jpg");
    WriteBytes(jpeg, bytes);
    JpegBitmap bitmap;
    bitmap.Decode(jpeg);
    Picture decoded;
    decoded.SetImage(bitmap.Image());
    ExpectSamePixels(decoded, DecodedByDjpeg(dir, jpeg, false, true));
}

TEST(JpegFile, RefusesUndecodableFilesAndKeepsTheOldBitmap)
{
    TempFolder dir;
    const std::string good = MakeJpeg(dir, "good", 64, 48, false, {});
    const std::string bytes = ReadBytes(good);
    std::string corrupt = bytes;
    // FF DA starts the scan, whose header is 14 bytes for three components, so 40 bytes on lies in
    // the compressed data. End-of-image markers written there cut the data short while the file
    // keeps its length. Unlike the stray bytes above, this loses pixels and must be refused.
    const std::size_t scan = bytes.find("\xFF\xDA");
    corrupt.replace(scan + 40, 4, "\xFF\xD9\xFF\xD9", 4);
    const struct {
        const char *name;
        std::string bytes;
        std::string text; // after "Cannot load the JPEG picture "<path>": "
    } cases[] = {
        {"empty", "", "Empty input file."},
        {"a BMP file", std::string("BM\x36\x00\x00\x00\x00\x00", 8) + std::string(60, '\0'),
         "Not a JPEG file: starts with 0x42 0x4d."},
        {"truncated", bytes.substr(0, bytes.size() / 2), "Premature end of JPEG file."},
        {"header only", bytes.substr(0, scan), "Premature end of JPEG file."},
        {"corrupt scan", corrupt, "Corrupt JPEG data: premature end of data segment."},
        {"CMYK", CmykJpeg(16, 8),
         "CMYK pictures are not supported; save it as an RGB or grayscale JPEG first."},
        {"over 100 megapixels", WithSize(bytes, 10001, 10000),
         "it is 10001 x 10000 pixels, larger than the 100 megapixels Carvemark can hold."},
    };
    JpegBitmap bitmap;
    bitmap.Decode(good);
    // copy() makes a deep copy, so before shares no pixels with the bitmap and cannot change along
    // with it.
    const QImage before = bitmap.Image().copy();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Path("bad.jpg");
        WriteBytes(path, c.bytes);
        try {
            bitmap.Decode(path);
            ADD_FAILURE() << "decoded";
        } catch (const PictureError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot load the JPEG picture \"" + path + "\": " + c.text);
        }
        // Checked after each failure, so the good picture must outlast the whole row of bad files,
        // including those that fail only once decoding is under way.
        EXPECT_EQ(bitmap.Image(), before);
    }
    const std::string missing = dir.Path("missing.jpg");
    EXPECT_THROW(bitmap.Decode(missing), PictureError);
}
