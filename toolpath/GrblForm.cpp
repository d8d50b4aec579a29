/*
 * Drops a lone "%" line and cuts standalone G80 words, together with the blanks that set them
 * apart, out of a copy of the line.
 */
#include "toolpath/GrblForm.h"

#include "text/TextLines.h"

std::optional<std::string> GrblFormLine(std::string_view line)
{
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) {
        ++first;
    }
    size_t last = line.size();
    while (last > first && IsBlank(line[last - 1])) {
        --last;
    }
    if (last == first + 1 && line[first] == '%') {
        return std::nullopt;
    }
    std::string out(line);
    // The word G80 with what separates it from the next word.
    for (size_t at = out.find("G80"); at != std::string::npos; at = out.find("G80", at)) {
        const bool startsWord = at == 0 || IsBlank(out[at - 1]);
        const size_t end = at + 3;
        const bool endsWord = end == out.size() || IsBlank(out[end]);
        // G80 inside a longer run such as "G800" stays, and the search moves past it.
        if (!startsWord || !endsWord) {
            at = end;
            continue;
        }
        size_t cut = end;
        while (cut < out.size() && IsBlank(out[cut])) {
            ++cut;
        }
        if (cut == out.size()) {
            // The last word: the blanks before it go instead.
            while (at > 0 && IsBlank(out[at - 1])) {
                --at;
            }
        }
        // With the blanks after it gone too, "G0 G80 X1" becomes "G0 X1"; at now stands on the
        // text that closed up.
        out.erase(at, cut - at);
    }
    return out;
}
