#pragma once
// The bad-input cases that the batch tool and the window both meet, kept in one place: pictures
// that cannot be loaded, targets a save cannot write, and texts the boxes accept but a job may
// not be able to use. Each test runs them its own way and keeps its own checks.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

#include "engine/MakeNc.h"
#include "tests/support/BadFiles.h"

// A picture file that cannot be loaded, and the message it gives: failed + "\"" + path + "\": "
// + reason.
struct BadPictureCase {
    const char *kind;
    // Makes the file in the folder and returns its path.
    std::function<std::string(const std::filesystem::path &folder)> make;
    std::string failed;
    std::string reason;
    // Root reads the file whatever its permission bits say: the case is skipped as root.
    bool onlyForUsers = false;
};

inline std::string WriteBytes(const std::filesystem::path &folder, const std::string &name,
                              const std::string &bytes)
{
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
}

inline std::vector<BadPictureCase> BadPictureCases()
{
    namespace fs = std::filesystem;
    const std::string bmp = ImageBytes(SmallImage(), "BMP");
    const std::string jpeg = ImageBytes(SmallImage(), "JPG");
    const std::string png = ImageBytes(SmallImage(), "PNG");
    const std::string open = "Cannot open the picture ";
    const std::string asBmp = "Cannot load the BMP picture ";
    const std::string asJpeg = "Cannot load the JPEG picture ";
    const std::string byName = "Cannot load ";
    const std::string asPng = "Cannot load the PNG picture ";
    const std::string types =
        " is not a picture type Carvemark reads (.bmp, .jpg, .jpeg, .jpe or .png).";
    const std::string tooLarge = " pixels, larger than the 100 megapixels Carvemark can hold.";
    using Folder = const fs::path &;
    return {
        {"empty BMP", [](Folder f) { return WriteBytes(f, "empty.bmp", ""); }, asBmp,
         "it is not a BMP file."},
        {"empty JPEG", [](Folder f) { return WriteBytes(f, "empty.jpg", ""); }, asJpeg,
         "Empty input file."},
        {"truncated BMP",
         [bmp](Folder f) { return WriteBytes(f, "cut.bmp", bmp.substr(0, bmp.size() - 100)); },
         asBmp, "the file is cut short before its last row of pixels."},
        {"truncated JPEG",
         [jpeg](Folder f) { return WriteBytes(f, "cut.jpg", jpeg.substr(0, jpeg.size() / 2)); },
         asJpeg, "Premature end of JPEG file."},
        {"BMP named .jpg", [bmp](Folder f) { return WriteBytes(f, "bmp.jpg", bmp); }, asJpeg,
         "Not a JPEG file: starts with 0x42 0x4d."},
        {"JPEG named .bmp", [jpeg](Folder f) { return WriteBytes(f, "jpeg.bmp", jpeg); }, asBmp,
         "it is not a BMP file."},
        {"PNG named .bmp", [png](Folder f) { return WriteBytes(f, "png.bmp", png); }, asBmp,
         "it is not a BMP file."},
        {"PNG named .gif", [png](Folder f) { return WriteBytes(f, "scan.gif", png); }, byName,
         "the extension .gif" + types},
        {"empty PNG", [](Folder f) { return WriteBytes(f, "empty.png", ""); }, asPng,
         "it is not a PNG file."},
        {"BMP named .png", [bmp](Folder f) { return WriteBytes(f, "bmp.png", bmp); }, asPng,
         "it is not a PNG file."},
        {"truncated PNG",
         [png](Folder f) { return WriteBytes(f, "cut.png", png.substr(0, png.size() / 2)); }, asPng,
         "the file is damaged or cut short."},
        {"PNG claiming 4 gigapixels",
         [png](Folder f) { return WriteBytes(f, "huge.png", PngClaiming(png, 65500, 65500)); },
         asPng, "it is 65500 x 65500" + tooLarge},
        {"no extension", [bmp](Folder f) { return WriteBytes(f, "scan", bmp); }, byName,
         "a name without an extension" + types},
        {"BMP claiming 10 gigapixels",
         [](Folder f) { return WriteBytes(f, "huge.bmp", BmpHeaderClaiming(100000, 100000)); },
         asBmp, "it is 100000 x 100000" + tooLarge},
        {"BMP claiming 2 gigapixels, top-down",
         [](Folder f) { return WriteBytes(f, "tall.bmp", BmpHeaderClaiming(2, -1000000000)); },
         asBmp, "it is 2 x 1000000000" + tooLarge},
        // Found by fuzzing: a 29-byte file that Qt reads as 6524 x 17545 pixels, top-down.
        {"BMP whose short header Qt reads as 114 megapixels",
         [](Folder f) {
             return WriteBytes(f, "short.bmp",
                               std::string("BM2\0\0\0\0\0\0\x0c\0\0\0\xff\xff\x7e\xfc\x27\x7c\x19"
                                           "\x77\xbb\x01\0\x18\0\x0e\0\0",
                                           29));
         },
         asBmp, "it is 6524 x 17545" + tooLarge},
        {"JPEG claiming 4 gigapixels",
         [](Folder f) { return WriteBytes(f, "huge.jpg", JpegClaiming(65500, 65500)); }, asJpeg,
         "it is 65500 x 65500" + tooLarge},
        {"missing file", [](Folder f) { return (f / "missing.bmp").string(); }, open,
         "No such file or directory."},
        {"folder",
         [](Folder f) {
             fs::create_directory(f / "folder.bmp");
             return (f / "folder.bmp").string();
         },
         open, "file to open is a directory."},
        {"link to itself",
         [](Folder f) {
             fs::create_symlink("loop.jpg", f / "loop.jpg");
             return (f / "loop.jpg").string();
         },
         open, "Too many levels of symbolic links."},
        {"pipe",
         [](Folder f) {
             mkfifo((f / "pipe.bmp").c_str(), 0600);
             return (f / "pipe.bmp").string();
         },
         open, "it is not a file but a pipe or a device."},
        {"endless device",
         [](Folder f) {
             fs::create_symlink("/dev/zero", f / "zero.jpg");
             return (f / "zero.jpg").string();
         },
         open, "it is not a file but a pipe or a device."},
        {"unreadable file",
         [bmp](Folder f) {
             const std::string path = WriteBytes(f, "locked.bmp", bmp);
             fs::permissions(path, fs::perms::none);
             return path;
         },
         open, "Permission denied.", true},
    };
}

// A place a save cannot write to, with the reason the system gives, or what the writer says of
// a thing that is not a file ("it is a folder."). An empty target: no such place on this
// machine (root writes into folders whatever their permission bits say; only root makes device
// nodes). The names have an extension of their own, which the window's save commands keep.
struct UnwritableTarget {
    const char *kind;
    std::filesystem::path target;
    std::string reason;
};

inline std::vector<UnwritableTarget> UnwritableTargets(const std::filesystem::path &folder)
{
    std::filesystem::create_directory(folder / "folder.out");
    const std::filesystem::path readOnly = ReadOnlyFolder(folder / "locked");
    const std::filesystem::path pipe = folder / "pipe.out";
    const bool pipeMade = mkfifo(pipe.c_str(), 0600) == 0;
    // A node of the null device, made here: writing it would be harmless, replacing it is not.
    const std::filesystem::path device = folder / "device.out";
    const bool deviceMade = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    return {
        {"missing folder", folder / "no such folder" / "out.x", "No such file or directory."},
        {"a folder", folder / "folder.out", "it is a folder."},
        {"read-only folder", readOnly.empty() ? std::filesystem::path() : readOnly / "out.x",
         "Permission denied."},
        {"a pipe", pipeMade ? pipe : std::filesystem::path(), "it is a pipe."},
        {"a device", deviceMade ? device : std::filesystem::path(), "it is a device."},
    };
}

// The message of any save that cannot write path for reason (see UnwritableTarget).
inline std::string SaveFailure(const std::string &path, const std::string &reason)
{
    return (reason.rfind("it is ", 0) == 0 ? "Cannot write " : "Cannot create ") + path + ": " +
           reason;
}

// The message of any save that meets a full disk at path.
inline std::string FullDiskFailure(const std::string &path)
{
    return "Cannot write " + path + ": File too large.";
}

// A text the boxes keep (it converts) but a job may not be able to use.
struct JobTextCase {
    JobBox box;
    const char *text;
    std::string message;  // refused: the message; empty: a program is made
    const char *firstCut; // with a program, its first feed line over a black picture
};

inline std::vector<JobTextCase> JobTextCases()
{
    const std::string thinX = "Size X must be at least 0.001 while Size Y is larger than 0.001: "
                              "the horizontal passes would never end.";
    const std::string thinY = "Size Y must be at least 0.001 while Size X is larger than 0.001: "
                              "the vertical passes would never end.";
    const std::string fine = "Cutter Diameter is too small for an area this size: the "
                             "horizontal steps are below the precision of the coordinates.";
    const std::string noCutter = "Cutter Diameter must be greater than 0.";
    const JobBox x = JobBox::SizeX, y = JobBox::SizeY, depth = JobBox::CutDepth,
                 cutter = JobBox::CutterDiameter;
    return {
        {x, "0", thinX, ""},
        {x, "-1", thinX, ""},
        {x, "1e30", fine, ""},
        {x, "1e-30", thinX, ""},
        {x, ".", thinX, ""},
        {x, "1e", "", "G01 X0.001 Y0.001 Z-0.2"},
        {y, "0", thinY, ""},
        {y, "-1", thinY, ""},
        {y, "1e30", fine, ""},
        {y, "1e-30", thinY, ""},
        {y, ".", thinY, ""},
        {y, "1e", "", "G01 X0.001 Y0.001 Z-0.2"},
        {depth, "0", "", "G01 X0.001 Y0.001 Z0.0"},
        {depth, "-1", "", "G01 X0.001 Y0.001 Z1.0"},
        {depth, "1e30", "Depth must lie between -1000 and 1000 inches.", ""},
        {depth, "1e-30", "", "G01 X0.001 Y0.001 Z0.0"},
        {depth, ".", "", "G01 X0.001 Y0.001 Z0.0"},
        {depth, "1e", "", "G01 X0.001 Y0.001 Z-1.0"},
        {cutter, "0", noCutter, ""},
        {cutter, "-1", noCutter, ""},
        {cutter, "1e30", "Cutter Diameter must be at most 1000 inches.", ""},
        {cutter, "1e-30", fine, ""},
        {cutter, ".", noCutter, ""},
        {cutter, "1e", "", "G01 X0.001 Y0.001 Z-0.2"},
        // Too large for a 32-bit number at all.
        {x, "1e39", "Size X is too large to use: it must lie between -1000 and 1000 inches.", ""},
        {depth, "-1e39", "Depth is too large to use: it must lie between -1000 and 1000 inches.",
         ""},
    };
}
