#pragma once
// Which file a path names, however it is spelt: two paths with one identity are one file.

#include <string>
#include <sys/types.h>

// The file a path leads to once its symbolic links are followed (a link that points nowhere to
// the path it points to): its folder's device and inode, or, for a file not there yet, those of
// its nearest existing folder, with the rest of the name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // The part of the name below the nearest existing file or folder, lexically normal; empty
    // when the path itself exists.
    std::string rest;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of path (relative to the working folder). Case-folding file systems are not
// looked into: "A.nc" and "a.nc" not yet there are two files.
FileIdentity IdentityOf(const std::string &path);

// path with its symbolic links followed to the file they lead to; a link that points nowhere
// gives the path it points to, and a chain too long gives the path as it is.
std::string FollowLinks(std::string path);
