/*
 * Checks the cutting of text into lines at LF, CR LF and a lone CR, and which characters count as
 * blanks. LinesOf copies each view into a string, so that a whole result compares with a table row
 * at once.
 */
#include "text/TextLines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> LinesOf(std::string_view text)
{
    std::vector<std::string> lines;
    for (const std::string_view line : TextLines(text)) {
        lines.emplace_back(line);
    }
    return lines;
}

TEST(TextLines, SplitsAtLfCrLfAndCr)
{
    // A line end closes a line and opens no new one: "G0\n" is one line, empty text none. CR LF is
    // one end but LF CR is two, hence the empty line in "G0\n\rX1".
    const struct {
        const char *text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"G0", {"G0"}},
        {"G0\n", {"G0"}},
        {"G0\r\n", {"G0"}},
        {"G0\nX1", {"G0", "X1"}},
        {"G0\r\nX1\r\n", {"G0", "X1"}},
        {"G0\nX1\r\n\r\n", {"G0", "X1", ""}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        // A CR alone ends a line, as it does for the controller.
        {"G0\r", {"G0"}},
        {"G0\r\r\n", {"G0", ""}},
        {"G0\rX1\n", {"G0", "X1"}},
        {"G0\rX1\rY2", {"G0", "X1", "Y2"}},
        {"G0\rX1\r", {"G0", "X1"}},
        {"G0\n\rX1", {"G0", "", "X1"}},
        {"\r", {""}},
        {"\r\r", {"", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LinesOf(c.text), c.lines);
    }
}

TEST(TextLines, BlanksAreSpacesAndTabs)
{
    EXPECT_TRUE(IsBlank(' '));
    EXPECT_TRUE(IsBlank('\t'));
    for (const char c : {'\r', '\n', '\0', 'X', '\x0b'}) {
        EXPECT_FALSE(IsBlank(c)) << int(c);
    }
}

} // namespace
