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

TEST(TextLines, SplitsAtLfAndCrLf)
{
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
        // A CR that ends the text goes with it; one CR of a CR CR LF; a lone CR stays.
        {"G0\r", {"G0"}},
        {"G0\r\r\n", {"G0\r"}},
        {"G0\rX1\n", {"G0\rX1"}},
        {"\r", {""}},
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
