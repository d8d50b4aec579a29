#pragma once
// A text read line by line: where its lines end, and the blanks between the words of a line.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

// Whether c is a blank between words: a space or a tab. A CR ends a line (TextLines).
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The lines of a text, each ended by LF, CR LF, a CR alone or the end of the text, without that
// ending: a controller such as GRBL ends a line at either byte, so a program saved with CR alone
// is read line by line as the machine reads it. A text that ends with its last line's ending has
// no empty line after it; an empty text has no line. Read with a range-for:
//     for (const std::string_view line : TextLines(text)) { ... }
class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}

    class Iterator {
    public:
        Iterator(std::string_view text, size_t start) : text_(text), start_(start) { FindEnd(); }
        std::string_view operator*() const { return text_.substr(start_, end_ - start_); }
        Iterator &operator++()
        {
            const bool crLf =
                end_ + 1 < text_.size() && text_[end_] == '\r' && text_[end_ + 1] == '\n';
            start_ = std::min(end_ + (crLf ? 2 : 1), text_.size());
            FindEnd();
            return *this;
        }
        bool operator==(const Iterator &other) const { return start_ == other.start_; }

    private:
        // The next LF first (kept while the lines before it, ended by CR, are read), then a CR
        // before it: a line is short, the text may be long.
        void FindEnd()
        {
            if (lf_ < start_ || lf_ == std::string_view::npos) {
                lf_ = std::min(text_.find('\n', start_), text_.size());
            }
            const void *cr =
                start_ < lf_ ? std::memchr(text_.data() + start_, '\r', lf_ - start_) : nullptr;
            end_ = cr ? size_t(static_cast<const char *>(cr) - text_.data()) : lf_;
        }

        std::string_view text_;
        size_t start_;                       // where the line begins
        size_t lf_ = std::string_view::npos; // the first LF at or after start_, or the text's end
        size_t end_;                         // its CR or LF, or the end of the text
    };

    Iterator begin() const { return Iterator(text_, 0); }
    Iterator end() const { return Iterator(text_, text_.size()); }

private:
    std::string_view text_;
};
