#pragma once
// What a save did, for every file the program writes.

#include <string>

// An empty error when the file is in place; otherwise a readable text of what went wrong
// (naming the file), and any older file at the path is as it was.
struct [[nodiscard]] SaveResult {
    std::string error;
    bool Ok() const { return error.empty(); }
};
