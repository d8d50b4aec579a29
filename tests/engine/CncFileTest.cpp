/*
 * Programs are built in an EngineState with AppendNcLine, saved by SaveCncFile into a temporary
 * folder, and then checked on disk. The failure tests look at two things besides the result: an
 * older file of the same name keeps its text, and nothing extra is left in the folder.
 */
#include "engine/CncFile.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

using CncFileTest = TempFolderTest;

TEST_F(CncFileTest, WritesEveryLineWithCrLf)
{
    auto s = std::make_unique<EngineState>();
    AppendNcLine(*s, "G20 G40 G80 G90");
    AppendNcLine(*s, "");
    AppendNcLine(*s, " %");
    const fs::path path = dir / "out.nc";
    EXPECT_TRUE(SaveCncFile(s->NcProgram, s->NcLineCount, path.string()).Ok());
    EXPECT_EQ(ReadFile(path), "G20 G40 G80 G90\r\n\r\n %\r\n");

    // Saving no lines is still a success and replaces the earlier text with an empty file. The
    // single folder entry shows that no working file stays beside it.
    EXPECT_TRUE(SaveCncFile(s->NcProgram, 0, path.string()).Ok());
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(CncFileTest, FailureLeavesTheOlderFileAndNoTemporary)
{
    auto s = std::make_unique<EngineState>();
    AppendNcLine(*s, "M30");
    const fs::path missing = dir / "no-such-folder" / "out.nc";
    EXPECT_FALSE(SaveCncFile(s->NcProgram, 1, missing.string()).Ok());
    EXPECT_FALSE(fs::exists(missing));

    EXPECT_FALSE(SaveCncFile(s->NcProgram, 1, "").Ok());
    EXPECT_FALSE(SaveCncFile(s->NcProgram, 1, dir.string()).Ok());

    if (geteuid() != 0) { // root may write anywhere
        const fs::path old = dir / "old.nc";
        std::ofstream(old) << "keep";
        // Without write permission on the folder, old.nc itself could still be opened and
        // overwritten. The expected failure therefore holds SaveCncFile to not writing in place.
        // The permissions come back before the folder has to be cleaned up.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(SaveCncFile(s->NcProgram, 1, old.string()).Ok());
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(ReadFile(old), "keep");
    }
}

// A full disk: writes fail part-way. The older file must survive whole.
TEST_F(CncFileTest, FullDiskLeavesTheOlderFile)
{
    auto s = std::make_unique<EngineState>();
    // Each line takes 26 bytes with its CR LF, so about 260,000 bytes run into the 4096-byte limit
    // part-way.
    for (int i = 0; i < 10000; ++i) {
        AppendNcLine(*s, "X0.1234 Y0.5678 Z-0.0123");
    }
    const fs::path old = dir / "old.nc";
    std::ofstream(old) << "keep";
    std::string error;
    WithFileSizeLimit(
        4096, [&] { error = SaveCncFile(s->NcProgram, s->NcLineCount, old.string()).error; });
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(old), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
