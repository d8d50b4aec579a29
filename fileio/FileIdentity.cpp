/*
 * Makes paths comparable: FollowLinks resolves a link at the end of the path, then IdentityOf
 * climbs to the nearest ancestor that exists and pairs its device and inode with the names climbed
 * past.
 */
#include "fileio/FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string FollowLinks(std::string path)
{
    // The bound ends a loop of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        // Some file systems report size 0 for a link, hence 4096; the spare byte makes a
        // completely filled buffer mean a possibly truncated target.
        std::string target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) {
            return path;
        }
        target.resize(size_t(n));
        // A relative target counts from the link's own folder: "a/b" leading to "c" gives "a/c".
        if (target[0] != '/') {
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) {
                target = path.substr(0, slash + 1) + target;
            }
        }
        path = target;
    }
    return path;
}

FileIdentity IdentityOf(const std::string &path)
{
    namespace fs = std::filesystem;
    fs::path existing(FollowLinks(path));
    fs::path rest;
    for (;;) {
        struct stat st;
        // A relative path climbs to empty, which stat rejects.
        const fs::path probe = existing.empty() ? fs::path(".") : existing;
        if (stat(probe.c_str(), &st) == 0) {
            return {st.st_dev, st.st_ino, rest.lexically_normal().generic_string()};
        }
        if (!existing.has_relative_path() || existing == existing.root_path()) {
            // Not even the root can be looked at: the name alone is all there is to compare.
            return {0, 0, (existing / rest).lexically_normal().generic_string()};
        }
        // "out.nc/" and "out.nc" are one name; a trailing separator leaves an empty last part.
        const fs::path name = existing.filename();
        // With only "a" there, "a/b/c" gives "c", then "b/c"; joining an empty rest would add a
        // trailing separator.
        rest = rest.empty() ? name : name / rest;
        existing = existing.parent_path();
    }
}
