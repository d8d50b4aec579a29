// carvemark-batch and the machining time: the estimate after every job, --machine, --program,
// --estimate-only and --dialect grbl.

#include "app/Batch.h"
#include "tests/support/BatchRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "toolpath/EstimateText.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"

namespace fs = std::filesystem;

namespace {

// The program made when both pass directions are off, in its usual form and in the GRBL form. The
// second lacks G80 in the first line and the closing percent line; the rest is the same.
const std::string kEightLines = "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                                "G00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n";
const std::string kEightLinesGrbl = "G20 G40 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F15\r\n"
                                    "G00 Z.99\r\nG00 X0 Y0\r\nM30\r\n";

// Binary mode keeps CR and LF as given. The temporary stream is closed at the end of the
// statement, so the file is complete before a following Run reads it, and an existing file is
// replaced.
void WriteFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The estimate line of a program text on a machine, computed without the batch tool.
std::string EstimateOf(const std::string &program, const MachineSettings &machine = {})
{
    // A read error is reported with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns a string.
    const ProgramReadResult read = ReadProgram(program);
    EXPECT_EQ(read.error, "");
    return EstimateText(EstimateMachiningTime(read.program, machine), EstimateForm::Line) + "\n";
}

} // namespace

using BatchToolpathTest = BatchTestBase;

// The expected line is worked out from the file just written, so the time given for a job must
// agree with the time found by reading its program back.
TEST_F(BatchToolpathTest, PrintsTheEstimateAfterEveryJob)
{
    const std::vector<std::string> job = {"--no-picture", "--size-x", "1",  "--size-y",  "0.5",
                                          "--feed",       "60",       "-o", Path("a.nc")};
    ASSERT_EQ(Run(job), kBatchOk) << err.str();
    const std::string program = ReadFile(dir / "a.nc");
    EXPECT_EQ(err.str(), EstimateOf(program));
    EXPECT_EQ(err.str().rfind("machining time ", 0), 0u);
    EXPECT_NE(err.str().find(" s, GRBL planner); length/feed alone "), std::string::npos);

    // On another machine: its own figures.
    WriteFile(dir / "machine.txt", "Grbl 1.1h ['$' for help]\r\n$120=50.000\r\n$121=50.000\r\n"
                                   "$122=20.000 (z accel)\r\nok\r\n");
    std::vector<std::string> slow = job;
    slow.insert(slow.end(), {"--machine", Path("machine.txt")});
    ASSERT_EQ(Run(slow), kBatchOk) << err.str();
    // The settings $120, $121 and $122 are the X, Y and Z accelerations in mm/s², held at indexes
    // 0, 1 and 2. Other fields keep their defaults, as they must for settings the file does not
    // name.
    MachineSettings machine;
    machine.accelMmPerS2[0] = machine.accelMmPerS2[1] = 50;
    machine.accelMmPerS2[2] = 20;
    EXPECT_EQ(err.str(), EstimateOf(program, machine));
    // Guards the comparison above: if this job took the same time on both machines, an ignored
    // --machine would go unnoticed.
    EXPECT_NE(err.str(), EstimateOf(program));

    // --estimate-only: the same line, no program file.
    ASSERT_EQ(Run({"--no-picture", "--size-x", "1", "--size-y", "0.5", "--feed", "60",
                   "--estimate-only"}),
              kBatchOk);
    EXPECT_EQ(err.str(), EstimateOf(program));
    // --estimate-only wins over -o: the run succeeds, yet the named file is not made.
    ASSERT_EQ(Run({"--no-picture", "--estimate-only", "-o", Path("b.nc")}), kBatchOk);
    EXPECT_FALSE(fs::exists(dir / "b.nc"));
}

TEST_F(BatchToolpathTest, WritesTheGrblFormOnlyWhenAsked)
{
    ASSERT_EQ(Run({"--no-picture", "--no-horizontal", "--no-vertical", "-o", Path("a.nc")}), 0);
    EXPECT_EQ(ReadFile(dir / "a.nc"), kEightLines);
    ASSERT_EQ(Run({"--no-picture", "--no-horizontal", "--no-vertical", "-o", Path("g.nc"),
                   "--dialect", "grbl"}),
              0);
    EXPECT_EQ(ReadFile(dir / "g.nc"), kEightLinesGrbl);
    // The last run wrote the GRBL form, but its estimate equals that of the usual form, so the
    // choice of dialect does not alter the time.
    EXPECT_EQ(err.str(), EstimateOf(kEightLines));
}

// One saved program goes through four runs: read alone, written again, written in GRBL form, and
// that form read back.
TEST_F(BatchToolpathTest, ReadsAProgramInPlaceOfAPicture)
{
    // A saved program with LF line ends: estimated, listed with what GRBL refuses, and written
    // again with CR LF, or in GRBL form.
    const std::string saved = "N10 G20 G40 G80 G90\nN20 G92 X0 Y0 Z0\nN30 S1800\nN40 M03 F15\n"
                              "N50 G00 Z 0.2\nN60 G00 X0.001 Y0.001\nN70 G01 X0.001 Y0.001 Z0.0\n"
                              "N80 X1.5 Y0.001 Z-0.1\nN90 G00 Z.99\nN100 G00 X0 Y0\nN110 M30\n %\n";
    WriteFile(dir / "old.nc", saved);
    const std::string warnings =
        "carvemark-batch: warning: line 2: GRBL 1.1 rejects axis words while G80 is in force "
        "(error 31), so this G92 is not carried out and the work zero is not set\n"
        "carvemark-batch: warning: line 12: GRBL 1.1 rejects the \"%\" line (error 1); some "
        "senders drop it, others stop there\n";
    ASSERT_EQ(Run({"--program", Path("old.nc")}), kBatchOk) << err.str();
    // Warnings come first, in file order, and the estimate last.
    EXPECT_EQ(err.str(), warnings + EstimateOf(saved));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    ASSERT_EQ(Run({"--program", Path("old.nc"), "-o", Path("again.nc")}), kBatchOk);
    // Builds the expected copy by putting CR before each LF; everything else, including the odd
    // space in "Z 0.2", must come through unchanged.
    std::string crlf;
    for (char c : saved) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(ReadFile(dir / "again.nc"), crlf);
    ASSERT_EQ(Run({"--program", Path("old.nc"), "-o", Path("grbl.nc"), "--dialect", "grbl"}),
              kBatchOk);
    // Just G80 and the percent line are gone. The N numbers are kept as they were, not counted
    // afresh.
    EXPECT_EQ(ReadFile(dir / "grbl.nc"),
              "N10 G20 G40 G90\r\nN20 G92 X0 Y0 Z0\r\nN30 S1800\r\nN40 M03 F15\r\n"
              "N50 G00 Z 0.2\r\nN60 G00 X0.001 Y0.001\r\nN70 G01 X0.001 Y0.001 Z0.0\r\n"
              "N80 X1.5 Y0.001 Z-0.1\r\nN90 G00 Z.99\r\nN100 G00 X0 Y0\r\nN110 M30\r\n");
    // The GRBL form read back: nothing left that GRBL refuses, the same time.
    ASSERT_EQ(Run({"--program", Path("grbl.nc")}), kBatchOk);
    // The exact match also shows that no warning was printed this time.
    EXPECT_EQ(err.str(), EstimateOf(saved));
}

// The program is in millimetres and uses words the tool's own output lacks: comments, dwells,
// coolant and arcs given by centre or by radius.
TEST_F(BatchToolpathTest, ReadsAnotherToolsProgramWithArcsAndDwells)
{
    // Arcs stay arcs in the file written again; the refused ones are counted; the arc tolerance
    // is the machine's.
    const std::string other = "%\n(contour)\nG90 G94 G17\nG21\nS12000 M3\nG4 P2.\nM8\n"
                              "G0 X10 Y0\nG1 Z-1 F300\nG3 X0 Y10 I-10 J0\nG2 X10 Y0 R2\n"
                              "G2 X5 Y5 R1\nG3 X10 Y0 R10\nM9\nM5\nM30\n%\n";
    WriteFile(dir / "other.nc", other);
    ASSERT_EQ(Run({"--program", Path("other.nc"), "-o", Path("again.nc")}), kBatchOk);
    EXPECT_EQ(
        err.str(),
        "carvemark-batch: warning: line 1: GRBL 1.1 rejects the \"%\" line (error 1); some "
        "senders drop it, others stop there (2 lines like it)\n"
        "carvemark-batch: warning: line 11: GRBL 1.1 refuses an arc whose radius is too small "
        "for the distance between its ends (error 34), and skips the line (2 lines like "
        "it)\n" +
            EstimateOf(other));
    std::string crlf;
    for (char c : other) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // The two refused arcs are written again as well: a refusal is reported but does not change
    // the text.
    EXPECT_EQ(ReadFile(dir / "again.nc"), crlf);

    WriteFile(dir / "machine.txt", "$12=0.01\n");
    ASSERT_EQ(Run({"--program", Path("other.nc"), "--machine", Path("machine.txt")}), kBatchOk);
    MachineSettings coarse;
    coarse.arcToleranceMm = 0.01;
    // The tolerance is needed in two places: here, where arcs are divided into moves, and in the
    // settings for the estimate. For a quarter circle of radius 10, half the arc length is 7.854
    // mm; divided by sqrt(0.01 * (20 - 0.01)) = 0.447 this gives 17.6, so 17 segments. A finer
    // tolerance gives more, so reading without the second argument yields 22 more moves per arc,
    // 44 in all.
    const ProgramReadResult read = ReadProgram(other, 0.01);
    const std::string line =
        EstimateText(EstimateMachiningTime(read.program, coarse), EstimateForm::Line) + "\n";
    // Searched for rather than compared whole, because the warnings about this program come before
    // it.
    EXPECT_NE(err.str().find(line), std::string::npos) << err.str();
    // Fewer segments: 17 in place of 39 for each of the two quarter circles.
    EXPECT_EQ(read.program.moves.size() + 44, ReadProgram(other).program.moves.size());
}

// A feed with an exponent makes the time impossible to work out, so the run fails after its
// warnings and names the file, the line and the word.
TEST_F(BatchToolpathTest, SaysWhyThereIsNoEstimate)
{
    WriteFile(dir / "feed.nc", "G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F1e2\r\n");
    EXPECT_EQ(Run({"--program", Path("feed.nc")}), kBatchFailed);
    EXPECT_EQ(err.str(),
              "carvemark-batch: warning: line 2: GRBL 1.1 rejects axis words while G80 is in force "
              "(error 31), so this G92 is not carried out and the work zero is not set\n"
              "carvemark-batch: warning: line 4: the feed \"1e2\" is not a number GRBL reads\n"
              "carvemark-batch: " +
                  Path("feed.nc") +
                  ": line 4: the feed \"1e2\" is not a G-code number: M03 F1e2\n");
    // A job is not given that feed: it is refused before any program is made.
    ASSERT_EQ(Run({"--no-picture", "--no-horizontal", "--no-vertical", "--feed", "1e2", "-o",
                   Path("a.nc")}),
              kBatchFailed);
    EXPECT_FALSE(fs::exists(dir / "a.nc"));
}

// Every case must print its one message and write neither a program nor a relief.
TEST_F(BatchToolpathTest, RefusesWhatCannotBeUsed)
{
    WriteFile(dir / "old.nc", "G20 G0 X1\n");
    WriteFile(dir / "bad.txt", "$100=40\n$110=0\n");
    // A tiny acceleration once made the estimate run for hours.
    WriteFile(dir / "tiny.txt", "$122=0.000000000000000000001\n");
    // A greeting and an ok without a single setting count as no settings at all; falling back
    // silently on the defaults would give a time for the wrong machine.
    WriteFile(dir / "junk.txt", "Grbl 1.1h ['$' for help]\nok\n");
    WriteFile(dir / "empty.txt", "");
    // /dev/zero never ends, so it must be refused by its file type before any attempt to read it
    // whole.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--no-picture", "-o", Path("a.nc"), "--dialect", "linuxcnc"},
         "--dialect takes grbl, not \"linuxcnc\"."},
        {{"--no-picture", "--program", Path("old.nc")},
         "--program reads a program in place of a picture; it cannot go with a picture, "
         "--no-picture, --edit, --save-picture, --preview or --size-from-heightmap."},
        {{"--no-picture", "-o", Path("a.nc"), "--machine", Path("bad.txt")},
         Path("bad.txt") + ": line 2: must be from 1 to 1000000 mm/min: $110=0"},
        {{"--no-picture", "-o", Path("a.nc"), "--machine", Path("tiny.txt")},
         Path("tiny.txt") +
             ": line 1: must be from 0.1 to 100000 mm/s\u00b2: $122=0.000000000000000000001"},
        {{"--no-picture", "-o", Path("a.nc"), "--machine", Path("junk.txt")},
         "No GRBL settings found in " + Path("junk.txt") + "."},
        {{"--program", Path("old.nc"), "--machine", Path("empty.txt")},
         "No GRBL settings found in " + Path("empty.txt") + "."},
        {{"--program", Path("missing.nc")}, Path("missing.nc") + ": No such file or directory"},
        {{"--program", dir.string()}, dir.string() + ": not a regular file"},
        {{"--program", ""}, "--program needs a file name."},
        // The relief reads the program file as the rest does, and writes nothing when it fails.
        {{"--program", Path("missing.nc"), "--relief", Path("r.png")},
         Path("missing.nc") + ": No such file or directory"},
        {{"--program", "/dev/zero", "--relief", Path("r.png")}, "/dev/zero: not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + c.message + "\n");
        EXPECT_FALSE(fs::exists(dir / "a.nc"));
        EXPECT_FALSE(fs::exists(dir / "r.png"));
    }

    // A program file that cannot be written again leaves its relief unwritten too.
    EXPECT_EQ(Run({"--program", Path("old.nc"), "--relief", Path("r.png"), "-o",
                   Path("no-such-folder/a.nc")}),
              kBatchFailed);
    // Only the beginning is checked, as the rest of the message is not fixed here.
    EXPECT_NE(err.str().find("carvemark-batch: Cannot create " + Path("no-such-folder/a.nc")),
              std::string::npos)
        << err.str();
    // The relief itself could have been made, but the run's files go together: when the program
    // cannot be written, the picture is not left behind alone.
    EXPECT_FALSE(fs::exists(dir / "r.png"));
}

// The same unreadable file must give the same message whichever outputs are asked for, and an
// older output file must stay untouched.
TEST_F(BatchToolpathTest, AProgramThatCannotBeReadIsAnErrorWhateverElseWasAsked)
{
    // Builds little-endian UTF-16 by hand: the byte order mark, then each ASCII character followed
    // by a zero byte. The zeros are appended one by one because a plain string literal would end
    // at the first.
    std::string utf16 = "\xff\xfe";
    for (const char c : std::string("G20 G0 X1\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const struct {
        const char *kind;
        std::string bytes;
        std::string message; // after "carvemark-batch: FILE"
    } programs[] = {
        {"empty", "", ": the file holds no program."},
        {"blank", " \r\n\n\t\r\n", ": the file holds no program."},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         ": line 1: not a G-code word: \\x89PNG"},
        {"UTF-16", utf16,
         ": line 1: not a G-code word: \\xff\\xfeG\\x002\\x000\\x00 \\x00G\\x000\\x00 "
         "\\x00X\\x001\\x00"},
        // A CR alone ends a line, as it does for GRBL.
        {"one long line", "G20 G0 X1\r" + std::string(5 << 20, 'Y'),
         ": line 2: a malformed number (" + std::string(80, 'Y') + "...): " + std::string(80, 'Y') +
             "..."},
    };
    // A valid finishing program, so that a failure with --rough-program can only come from the
    // roughing file.
    WriteFile(dir / "finish.nc", "G20 G0 X1\r\n");
    const std::vector<std::vector<std::string>> asks = {
        {},
        {"-o", Path("out.nc")},
        {"-o", Path("out.nc"), "--dialect", "grbl"},
        {"--estimate-only", "-o", Path("out.nc")},
        {"--relief", Path("r.png"), "-o", Path("out.nc")},
    };
    for (const auto &p : programs) {
        WriteFile(dir / "in.nc", p.bytes);
        // Written anew for each kind of bad file, so the check below always starts from known
        // content.
        WriteFile(dir / "out.nc", "older program\r\n");
        // The same file read as the roughing program of --rough-program.
        if (std::string(p.kind) == "empty" || std::string(p.kind) == "blank") {
            SCOPED_TRACE(std::string(p.kind) + " --rough-program");
            EXPECT_EQ(Run({"--program", Path("finish.nc"), "--rough-program", Path("in.nc"),
                           "--relief", Path("r.png")}),
                      kBatchFailed);
            EXPECT_EQ(err.str(), "carvemark-batch: " + Path("in.nc") + p.message + "\n");
            EXPECT_FALSE(fs::exists(dir / "r.png"));
        }
        for (const auto &ask : asks) {
            SCOPED_TRACE(p.kind + (" " + testing::PrintToString(ask)));
            std::vector<std::string> args = {"--program", Path("in.nc")};
            args.insert(args.end(), ask.begin(), ask.end());
            EXPECT_EQ(Run(args), kBatchFailed);
            EXPECT_EQ(err.str(), "carvemark-batch: " + Path("in.nc") + p.message + "\n");
            EXPECT_EQ(ReadFile(dir / "out.nc"), "older program\r\n");
            EXPECT_FALSE(fs::exists(dir / "r.png"));
        }
    }
}

// Settings saved as UTF-16 are accepted, although a program in that encoding is refused.
TEST_F(BatchToolpathTest, ReadsAUtf16SettingsFile)
{
    std::string utf16 = "\xff\xfe";
    for (const char c : std::string("$120=50\r\n$121=50\r\n$122=20\r\nok\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteFile(dir / "machine.txt", utf16);
    WriteFile(dir / "old.nc", kEightLines);
    ASSERT_EQ(Run({"--program", Path("old.nc"), "--machine", Path("machine.txt")}), kBatchOk)
        << err.str();
    MachineSettings machine;
    machine.accelMmPerS2[0] = machine.accelMmPerS2[1] = 50;
    machine.accelMmPerS2[2] = 20;
    // The estimate is worked out with accelerations 50, 50 and 20, so it matches only if the
    // values were really read from the UTF-16 text. Both warnings concern the program, not the
    // settings.
    EXPECT_EQ(err.str(), "carvemark-batch: warning: line 2: GRBL 1.1 rejects axis words while G80 "
                         "is in force (error 31), so this G92 is not carried out and the work "
                         "zero is not set\ncarvemark-batch: warning: line 8: GRBL 1.1 rejects the "
                         "\"%\" line (error 1); some senders drop it, others stop there\n" +
                             EstimateOf(kEightLines, machine));
}

// Running out of memory must end in an ordinary failure with a message naming the file and its
// size, not in a crash.
TEST_F(BatchToolpathTest, OutOfMemorySaysWhatCouldNotBeHeld)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // A 400 MB program file (sparse: no disk is used) read by a process allowed 300 MB.
    std::ofstream(Path("huge.nc")).close();
    // 400u << 20 is 419,430,400 bytes, reported as 400 MB. resize_file needs an existing file,
    // which is why an empty one is created first.
    fs::resize_file(Path("huge.nc"), 400u << 20);
    // ulimit -v counts in units of 1024 bytes, so 307200 is 300 MB. It is set in the inner shell
    // and holds for that shell and the tool it starts; the test process keeps its own limit.
    const std::string command = "ulimit -v 307200; " + std::string(CARVEMARK_BATCH_EXE) +
                                " --program " + Path("huge.nc") + " -o " + Path("out.nc") + " 2>" +
                                Path("err.txt");
    const int status = std::system(("sh -c '" + command + "'").c_str());
    // An uncaught failure to allocate would end the tool by a signal, so a normal exit is checked
    // before its code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kBatchFailed);
    EXPECT_EQ(ReadFile(dir / "err.txt"),
              "carvemark-batch: " + Path("huge.nc") + ": not enough memory to hold its 400 MB\n");
    EXPECT_FALSE(fs::exists(dir / "out.nc"));
#endif
}
