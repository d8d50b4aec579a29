// Broken and hostile input through the batch tool: every case ends at once with status 1 and one
// clear message, and no file is destroyed, half written or left behind.

#include "app/Batch.h"
#include "fileio/AtomicFile.h"
#include "tests/support/BadInputCases.h"
#include "tests/support/BatchRun.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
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
    for (const BadPictureCase &c : BadPictureCases()) {
        SCOPED_TRACE(c.kind);
        if (c.onlyForUsers && geteuid() == 0) {
            continue;
        }
        const std::string path = c.make(dir);
        const auto before = Contents(dir);
        EXPECT_EQ(Run({path, "-o", Path("old.nc"), "--preview", Path("old.bmp")}), kBatchFailed);
        EXPECT_EQ(err.str(),
                  "carvemark-batch: " + c.failed + "\"" + path + "\": " + c.reason + "\n");
        EXPECT_EQ(Contents(dir), before);
    }
}

// Each output of the tool in turn cannot be written, the other ones fine: no file is written
// or changed, and no temporary file is left.
TEST_F(BadInputTest, OutputsThatCannotBeWritten)
{
    const std::vector<UnwritableTarget> targets = UnwritableTargets(dir);
    const struct {
        const char *option;
        std::vector<std::string> rest;
    } outputs[] = {
        {"-o", {"--preview", Path("ok.bmp"), "--save-picture", Path("ok-picture.bmp")}},
        {"--preview", {"-o", Path("ok.nc")}},
        {"--save-picture", {"--preview", Path("ok.bmp"), "-o", Path("ok.nc")}},
    };
    for (const auto &output : outputs) {
        for (const auto &t : targets) {
            SCOPED_TRACE(std::string(output.option) + ", " + t.kind);
            if (t.target.empty()) {
                continue;
            }
            const auto before = Contents(dir);
            std::vector<std::string> args = {goodPicture,      "--size-x", "0.5",
                                             "--size-y",       "0.3",      output.option,
                                             t.target.string()};
            args.insert(args.end(), output.rest.begin(), output.rest.end());
            EXPECT_EQ(Run(args), kBatchFailed);
            EXPECT_EQ(err.str(),
                      "carvemark-batch: " + SaveFailure(t.target.string(), t.reason) + "\n");
            EXPECT_EQ(Contents(dir), before);
        }
    }
}

// A symbolic link as an output: the file it points to gets the bytes and the link stays, also
// when it points to a file not yet made, and through a chain of links.
TEST_F(BadInputTest, OutputsAreWrittenThroughSymbolicLinks)
{
    fs::create_directory(dir / "real");
    fs::create_symlink("real/old.nc", dir / "link.nc");
    fs::copy_file(dir / "old.nc", dir / "real" / "old.nc");
    fs::create_symlink(dir / "real" / "new.nc", dir / "dangling.nc");
    fs::create_symlink("link.nc", dir / "chain.nc");
    const std::vector<std::string> job = {goodPicture, "--size-x", "0.5", "--size-y", "0.3"};
    for (const char *name : {"link.nc", "dangling.nc", "chain.nc"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> args = job;
        args.insert(args.end(), {"-o", Path(name)});
        ASSERT_EQ(Run(args), kBatchOk) << err.str();
        EXPECT_TRUE(fs::is_symlink(dir / name));
    }
    ASSERT_EQ(Run({goodPicture, "--size-x", "0.5", "--size-y", "0.3", "-o", Path("plain.nc")}),
              kBatchOk);
    const std::string program = ReadFile(dir / "plain.nc");
    EXPECT_EQ(ReadFile(dir / "real" / "old.nc"), program);
    EXPECT_EQ(ReadFile(dir / "real" / "new.nc"), program);
    EXPECT_EQ(ReadFile(dir / "old.nc"), "older program");
    // Nothing else was made beside the links or their targets.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);
}

// A run never replaces a file it reads, nor writes two outputs to one file: it ends at once
// with status 1, and the input is as it was.
TEST_F(BadInputTest, AFileReadIsNeverAnOutputOfTheSameRun)
{
    Write("m.txt", "$100=80\n");
    Write("a.nc", "G20 G0 X1\n");
    fs::create_symlink("good.bmp", dir / "alias.bmp");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{goodPicture, "-o", goodPicture},
         "Refusing to write " + goodPicture + " (-o): it is the picture this run reads."},
        {{goodPicture, "--save-picture", Path("alias.bmp")},
         "Refusing to write " + Path("alias.bmp") +
             " (--save-picture): it is the picture this run reads."},
        {{goodPicture, "-o", Path("x.nc"), "--preview", goodPicture},
         "Refusing to write " + goodPicture + " (--preview): it is the picture this run reads."},
        {{"--program", Path("a.nc"), "--relief", Path("a.nc")},
         "Refusing to write " + Path("a.nc") +
             " (--relief): it is the program (--program) this run reads."},
        {{"--program", Path("a.nc"), "-o", Path("a.nc")},
         "Refusing to write " + Path("a.nc") +
             " (-o): it is the program (--program) this run "
             "reads."},
        {{"--no-picture", "--machine", Path("m.txt"), "-o", Path("m.txt")},
         "Refusing to write " + Path("m.txt") +
             " (-o): it is the machine settings (--machine) this run reads."},
        {{"--program", Path("a.nc"), "--relief", Path("r.png"), "--compare", goodPicture,
          "--difference", goodPicture},
         "Refusing to write " + goodPicture +
             " (--difference): it is the picture to compare (--compare) this run reads."},
        {{goodPicture, "-o", Path("x.nc"), "--preview", Path("./x.nc")},
         "Refusing to write " + Path("./x.nc") + " twice (-o and --preview)."},
        {{"--program", Path("a.nc"), "--relief", Path("r.png"), "--heightmap", Path("r.png")},
         "Refusing to write " + Path("r.png") + " twice (--relief and --heightmap)."},
        {{goodPicture, "-o", Path("x.nc"), "--rough-output", Path("x.nc")},
         "Refusing to write " + Path("x.nc") + " twice (-o and --rough-output)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto before = Contents(dir);
        EXPECT_EQ(Run(c.args), kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        EXPECT_EQ(Contents(dir), before);
    }
}

// Two outputs, or an output and an input, that are one file under different spellings: the
// names are relative, the files not yet there, or one is a link that points nowhere yet.
TEST_F(BadInputTest, OutputsAreComparedAsFilesNotAsNames)
{
    Write("a.nc", "G20 G0 X1\n");
    fs::create_symlink("out.nc", dir / "dangling.nc");
    fs::create_directory(dir / "sub");
    const std::string here = dir.filename().string();
    const std::vector<std::string> picture = {"good.bmp", "--size-x", "0.5", "--size-y", "0.3"};
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-o", "out.nc", "--rough-output", "./out.nc"},
         "Refusing to write ./out.nc twice (-o and --rough-output)."},
        {{"-o", "out.nc", "--rough-output", Path("out.nc")},
         "Refusing to write " + Path("out.nc") + " twice (-o and --rough-output)."},
        {{"-o", "out.nc", "--rough-output", "../" + here + "/out.nc"},
         "Refusing to write ../" + here + "/out.nc twice (-o and --rough-output)."},
        {{"-o", "out.nc", "--rough-output", "sub/../out.nc"},
         "Refusing to write sub/../out.nc twice (-o and --rough-output)."},
        {{"-o", Path("out.nc"), "--rough-output", Path("dangling.nc")},
         "Refusing to write " + Path("dangling.nc") + " twice (-o and --rough-output)."},
        {{"-o", "f.nc", "--preview", "./f.nc"},
         "Refusing to write ./f.nc twice (-o and --preview)."},
        {{"-o", "sub/f.nc", "--preview", Path("sub/f.nc")},
         "Refusing to write " + Path("sub/f.nc") + " twice (-o and --preview)."},
        {{"-o", "x.nc", "--save-picture", "./good.bmp"},
         "Refusing to write ./good.bmp (--save-picture): it is the picture this run reads."},
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } programCases[] = {
        {{"--program", "a.nc", "--relief", "r.png", "--heightmap", "./r.png"},
         "Refusing to write ./r.png twice (--relief and --heightmap)."},
        {{"--program", "./a.nc", "-o", "sub/../a.nc"},
         "Refusing to write sub/../a.nc (-o): it is the program (--program) this run reads."},
    };
    const fs::path saved = fs::current_path();
    fs::current_path(dir);
    const auto check = [&](const std::vector<std::string> &args, const std::string &message) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto before = Contents(dir);
        EXPECT_EQ(Run(args), kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + message + "\n");
        EXPECT_EQ(Contents(dir), before);
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = picture;
        args.insert(args.end(), c.args.begin(), c.args.end());
        check(args, c.message);
    }
    for (const auto &c : programCases) {
        check(c.args, c.message);
    }
    fs::current_path(saved);
    // Files that only look alike are two.
    EXPECT_EQ(Run({goodPicture, "--size-x", "0.5", "--size-y", "0.3", "-o", Path("sub/out.nc"),
                   "--preview", Path("out.nc")}),
              kBatchOk);
}

// A run killed while its outputs were being put in place leaves its temporary files behind. They
// carry their owner's process id; the next save of the same name removes those whose owner is
// gone, never those of a run going on beside it nor files named otherwise.
TEST_F(BadInputTest, TemporariesOfRunsThatAreGoneAreRemoved)
{
    const pid_t gone = fork();
    if (gone == 0) {
        _exit(0);
    }
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string goneId = std::to_string(gone);
    const std::string aliveId = std::to_string(getppid());
    const struct {
        std::string name;
        bool kept;
    } files[] = {
        {".out.nc." + goneId + ".a1B2c3", false},  {".out.nc." + goneId + ".zzzzzz", false},
        {".out.nc." + aliveId + ".a1B2c3", true},  {".out.nc.a1B2c3", true},
        {".out.nc." + goneId + ".a1B2c3~", true},  {".out.nc.x" + goneId + ".a1B2c3", true},
        {".other.nc." + goneId + ".a1B2c3", true},
    };
    for (const auto &f : files) {
        Write(f.name, "left over");
    }
    EXPECT_EQ(Run({goodPicture, "--size-x", "0.5", "--size-y", "0.3", "-o", Path("out.nc")}),
              kBatchOk);
    for (const auto &f : files) {
        EXPECT_EQ(fs::exists(dir / f.name), f.kept) << f.name;
    }

    // While a file is being written, its temporary name carries this process's id.
    AtomicFile file(Path("new.nc"));
    file.Write("G0 X1\r\n");
    ASSERT_TRUE(file.Finish().Ok());
    const std::string own = ".new.nc." + std::to_string(getpid()) + ".";
    int temporaries = 0;
    for (const auto &entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".new.nc.", 0) == 0) {
            ++temporaries;
            EXPECT_EQ(name.substr(0, own.size()), own);
            EXPECT_EQ(name.size(), own.size() + 6);
        }
    }
    EXPECT_EQ(temporaries, 1);
}

// Feeds and speeds are written into the programs as typed. A text GRBL or LinuxCNC would read
// otherwise is refused before anything is written: "--rough-feed 1e2" wrote "M03 F1e2", which
// GRBL reads as F1 and an unknown E word and refuses whole, so the spindle never started while
// the plunges carrying F50 ran.
TEST_F(BadInputTest, FeedAndSpeedTextsAControllerMisreadsAreRefused)
{
    const auto notPlain = [](const std::string &option, const std::string &text) {
        return option + ": \"" + text +
               "\" is not a plain decimal number (digits with at most one full stop); a "
               "controller would read it otherwise.";
    };
    const auto zero = [](const std::string &option, const std::string &text) {
        return option + " is " + text +
               ": a machine cannot run the program's cutting moves at it; give --anyway to make "
               "the program all the same.";
    };
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--feed", "1e2"}, notPlain("--feed", "1e2")},
        {{"--feed", "-1"}, notPlain("--feed", "-1")},
        {{"--feed", "1e400"}, notPlain("--feed", "1e400")},
        {{"--feed", "+15"}, notPlain("--feed", "+15")},
        {{"--feed", "1.5.0"}, notPlain("--feed", "1.5.0")},
        {{"--feed", "."}, notPlain("--feed", ".")},
        {{"--feed", "1,5"}, notPlain("--feed", "1,5")},
        {{"--feed", "15 20"}, notPlain("--feed", "15 20")},
        {{"--feed", ""}, notPlain("--feed", "")},
        {{"--feed", "123456789"},
         "--feed: \"123456789\" has more than 8 digits before the full stop."},
        {{"--feed", "0"}, zero("--feed", "0")},
        {{"--feed", "0.000"}, zero("--feed", "0.000")},
        {{"--speed", "1e3"}, notPlain("--speed", "1e3")},
        {{"--speed", "-5"}, notPlain("--speed", "-5")},
        {{"--speed", "0"}, "--speed must be above 0, not \"0\"."},
        {{"--speed", "0", "--anyway"}, "--speed must be above 0, not \"0\"."},
        {{"--rough-output", Path("r.nc"), "--rough-feed", "1e2"}, notPlain("--rough-feed", "1e2")},
        {{"--rough-output", Path("r.nc"), "--rough-feed", "-1"}, notPlain("--rough-feed", "-1")},
        {{"--rough-output", Path("r.nc"), "--rough-feed", "0"}, zero("--rough-feed", "0")},
        {{"--rough-output", Path("r.nc"), "--plunge-feed", "0"}, zero("--plunge-feed", "0")},
        {{"--rough-output", Path("r.nc"), "--plunge-feed", "-1"}, notPlain("--plunge-feed", "-1")},
        {{"--rough-output", Path("r.nc"), "--plunge-feed", "1e300"},
         notPlain("--plunge-feed", "1e300")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {goodPicture, "--size-x", "0.5",         "--size-y",
                                         "0.3",       "-o",       Path("old.nc")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto before = Contents(dir);
        EXPECT_EQ(Run(args), kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        EXPECT_EQ(Contents(dir), before);
    }

    // Plain decimal texts are written byte for byte, blanks around them left out; a feed of 0
    // with --anyway; half a small roughing feed without an exponent.
    const struct {
        std::vector<std::string> args;
        const char *speedLine;
        const char *feedLine;
        const char *plungeFeed;
    } written[] = {
        {{"--feed", "15.0"}, "S1800", "M03 F15.0", " F7.5"},
        {{"--feed", " 20 ", "--speed", "\t12000"}, "S12000", "M03 F20", " F10"},
        {{"--feed", ".5", "--speed", "12345678.9"}, "S12345678.9", "M03 F.5", " F0.25"},
        {{"--feed", "0", "--anyway"}, "S1800", "M03 F0", " F0"},
        {{"--rough-feed", "0.0001"}, "S1800", "M03 F15", " F0.00005"},
    };
    for (const auto &w : written) {
        SCOPED_TRACE(testing::PrintToString(w.args));
        std::vector<std::string> args = {goodPicture, "--size-x", "0.5",          "--size-y",
                                         "0.3",       "-o",       Path("new.nc"), "--rough-output",
                                         Path("r.nc")};
        args.insert(args.end(), w.args.begin(), w.args.end());
        ASSERT_EQ(Run(args), kBatchOk) << err.str();
        const std::string program = ReadFile(dir / "new.nc");
        EXPECT_NE(program.find(std::string("\r\n") + w.speedLine + "\r\n" + w.feedLine + "\r\n"),
                  std::string::npos)
            << program.substr(0, 80);
        const std::string roughing = ReadFile(dir / "r.nc");
        EXPECT_NE(roughing.find(std::string(w.plungeFeed) + "\r\n"), std::string::npos)
            << roughing.substr(0, 400);
    }
}

// A name is shown with what a terminal would act on escaped: a crafted file name must not send
// the terminal commands, nor a right-to-left override turn the message around.
TEST_F(BadInputTest, NamesInMessagesCannotSendTerminalCommands)
{
    const std::string crafted = Path("a\x1b[2J\x07\nb\xe2\x80\xae.bmp");
    const std::string shown = Path("a\\x1b[2J\\x07\\x0ab\\u{202e}.bmp");
    const std::vector<std::vector<std::string>> runs = {
        {crafted, "-o", Path("x.nc")},
        {"--no-picture", "-o", Path("x.nc"), "--machine", crafted},
        {"--program", crafted},
    };
    for (const auto &args : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(Run(args), kBatchFailed);
        const std::string message = err.str();
        EXPECT_NE(message.find(shown), std::string::npos) << message;
        for (size_t i = 0; i + 1 < message.size(); ++i) {
            EXPECT_GE(static_cast<unsigned char>(message[i]), 0x20) << message;
        }
        EXPECT_EQ(message.find("\xe2\x80\xae"), std::string::npos);
    }
}

// A full disk: the file outgrows the room part-way. The older files stay whole and no
// temporary file is left.
TEST_F(BadInputTest, AFullDiskKeepsTheOlderFiles)
{
    const struct {
        const char *option;
        std::vector<std::string> rest;
    } outputs[] = {
        {"-o", {}},
        {"--preview", {"-o", Path("new.nc")}},
        {"--save-picture", {"-o", Path("new.nc")}},
    };
    for (const auto &output : outputs) {
        SCOPED_TRACE(output.option);
        const auto before = Contents(dir);
        const std::string target =
            std::string(output.option) == "-o" ? Path("old.nc") : Path("old.bmp");
        std::vector<std::string> args = {goodPicture, "--size-x", "3",           "--size-y", "3",
                                         "--cutter",  "0.0625",   output.option, target};
        args.insert(args.end(), output.rest.begin(), output.rest.end());
        int status = -1;
        // The program, the preview and a 20 x 12 picture are all larger than 512 bytes.
        WithFileSizeLimit(512, [&] { status = Run(args); });
        EXPECT_EQ(status, kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + FullDiskFailure(target) + "\n");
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
    const std::map<JobBox, std::string> options = {{JobBox::SizeX, "--size-x"},
                                                   {JobBox::SizeY, "--size-y"},
                                                   {JobBox::CutDepth, "--depth"},
                                                   {JobBox::CutterDiameter, "--cutter"}};
    for (const JobTextCase &c : JobTextCases()) {
        const std::string option = options.at(c.box);
        SCOPED_TRACE(option + " " + c.text);
        const auto before = Contents(dir);
        const int status = Run({picture, "-o", Path("old.nc"), option, c.text});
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
