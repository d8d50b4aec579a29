#pragma once
// Writing a file so that a failure never leaves half a file or destroys an older one.

#include <string>
#include <string_view>

// Bytes go, through a buffer, to a temporary file beside path; Commit renames it into place.
// A file that is not committed is removed.
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Empty while all is well, otherwise what went wrong (the first failure is kept).
    const std::string &Error() const { return error_; }
    void Write(std::string_view bytes);
    // Flushes, closes and renames into place. Returns Error() (empty on success).
    std::string Commit();

private:
    void Flush();
    void Fail(const std::string &what, int err);

    std::string path_;
    std::string tempPath_;
    std::string error_;
    std::string buffer_;
    int fd_ = -1;
};
