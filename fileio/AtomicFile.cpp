#include "fileio/AtomicFile.h"

#include "fileio/FileIdentity.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kBufferSize = size_t(1) << 20;

// The mode a newly created file gets: read and write for all, less the user's umask.
mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Removes the temporary files of name in folder left by runs that were killed before they could
// remove them: ".NAME.PID.XXXXXX" whose process PID is gone. A run going on beside this one keeps
// its own, and a file named otherwise is never touched.
void RemoveOrphans(const std::string &folder, const std::string &name)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir) {
        return;
    }
    const std::string start = "." + name + ".";
    while (const dirent *entry = readdir(dir)) {
        const std::string_view file = entry->d_name;
        if (file.size() <= start.size() + 7 || file.compare(0, start.size(), start) != 0) {
            continue;
        }
        // PID, a full stop, and mkstemp's six characters.
        const std::string_view rest = file.substr(start.size());
        const std::string_view digits = rest.substr(0, rest.size() - 7);
        if (rest[rest.size() - 7] != '.' || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        const pid_t pid = pid_t(std::stol(std::string(digits)));
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) {
            unlink((folder + "/" + std::string(file)).c_str());
        }
    }
    closedir(dir);
}

// Why what is at path cannot be replaced by a saved file, or empty when it can (a regular file
// or nothing). A device or a pipe would be replaced by a plain file, not written to.
std::string NotAFileToReplace(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return {};
    }
    const char *what = S_ISDIR(st.st_mode)                          ? "a folder"
                       : S_ISFIFO(st.st_mode)                       ? "a pipe"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                       : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                    : "a special file";
    return std::string("it is ") + what;
}
} // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path))
{
    if (path_.empty()) {
        error_ = "No file name was given.";
        return;
    }
    if (const std::string why = NotAFileToReplace(path_); !why.empty()) {
        error_ = "Cannot write " + path_ + ": " + why + ".";
        return;
    }
    // Messages name the path as given; the bytes go where its links lead.
    target_ = FollowLinks(path_);
    struct stat st;
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    const std::string prefix = "." + name + "." + std::to_string(getpid()) + ".";
    RemoveOrphans(folder, name);
    std::string pattern = (slash == std::string::npos ? std::string() : folder) + prefix + "XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) {
        Fail("Cannot create " + path_, errno);
        return;
    }
    tempPath_ = pattern;
    // Replacing a file keeps its permissions; a new file gets the usual ones.
    const mode_t mode = stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    fchmod(fd_, mode);
    buffer_.reserve(kBufferSize);
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
    }
}

void AtomicFile::Fail(const std::string &what, int err)
{
    if (error_.empty()) {
        error_ = what + ": " + std::strerror(err) + ".";
    }
}

void AtomicFile::Flush()
{
    size_t done = 0;
    while (done < buffer_.size() && error_.empty()) {
        const ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write " + path_, errno);
        } else {
            done += size_t(n);
        }
    }
    buffer_.clear();
}

void AtomicFile::Write(std::string_view bytes)
{
    if (!error_.empty()) {
        return;
    }
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            buffer_.assign(bytes);
            Flush();
            return;
        }
    }
    buffer_.append(bytes);
}

SaveResult AtomicFile::Finish()
{
    if (finished_) {
        return {error_};
    }
    finished_ = true;
    if (error_.empty()) {
        Flush();
    }
    if (error_.empty() && fsync(fd_) != 0 && errno != EINVAL) {
        Fail("Cannot write " + path_, errno);
    }
    if (fd_ >= 0 && close(fd_) != 0 && error_.empty()) {
        Fail("Cannot write " + path_, errno);
    }
    fd_ = -1;
    return {error_};
}

SaveResult AtomicFile::Commit()
{
    if (!Finish().Ok()) {
        return {error_};
    }
    // What is at the path may have changed since the file was begun.
    if (const std::string why = NotAFileToReplace(target_); !why.empty()) {
        error_ = "Cannot replace " + path_ + ": " + why + ".";
        return {error_};
    }
    if (rename(tempPath_.c_str(), target_.c_str()) != 0) {
        Fail("Cannot replace " + path_, errno);
    }
    if (error_.empty()) {
        tempPath_.clear();
    }
    return {error_};
}

SaveResult SaveFileBytes(const std::string &path, std::string_view bytes)
{
    AtomicFile file(path);
    file.Write(bytes);
    return file.Commit();
}
