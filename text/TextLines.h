#pragma once
// A text read line by line: where its lines end, and the blanks between the words of a line.

#include <algorithm>
#include <cstddef>
#include <string_view>

// Whether c is a blank between words: a space or a tab. A CR is part of a line's end, which
// TextLines takes off.
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The lines of a text, each ended by LF, CR LF or the end of the text, without that ending (a
// CR that ends the text goes too); a CR anywhere else stays in its line. A text that ends with
// its last line's LF has no empty line after it; an empty text has no line. Read with a
// range-for:
//     for (const std::string_view line : TextLines(text)) { ... }
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}

    class Iterator {
    public:
        Iterator(std::string_view text, size_t start) : text_(text), start_(start) { FindEnd(); }
        std::string_view operator*() const
        {
            std::string_view line = text_.substr(start_, end_ - start_);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            return line;
        }
        Iterator &operator++()
        {
            start_ = std::min(end_ + 1, text_.size());
            FindEnd();
            return *this;
        }
        bool operator==(const Iterator &other) const { return start_ == other.start_; }

    private:
        void FindEnd() { end_ = std::min(text_.find('\n', start_), text_.size()); }

        std::string_view text_;
        size_t start_; // where the line begins
        size_t end_;   // its LF, or the end of the text
    };

    Iterator begin() const { return Iterator(text_, 0); }
    Iterator end() const { return Iterator(text_, text_.size()); }

private:
    std::string_view text_;
};
