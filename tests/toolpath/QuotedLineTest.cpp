#include "toolpath/QuotedLine.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// What a terminal would act on or hide never passes raw: controls, bad UTF-8, the characters
// that reorder or hide text, the separators that break a line; in quoted text the backslash
// too, so an escape seen is always one the program wrote.
TEST(QuotedLine, EscapesWhatATerminalWouldActOnOrHide)
{
    const struct {
        std::string text;
        std::string quoted;
        std::string safe;
    } cases[] = {
        {"G0 X1", "G0 X1", "G0 X1"},
        {"\x1b[2J\x07\n", "\\x1b[2J\\x07\\x0a", "\\x1b[2J\\x07\\x0a"},
        {"a\\b", "a\\x5cb", "a\\b"},
        {"\xff\xfe", "\\xff\\xfe", "\\xff\\xfe"},
        {"\xc2\x85", "\\xc2\\x85", "\\xc2\\x85"}, // U+0085, a C1 control
        {"\xe2\x80\xae"
         "abc",
         "\\u{202e}abc", "\\u{202e}abc"},                 // right-to-left override
        {"\xe2\x80\xa8", "\\u{2028}", "\\u{2028}"},       // line separator
        {"\xe2\x80\xa9", "\\u{2029}", "\\u{2029}"},       // paragraph separator
        {"\xef\xbb\xbf", "\\u{feff}", "\\u{feff}"},       // zero width no-break space
        {"\xc2\xad", "\\u{00ad}", "\\u{00ad}"},           // soft hyphen
        {"\xf3\xa0\x81\x81", "\\u{e0041}", "\\u{e0041}"}, // tag letter A
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(QuotedLine(c.text), c.quoted);
        EXPECT_EQ(TerminalSafe(c.text), c.safe);
    }
    // Only QuotedLine cuts a long text short.
    EXPECT_EQ(QuotedLine(std::string(100, 'Y')), std::string(80, 'Y') + "...");
    EXPECT_EQ(TerminalSafe(std::string(100, 'Y')), std::string(100, 'Y'));
}

} // namespace
