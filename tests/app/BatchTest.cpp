/*
 * Drives the carvemark-batch command line with small generated pictures, or with none, and
 * compares the status, the messages and the written bytes with fixed expected text. Tests usually
 * call Run from BatchTestBase in this process, then look at out, err and the files under dir. The
 * interruption test calls RunBatch directly, so that it can hand over its own interrupt value. The
 * tests named Executable start the built program instead, since its exit code or ending signal
 * shows only from outside. Refused and interrupted runs are given an output file that already
 * exists, whose old content must survive.
 */
#include "app/Batch.h"
#include "app/BatchOptions.h"
#include "tests/support/BatchRun.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

using BatchTest = BatchTestBase;

namespace {

// 300 x 10 pixels, black from column 100 to 249, white elsewhere.
QImage StripeBitmap()
{
    // At --size-x 0.3 each of the 300 columns is 0.001 in wide, so the black columns 100 to 249
    // cover X 0.1 to 0.25. The expected coordinates of both stripe tests rest on these numbers.
    QImage image(300, 10, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int x = 100; x < 250; ++x) {
        for (int y = 0; y < 10; ++y) {
            image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

// With both pass directions switched off no carving moves are made, which leaves the fixed opening
// and closing lines. Any change to a space, a line end or the order of words shows here.
TEST_F(BatchTest, WritesTheEightLineProgramsByteForByte)
{
    EXPECT_EQ(Run({"--no-picture", "-o", Path("a.nc"), "--no-horizontal", "--no-vertical"}), 0);
    EXPECT_EQ(ReadFile(dir / "a.nc"), "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                                      "G00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n");
    EXPECT_EQ(fs::file_size(dir / "a.nc"), 77u);
    // Feed and speed are written as they were typed: 15.0 gives F15.0 and 01800. gives S01800.,
    // with no reformatting. Line numbers go up by ten, and the closing percent line gets none.
    EXPECT_EQ(Run({"--no-picture", "-o", Path("b.nc"), "--no-horizontal", "--no-vertical",
                   "--n-codes", "--feed", "15.0", "--speed", "01800."}),
              0);
    EXPECT_EQ(ReadFile(dir / "b.nc"),
              "N10 G20 G40 G80 G90\r\nN20 G92 X0 Y0 Z0\r\nN30 S01800.\r\nN40 M03 F15.0\r\n"
              "N50 G00 Z.99\r\nN60 G00 X0 Y0\r\nN70 M30\r\n %\r\n");
    EXPECT_TRUE(OnlyEstimateLine(err.str())) << err.str();
}

// A BMP picture black from column 100 to 249 of 300, over an area 0.3 inch wide.
TEST_F(BatchTest, ReadsABitmapPicture)
{
    ASSERT_TRUE(StripeBitmap().save(QString::fromStdString(Path("stripe.bmp")), "BMP"));
    ASSERT_EQ(Run({Path("stripe.bmp"), "-o", Path("s.nc"), "--size-x", "0.3", "--n-codes",
                   "--no-vertical"}),
              0)
        << err.str();
    // Positions lie 1/24 in apart from X 0.001: 0.0427, 0.0843, 0.126 and so on, the last one held
    // at 0.299. Points inside a run of equal height are left out, so 0.0427 and 0.1677 do not
    // appear. X 0.126 is the first position on black and goes to Z-0.2; X 0.251 is already on
    // white and returns to Z0.0.
    const std::string expected =
        "N10 G20 G40 G80 G90\r\nN20 G92 X0 Y0 Z0\r\nN30 S1800\r\nN40 M03 F15\r\n"
        "N50 G00 Z 0.2\r\nN60 G00 X0.001 Y0.001\r\nN70 G01 X0.001 Y0.001 Z0.0\r\n"
        "N80 X0.0843 Y0.001 Z0.0\r\nN90 X0.126 Y0.001 Z-0.2\r\nN100 X0.2093 Y0.001 Z-0.2\r\n"
        "N110 X0.251 Y0.001 Z0.0\r\nN120 X0.2927 Y0.001 Z0.0\r\nN130 X0.299 Y0.001 Z0.0\r\n"
        "N140 X0.299 Y0.0427 Z0.0\r\n";
    // Just the beginning is compared, up to the step to the second pass at Y0.0427.
    EXPECT_EQ(ReadFile(dir / "s.nc").substr(0, expected.size()), expected);
}

// The same stripe carved exactly with the end mill: the cutter is down only where no white
// pixel lies within its radius (X 0.1627 to 0.1874 of the black 0.1 to 0.25), going down and up
// within one grid step of those points, and the pass is
// written as the few lines that follow that.
TEST_F(BatchTest, CarvesABitmapExactly)
{
    ASSERT_TRUE(StripeBitmap().save(QString::fromStdString(Path("stripe.bmp")), "BMP"));
    ASSERT_EQ(Run({Path("stripe.bmp"), "-o", Path("s.nc"), "--size-x", "0.3", "--n-codes",
                   "--no-vertical", "--offset", "end", "--exact"}),
              0)
        << err.str();
    // With a cutter radius of 0.0625 in, the black from 0.1 to 0.25 leaves room for the centre
    // between 0.1625 and 0.1875. The descent therefore falls between X0.1626 and X0.1627 and the
    // rise between X0.1874 and X0.1875, where the plain carving of the same stripe sloped over a
    // whole step.
    const std::string expected =
        "N10 G20 G40 G80 G90\r\nN20 G92 X0 Y0 Z0\r\nN30 S1800\r\nN40 M03 F15\r\n"
        "N50 G00 Z 0.2\r\nN60 G00 X0.001 Y0.001\r\nN70 G01 X0.001 Y0.001 Z0.0\r\n"
        "N80 X0.1626 Y0.001 Z0.0\r\nN90 X0.1627 Y0.001 Z-0.2\r\n"
        "N100 X0.1874 Y0.001 Z-0.2\r\nN110 X0.1875 Y0.001 Z0.0\r\n"
        "N120 X0.299 Y0.001 Z0.0\r\nN130 X0.299 Y0.0427 Z0.0\r\n";
    EXPECT_EQ(ReadFile(dir / "s.nc").substr(0, expected.size()), expected);
}

// A 16-bit depth map is carved exactly from its own levels: 40000 of 65535 at 0.2 deep is
// Z -0.077928, written -0.0779 (the 8-bit picture it shows, 156, would be -0.0776).
TEST_F(BatchTest, CarvesADepthMapExactlyAtItsFullPrecision)
{
    QImage image(30, 10, QImage::Format_Grayscale16);
    for (int y = 0; y < 10; ++y) {
        // scanLine gives bytes, so the row is viewed as 16-bit samples to store 40000 itself;
        // setting pixels through 8-bit colours would lose the precision under test.
        auto *row = reinterpret_cast<quint16 *>(image.scanLine(y));
        std::fill(row, row + 30, quint16(40000));
    }
    ASSERT_TRUE(image.save(QString::fromStdString(Path("level.png")), "PNG"));
    ASSERT_EQ(Run({Path("level.png"), "-o", Path("d.nc"), "--size-x", "0.3", "--size-y", "0.1",
                   "--no-vertical", "--offset", "end", "--exact"}),
              0)
        << err.str();
    // The level is the same everywhere, so a whole pass is one move from X0.001 to X0.299 at a
    // single height.
    const std::string expected = "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                                 "G00 Z 0.2\r\nG00 X0.001 Y0.001\r\nG01 X0.001 Y0.001 Z-0.0779\r\n"
                                 "X0.299 Y0.001 Z-0.0779\r\n";
    EXPECT_EQ(ReadFile(dir / "d.nc").substr(0, expected.size()), expected);
}

// Each refusal must give status 1 and exactly one message, and must leave the earlier output file
// as it was.
TEST_F(BatchTest, RefusesBadWordsWithoutTouchingTheOutput)
{
    std::ofstream(dir / "old.nc") << "keep";
    // Quoted input is cut at 80 characters, counted after escaping: the escape byte becomes 4
    // characters, [2J adds 3, and 73 of the 100 fives fill the rest before the dots.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--no-picture", "--size-x", "abc"}, "--size-x: \"abc\" is not a number."},
        // What was typed is quoted short, with control bytes escaped.
        {{"--no-picture", "--feed", "\x1b[2J" + std::string(100, '5')},
         "--feed: \"\\x1b[2J" + std::string(73, '5') +
             "...\" is not a plain decimal number (digits with at most one full stop); a "
             "controller would read it otherwise."},
        {{"--no-picture", "--offset", "ball\n"},
         "--offset takes none, end or ball, not \"ball\\x0a\"."},
        {{"--no-picture", "--feed", "1,5"},
         "--feed: \"1,5\" is not a plain decimal number (digits with at most one full stop); a "
         "controller would read it otherwise."},
        {{"--no-picture", "--along", "2"}, "--along takes a whole number from 3 to 12, not \"2\"."},
        {{"--no-picture", "--across", "13"},
         "--across takes a whole number from 2 to 12, not \"13\"."},
        {{"--no-picture", "--offset", "flat"}, "--offset takes none, end or ball, not \"flat\"."},
        {{"--no-picture", "--bogus"}, "Unknown option --bogus (see --help)."},
        {{"--no-picture", "--exact"},
         "--exact needs --offset end or --offset ball: with no offset there is no cutter shape "
         "to compensate for."},
        {{"--no-picture", "--offset", "ball", "--tolerance", "0.001"},
         "--tolerance goes with --exact."},
        {{"--no-picture", "--offset", "ball", "--exact", "--tolerance", "0.0001"},
         "--tolerance must lie between 0.0002 and 1 inch."},
        {{"--no-picture", "--depth"}, "--depth needs a value."},
        {{}, "No picture given (name one, or use --no-picture; see --help)."},
        {{"--no-picture", "--cutter", "0"}, "Cutter Diameter must be greater than 0."},
        {{"--no-picture", "--size-x", "-1"},
         "Size X must be at least 0.001 while Size Y is larger than 0.001: the horizontal passes "
         "would never end."},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        // The output option goes in front so that the case's own words stay last; --depth has to
        // end the line to be without its value. It also means the empty case fails for lack of a
        // picture, not of an output file.
        args.insert(args.begin(), {"-o", Path("old.nc")});
        EXPECT_EQ(Run(args), 1);
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        EXPECT_EQ(ReadFile(dir / "old.nc"), "keep");
    }
    EXPECT_EQ(Run({"--no-picture"}), 1);
    EXPECT_EQ(err.str(), "carvemark-batch: No output file given (-o OUT.nc).\n");

    EXPECT_EQ(Run({Path("missing.bmp"), "-o", Path("old.nc")}), 1);
    EXPECT_NE(err.str(), "");
    EXPECT_EQ(ReadFile(dir / "old.nc"), "keep");
    // One entry means old.nc alone: the failed runs left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    EXPECT_EQ(Run({"--no-picture", "-o", (dir / "no-folder" / "x.nc").string()}), 1);
    EXPECT_NE(err.str().find("Cannot create"), std::string::npos) << err.str();
}

// A program that hits the line limit must still be written, end properly and be told apart from
// success by its exit code.
TEST_F(BatchTest, ExecutableReportsCutShortWithExitThree)
{
    // Alternate black and white columns change the height again and again, so there are hardly any
    // runs of equal height to shorten. Each column is 0.02 / 120 = 0.000167 in wide, a third of
    // the 0.0005 in cutter, and the 20 in height needs a great many passes.
    QImage image(120, 1, QImage::Format_RGB888);
    for (int x = 0; x < 120; ++x) {
        image.setPixel(x, 0, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    ASSERT_TRUE(image.save(QString::fromStdString(Path("comb.bmp")), "BMP"));
    const std::string command = std::string(CARVEMARK_BATCH_EXE) + " " + Path("comb.bmp") + " -o " +
                                Path("long.nc") + " --size-x 0.02 --size-y 20 --cutter 0.0005 2>" +
                                Path("err.txt");
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be checked and unpacked
    // before the comparison with 3.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string program = ReadFile(dir / "long.nc");
    // Even when cut short, the program lifts the tool, returns to X0 Y0 and ends with M30, so the
    // machine is not left with the cutter in the work.
    const std::string end = "\r\nG00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n";
    ASSERT_GT(program.size(), end.size());
    EXPECT_EQ(program.substr(program.size() - end.size()), end);
    EXPECT_EQ(ReadFile(dir / "err.txt")
                  .rfind("carvemark-batch: The program reached 1,000,000 "
                         "lines and was cut short",
                         0),
              0u);

    const std::string help = std::string(CARVEMARK_BATCH_EXE) + " --help >" + Path("help.txt");
    EXPECT_EQ(std::system(help.c_str()), 0);
    EXPECT_NE(ReadFile(dir / "help.txt").find("--offset MODE"), std::string::npos);
}

// Interrupted, the run writes nothing: neither a job stopped at its turn nor files that were
// ready to be put in place.
TEST_F(BatchTest, AnInterruptedRunWritesNothing)
{
    std::ofstream(dir / "old.nc") << "older program";
    // The signal number is set before the run begins, so the outcome does not depend on timing.
    const BatchInterrupt interrupt = SIGINT;
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch({"--no-picture", "-o", Path("old.nc"), "--preview", Path("p.bmp")}, out, err,
                       false, &interrupt),
              kBatchInterrupted);
    // With no passes there is next to no carving work to stop, so this run tests the check made
    // before finished files are put in place.
    EXPECT_EQ(RunBatch({"--no-picture", "-o", Path("old.nc"), "--no-horizontal", "--no-vertical"},
                       out, err, false, &interrupt),
              kBatchInterrupted);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(ReadFile(dir / "old.nc"), "older program");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Ctrl-C or SIGTERM during a long job: the process ends by that signal, so a calling shell sees
// 130 or 143, and leaves no file and no temporary file.
TEST_F(BatchTest, ExecutableEndsByTheSignalThatInterruptsIt)
{
    // Both signals get a fresh child process. A shell reports 128 plus the signal number, hence
    // 130 for SIGINT (2) and 143 for SIGTERM (15).
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // About 400 million tool positions over a white area: seconds of work, few lines.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The argument list of execl is variadic, so the closing null needs the cast to be
            // passed as a pointer.
            execl(CARVEMARK_BATCH_EXE, CARVEMARK_BATCH_EXE, "--no-picture", "-o",
                  Path("out.nc").c_str(), "--size-x", "100", "--size-y", "100", "--cutter", "0.015",
                  static_cast<char *>(nullptr));
            // Reached only when execl fails. Without _exit the child would go on as a second copy
            // of the test process and run the remaining checks.
            _exit(127);
        }
        // Gives the child time to start and get into the job. The job has to last well beyond this
        // wait, or the child would exit normally and the WIFSIGNALED check would fail.
        usleep(300000);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 0);
    }
}

TEST_F(BatchTest, HelpListsEveryOptionOfTheTable)
{
    EXPECT_EQ(Run({"--help"}), kBatchOk);
    const std::string help = out.str();
    // The help texts with their line breaks taken out.
    std::string unwrapped;
    // A line break and the indentation after it become one space, so a default split over two
    // lines, such as "(default" and "none)", can still be found as one phrase.
    for (size_t i = 0; i < help.size(); ++i) {
        if (help[i] == '\n') {
            while (i + 1 < help.size() && help[i + 1] == ' ') {
                ++i;
            }
            unwrapped += ' ';
        } else {
            unwrapped += help[i];
        }
    }
    for (const BatchOption &option : BatchOptionTable()) {
        SCOPED_TRACE(option.name);
        // An option without an alias, argument or default has an empty string there, so testing
        // the first character is enough; a null pointer in the table would crash here.
        std::string names = *option.alias ? std::string(option.alias) + ", " : std::string();
        names += option.name;
        if (*option.argument) {
            names += std::string(" ") + option.argument;
        }
        // The text follows on the same line, or on the next one after a long name.
        const size_t at = help.find("\n  " + names);
        ASSERT_NE(at, std::string::npos);
        // The 3 skips the line break and the two spaces of indentation. A space or line break must
        // follow, otherwise the match was only the beginning of a longer name.
        const char after = help[at + 3 + names.size()];
        EXPECT_TRUE(after == ' ' || after == '\n');
        if (*option.byDefault) {
            EXPECT_NE(unwrapped.find(std::string("(default ") + option.byDefault + ")"),
                      std::string::npos);
        }
    }
    EXPECT_NE(help.find("  --offset MODE       none, end (end mill offset) or ball (ball mill "
                        "offset) (default none)\n"),
              std::string::npos)
        << help;
    EXPECT_EQ(Run({"--version"}), kBatchOk);
    EXPECT_EQ(out.str(), std::string("carvemark-batch ") + CARVEMARK_VERSION + "\n");
}
