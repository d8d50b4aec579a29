// Whole programs from a real photograph, kept as files: every fast path of the job must go on
// giving them byte for byte.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/BatchRun.h"

namespace {

const std::string kGolden = CARVEMARK_SOURCE_DIR "/tests/golden/";

using GoldenProgramTest = BatchTestBase;

} // namespace

TEST_F(GoldenProgramTest, ProgramsFromAPhotographStayByteForByte)
{
    const struct {
        const char *file;
        std::vector<std::string> options;
    } cases[] = {
        {"plain-ncodes.nc",
         {"--size-x", "1.5", "--size-y", "1", "--cutter", "0.0625", "--no-vertical", "--n-codes"}},
        {"endmill-g01.nc",
         {"--size-x", "2", "--size-y", "1.3", "--cutter", "0.125", "--along", "6", "--across", "4",
          "--offset", "end", "--g01-repeat", "--no-vertical"}},
        {"ball-both.nc",
         {"--size-x", "1.5", "--size-y", "1", "--cutter", "0.125", "--depth", "0.15", "--offset",
          "ball", "--feed", "30", "--speed", "12000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = {kGolden + "rose.jpg", "-o", Path(c.file)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(Run(args), kBatchOk) << err.str();
        const std::string made = ReadFile(dir / c.file);
        const std::string golden = ReadFile(kGolden + c.file);
        ASSERT_FALSE(golden.empty());
        EXPECT_TRUE(made == golden) << "the program differs from " << kGolden << c.file;
    }
}
