#pragma once
// The one error that picture files and the picture workspace throw: its text is shown as it is.

#include <stdexcept>
#include <string>

class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string &text) : std::runtime_error(text) {}
};
