/*
 * Checks the millcut bitmap's BMP bytes, the saving of those bytes to disk and the placement of
 * the picture on a printed page. The byte test compares one small drawing with a header and rows
 * worked out by hand. The saving tests then take MillcutBmpBytes as the expected file content, so
 * they rely on that first check. Placement is plain arithmetic and needs no folder.
 */
#include "preview/MillcutBitmap.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include <unistd.h>

namespace {

std::string Hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: where char is signed, A9 would be negative and index before the
    // digits.
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

class MillcutFile : public TempFolderTest {
protected:
    const std::filesystem::path &folder_ = dir;
};

// Numbers are little-endian: BE A9 03 00 is 0x3A9BE = 240062, the 62 bytes up to the pixels (3E)
// plus 240000 of pixels.
const char *const kHeader = "42 4D BE A9 03 00 00 00 00 00 3E 00 00 00 " // file header
                            "28 00 00 00 40 06 00 00 B0 04 00 00 01 00 01 00 "
                            "00 00 00 00 80 A9 03 00 00 00 00 00 00 00 00 00 "
                            "02 00 00 00 00 00 00 00 " // info header
                            "00 00 00 00 FF FF FF 00"; // black, white

} // namespace

TEST_F(MillcutFile, BytesAreA1BitBmpWithRowsBottomUp)
{
    MillcutBitmap bitmap;
    // Top-left corner: the pen's dot at (0, 0) leaves columns 0..1 of rows 0..1.
    bitmap.MoveTo(0, 0);
    bitmap.LineTo(0, 0);
    // Bottom-right corner: columns 1598..1599 of rows 1198..1199.
    bitmap.MoveTo(1599, 1199);
    bitmap.LineTo(1599, 1199);

    const std::string bytes = MillcutBmpBytes(bitmap);
    // Stops the test here on a wrong size, since substr(62) throws on a shorter string.
    ASSERT_EQ(bytes.size(), 62u + 240000u);
    EXPECT_EQ(Hex(bytes.substr(0, 62)), kHeader);

    std::string rows(240000, '\xFF');
    // A row is 1600 / 8 = 200 bytes, already a multiple of 4, so there is no padding. The highest
    // bit is the leftmost pixel: FC clears the last two columns, 3F the first two.
    rows[199] = rows[200 + 199] = '\xFC';         // rows 1199 and 1198
    rows[1198 * 200] = rows[1199 * 200] = '\x3F'; // rows 1 and 0
    // Compared as a bool so that a failure doesn't print 240000 bytes.
    EXPECT_EQ(bytes.substr(62) == rows, true);
}

TEST_F(MillcutFile, SavesWhateverTheExtensionAndReplacesAnOlderFile)
{
    MillcutBitmap bitmap;
    bitmap.MoveTo(10, 10);
    bitmap.LineTo(700, 500);
    const std::string expected = MillcutBmpBytes(bitmap);

    for (const char *name : {"cut.bmp", "cut.BMP", "cut.txt", "cut"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the old content is on disk
        // before the save.
        std::ofstream(path) << "an older file";
        EXPECT_TRUE(SaveMillcutPicture(bitmap, path.string()).Ok());
        EXPECT_EQ(ReadFile(path) == expected, true);
    }
    // Nothing is left beside the files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                            std::filesystem::directory_iterator()),
              4);
}

TEST_F(MillcutFile, FailureIsReportedAndLeavesNoFile)
{
    MillcutBitmap bitmap;
    const std::filesystem::path missing = folder_ / "no such folder" / "cut.bmp";
    const std::string error = SaveMillcutPicture(bitmap, missing.string()).error;
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string folderError = SaveMillcutPicture(bitmap, folder_.string()).error;
    EXPECT_NE(folderError, "");
    EXPECT_TRUE(std::filesystem::is_directory(folder_));
}

// The offset is (page - picture) / 2 with the fraction dropped: 1597 gives -3 / 2 = -1, where
// rounding down would give -2. In the last case INT_MIN - 1200 overflows a 32-bit int, though its
// half fits.
TEST(MillcutPrintPlacement, CentresTheRoundingTowardZero)
{
    const struct {
        int pageWidth, pageHeight;
        PrintPlacement at;
    } cases[] = {
        {1600, 1200, {0, 0}},
        {1599, 1200, {0, 0}},
        {1597, 1200, {-1, 0}},
        {1601, 1201, {0, 0}},
        {1598, 1197, {-1, -1}},
        {3300, 2550, {850, 675}},
        {0, 0, {-800, -600}},
        {4958, 3508, {1679, 1154}},
        {INT_MAX, INT_MIN, {1073741023, -1073742424}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pageWidth) + " x " + std::to_string(c.pageHeight));
        const PrintPlacement at = MillcutPrintPlacement(c.pageWidth, c.pageHeight);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}
