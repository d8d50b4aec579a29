/*
 * Checks the rewriting of a program for GRBL, which takes out G80 words and lines that hold only a
 * % and keeps the rest as written. GrblForm runs a list of lines through WriteGrblForm and gathers
 * the output. The first test compares whole programs and then reads the text before and after with
 * ReadProgram, to show that the moves stay the same. The second puts single lines through
 * GrblFormLine.
 */
#include "toolpath/GrblForm.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolpath/ProgramReader.h"

namespace {

std::string GrblForm(const std::vector<std::string> &lines)
{
    std::string out;
    // The writer asks for lines by index and hands its bytes to the second callback. Appending
    // them makes the result independent of how many pieces they come in.
    WriteGrblForm(
        int(lines.size()), [&](int i) { return std::string_view(lines[size_t(i)]); },
        [&](std::string_view bytes) { out.append(bytes); });
    return out;
}

TEST(GrblForm, DropsG80AndTheEndMarkerOnly)
{
    // The program of a job with both sweeps off, with N-words and without.
    const std::vector<std::string> numbered = {
        "N10 G20 G40 G80 G90", "N20 G92 X0 Y0 Z0", "N30 S1800", "N40 M03 F15",
        "N50 G00 Z.99",        "N60 G00 X0 Y0",    "N70 M30",   " %"};
    // The dropped " %" leaves no empty line behind, and the last line kept still ends in CR LF.
    // One blank goes with the G80, so "G40 G80 G90" becomes "G40 G90"; the N-words keep their
    // numbers.
    EXPECT_EQ(GrblForm(numbered), "N10 G20 G40 G90\r\n"
                                  "N20 G92 X0 Y0 Z0\r\n"
                                  "N30 S1800\r\n"
                                  "N40 M03 F15\r\n"
                                  "N50 G00 Z.99\r\n"
                                  "N60 G00 X0 Y0\r\n"
                                  "N70 M30\r\n");
    const std::vector<std::string> plain = {"G20 G40 G80 G90",
                                            "G92 X0 Y0 Z0",
                                            "S1800",
                                            "M03 F15",
                                            "G00 Z 0.2",
                                            "G00 X0.001 Y0.001",
                                            "G01 X0.001 Y0.001 Z0.0",
                                            "X0.0843 Y0.001 Z-0.2",
                                            "G00 Z.99",
                                            "G00 X0 Y0",
                                            "M30",
                                            " %"};
    EXPECT_EQ(GrblForm(plain), "G20 G40 G90\r\n"
                               "G92 X0 Y0 Z0\r\n"
                               "S1800\r\n"
                               "M03 F15\r\n"
                               "G00 Z 0.2\r\n"
                               "G00 X0.001 Y0.001\r\n"
                               "G01 X0.001 Y0.001 Z0.0\r\n"
                               "X0.0843 Y0.001 Z-0.2\r\n"
                               "G00 Z.99\r\n"
                               "G00 X0 Y0\r\n"
                               "M30\r\n");
    // What GRBL would have refused is gone; the moves are the same.
    std::string text;
    for (const std::string &line : plain) {
        text += line + "\r\n";
    }
    const ProgramReadResult before = ReadProgram(text);
    const ProgramReadResult after = ReadProgram(GrblForm(plain));
    // The two warnings belong to the G80 and the " %", the only things in which the two texts
    // differ.
    EXPECT_EQ(before.warnings.size(), 2u);
    EXPECT_EQ(after.error, "");
    EXPECT_TRUE(after.warnings.empty());
    // The loop below indexes both lists by the length of the first, so a difference in length has
    // to end the test here.
    ASSERT_EQ(after.program.moves.size(), before.program.moves.size());
    for (size_t i = 0; i < before.program.moves.size(); ++i) {
        EXPECT_EQ(after.program.moves[i].x, before.program.moves[i].x);
        EXPECT_EQ(after.program.moves[i].z, before.program.moves[i].z);
    }
}

TEST(GrblForm, LeavesEveryOtherLineAsItIs)
{
    // An empty form is not a dropped line: "G80" alone leaves an empty line, while a lone % gives
    // no value at all, with or without blanks around it. G80 counts only as a whole word, so G800
    // and XG80 stay, and a % with other text after it stays too.
    const struct {
        const char *line;
        const char *form; // nullptr: dropped
    } cases[] = {
        {" %", nullptr},
        {"%", nullptr},
        {"  %  ", nullptr},
        {"G80", ""},
        {"G90 G80", "G90"},
        {"G80 G90", "G90"},
        {"G800 X1", "G800 X1"},
        {"XG80", "XG80"},
        {"G00 Z 0.2", "G00 Z 0.2"},
        {"N100 X0.126 Y0.001 Z-0.2", "N100 X0.126 Y0.001 Z-0.2"},
        {"", ""},
        {"% G0", "% G0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<std::string> form = GrblFormLine(c.line);
        // This has to stop the test on a mismatch: a line kept where nullptr is expected would
        // otherwise be compared with a null pointer below.
        ASSERT_EQ(form.has_value(), c.form != nullptr);
        if (form) {
            EXPECT_EQ(*form, c.form);
        }
    }
}

} // namespace
