#pragma once
// The GRBL form of a program: what a GRBL 1.1 controller needs changed, and nothing else.

#include <optional>
#include <string>
#include <string_view>

// The line as GRBL 1.1 takes it: without its "G80" word (GRBL then refuses every axis word,
// even those of "G92 X0 Y0 Z0"); nullopt for the "%" end marker, which GRBL refuses and which
// is dropped. Any other line comes back as it is.
std::optional<std::string> GrblFormLine(std::string_view line);

// Writes the GRBL form of lines 0 to count - 1 through write, each line followed by CR LF.
// lineAt(i) gives line i as a std::string_view.
template <typename LineAt, typename Write> void WriteGrblForm(int count, LineAt lineAt, Write write)
{
    for (int i = 0; i < count; ++i) {
        const std::optional<std::string> line = GrblFormLine(lineAt(i));
        if (line) {
            write(std::string_view(*line));
            write(std::string_view("\r\n"));
        }
    }
}
