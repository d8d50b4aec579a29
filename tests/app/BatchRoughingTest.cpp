// carvemark-batch's roughing: --rough-output beside -o, its settings, its machining time, and the
// finishing program left as it is.

#include "app/Batch.h"
#include "tests/support/BatchRun.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string kRose = std::string(CARVEMARK_SOURCE_DIR) + "/tests/golden/rose.jpg";

} // namespace

using BatchRoughingTest = BatchTestBase;

// The finishing program is the same bytes with the roughing as without it; the roughing program
// is written beside it, in the GRBL form when asked, and stderr gives its summary and the times
// of both programs.
TEST_F(BatchRoughingTest, WritesTheRoughingBesideTheUnchangedFinishing)
{
    const std::vector<std::string> job = {kRose, "--size-x", "2",   "--size-y",
                                          "1.5", "--offset", "ball"};
    std::vector<std::string> alone = job;
    alone.insert(alone.end(), {"-o", Path("alone.nc")});
    ASSERT_EQ(Run(alone), kBatchOk) << err.str();
    const std::string finishingLine = err.str();

    std::vector<std::string> both = job;
    both.insert(both.end(), {"-o", Path("finish.nc"), "--rough-output", Path("rough.nc"),
                             "--rough-feed", "30", "--stock", "0.02"});
    ASSERT_EQ(Run(both), kBatchOk) << err.str();
    EXPECT_EQ(ReadFile(dir / "finish.nc"), ReadFile(dir / "alone.nc"));
    const std::string rough = ReadFile(dir / "rough.nc");
    EXPECT_EQ(rough.rfind("G20 G40 G80 G90\r\nG92 X0 Y0 Z0\r\nS1800\r\nM03 F30\r\n", 0), 0u);
    EXPECT_NE(rough.find(" F15\r\n"), std::string::npos); // the plunge feed, half of 30
    EXPECT_EQ(rough.substr(rough.size() - 30), "G00 Z.99\r\nG00 X0 Y0\r\nM30\r\n %\r\n");

    // stderr: the finishing program's time as without roughing, then the roughing's.
    const std::string text = err.str();
    ASSERT_EQ(text.rfind(finishingLine, 0), 0u) << text;
    const std::string rest = text.substr(finishingLine.size());
    EXPECT_EQ(rest.rfind("roughing: 3 layers down to -0.1369 in, ", 0), 0u) << rest;
    EXPECT_NE(rest.find("\nroughing: machining time "), std::string::npos) << rest;
    EXPECT_NE(rest.find("\nroughing and finishing: machining time "), std::string::npos) << rest;

    std::vector<std::string> grbl = both;
    grbl.insert(grbl.end(), {"--dialect", "grbl", "--rough-output", Path("rough-grbl.nc")});
    ASSERT_EQ(Run(grbl), kBatchOk) << err.str();
    const std::string roughGrbl = ReadFile(dir / "rough-grbl.nc");
    EXPECT_EQ(roughGrbl.rfind("G20 G40 G90\r\n", 0), 0u);
    EXPECT_EQ(roughGrbl.find("%"), std::string::npos);
    EXPECT_EQ(roughGrbl.size(), rough.size() - 4 - 4);

    // Only the roughing asked for: the finishing job runs for its time, nothing else is written.
    ASSERT_EQ(Run({kRose, "--rough-output", Path("only.nc")}), kBatchOk) << err.str();
    EXPECT_TRUE(fs::exists(dir / "only.nc"));
    EXPECT_NE(err.str().find("roughing and finishing: "), std::string::npos);
}

// Roughing and finishing simulated in order on one block, from the picture's job or from the two
// program files: the figures of both, the block after the roughing and after both.
TEST_F(BatchRoughingTest, SimulatesTheRoughingAndTheFinishingOnOneBlock)
{
    ASSERT_EQ(Run({kRose, "--size-x", "2", "--size-y", "1.3", "--offset", "ball", "-o",
                   Path("finish.nc"), "--rough-output", Path("rough.nc"), "--rough-relief",
                   Path("rough.png"), "--relief", Path("both.png")}),
              kBatchOk)
        << err.str();
    const std::string made = err.str();
    for (const char *line :
         {"relief cutter: ball, radius 0.0625 in\n", "roughing cutter: flat, radius 0.125 in\n",
          "roughing below the protected surface: none\n", "roughing rapid cuts: 0\n",
          "\nfinishing deepest cut of a move: "}) {
        EXPECT_NE(made.find(line), std::string::npos) << line << made;
    }
    EXPECT_EQ(ReadFile(dir / "rough.png").substr(1, 3), "PNG");
    EXPECT_EQ(ReadFile(dir / "both.png").substr(1, 3), "PNG");
    EXPECT_NE(ReadFile(dir / "rough.png"), ReadFile(dir / "both.png"));

    // The same two programs read back from their files give the same figures.
    ASSERT_EQ(Run({"--program", Path("finish.nc"), "--rough-program", Path("rough.nc"), "--compare",
                   kRose, "--size-x", "2", "--size-y", "1.3", "--offset", "ball"}),
              kBatchOk)
        << err.str();
    const std::string figures = made.substr(0, made.find("machining time "));
    EXPECT_EQ(err.str().substr(0, figures.size()), figures);
}

TEST_F(BatchRoughingTest, RefusesRoughingOptionsThatCannotWork)
{
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--no-picture", "-o", "a.nc", "--stock", "0.02"},
         "The roughing options go with --rough-output (or --rough-program)."},
        {{"--no-picture", "--rough-output", "r.nc", "--rough-cutter", "1/4"},
         "--rough-cutter: \"1/4\" is not a number."},
        {{"--no-picture", "--rough-output", "r.nc", "--plunge-feed", "slow"},
         "--plunge-feed: \"slow\" is not a plain decimal number (digits with at most one full "
         "stop); a controller would read it otherwise."},
        {{"--program", "a.nc", "--rough-output", "r.nc"},
         "--rough-output makes a roughing from a picture; it cannot go with --program (use "
         "--rough-program to simulate one read from a file)."},
        {{"--no-picture", "-o", "a.nc", "--rough-program", "r.nc"},
         "--rough-program goes with --program, the finishing program."},
        {{"--no-picture", "--estimate-only", "--rough-output", "r.nc"},
         "--rough-output writes the roughing program; it cannot go with --estimate-only, which "
         "writes no program."},
        {{"--no-picture", "-o", "a.nc", "--rough-output", "r.nc", "--rough-stepover", "2"},
         "The roughing step-over must be from 0.01 to 1 (a fraction of the cutter)."},
        {{"--no-picture", "-o", "a.nc", "--rough-output", "r.nc", "--rough-cutter", "0"},
         "The roughing cutter's diameter must be from 0.001 to 1000 in."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args;
        for (const std::string &arg : c.args) {
            args.push_back(arg.size() > 3 && arg.substr(arg.size() - 3) == ".nc" ? Path(arg) : arg);
        }
        EXPECT_EQ(Run(args), kBatchFailed);
        EXPECT_EQ(err.str(), "carvemark-batch: " + std::string(c.message) + "\n");
        EXPECT_FALSE(fs::exists(dir / "a.nc"));
        EXPECT_FALSE(fs::exists(dir / "r.nc"));
    }
}
