#pragma once
// A folder of its own for each test, removed afterwards; reading a file whole; a full disk.

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

// The bytes of the file at path; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs body with writes limited to limit bytes per file and SIGXFSZ ignored: a full disk.
inline void WithFileSizeLimit(rlim_t limit, const std::function<void()> &body)
{
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
}

// An empty folder of its own under the system's temporary folder, removed with everything in it
// when the object goes, also when a test took away the write permission of folders in it.
class TempFolder {
public:
    TempFolder()
    {
        static int made = 0;
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = test ? std::string(test->test_suite_name()) + "-" + test->name()
                                      : std::string("outside-a-test");
        path_ =
            std::filesystem::temp_directory_path() /
            ("carvemark-" + std::to_string(getpid()) + "-" + std::to_string(++made) + "-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
            if (!entry.is_symlink() && entry.is_directory()) {
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             ignored);
            }
        }
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // The path of name in the folder.
    std::string Path(const std::string &name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Each test gets the empty folder dir, removed afterwards.
class TempFolderTest : public testing::Test {
protected:
    // The path of name in the test's folder.
    std::string Path(const std::string &name) const { return folder_.Path(name); }

    TempFolder folder_;
    const std::filesystem::path dir = folder_.path();
};
