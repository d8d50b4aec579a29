#pragma once
// Writing a file so that a failure never leaves half a file or destroys an older one.

#include <string>
#include <string_view>

#include "fileio/SaveResult.h"

// Bytes go, through a buffer, to a temporary file beside path (".NAME.PID.XXXXXX", PID this
// process's id); Commit renames it into place. A file that is not committed is removed, and one
// left by a process that is gone (killed before it could remove it) is removed by the next save
// of the same name. A symbolic link at path is followed: the file it
// points to is replaced and the link stays. A folder, device, pipe or socket at path is refused
// (Error says so) rather than replaced by a plain file.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Empty while all is well, otherwise what went wrong (the first failure is kept).
    const std::string &Error() const { return error_; }
    void Write(std::string_view bytes);
    // Flushes, syncs and closes the temporary file; nothing is in place yet. Returns the
    // outcome so far.
    SaveResult Finish();
    // Finishes and renames into place.
    SaveResult Commit();

private:
    void Flush();
    bool finished_ = false;
    void Fail(const std::string &what, int err);

    std::string path_;
    std::string target_; // path_ with its symbolic links followed
    std::string tempPath_;
    std::string error_;
    std::string buffer_;
    int fd_ = -1;
};

// Writes bytes to path through an AtomicFile.
SaveResult SaveFileBytes(const std::string &path, std::string_view bytes);
