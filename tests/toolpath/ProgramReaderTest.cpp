/*
 * Runs short G-code texts through the reader and compares the moves, errors and controller
 * warnings that come back, often down to the exact message. Tables of cases hold the input and the
 * expected result, a loop reads each text, and SCOPED_TRACE names the row that failed. ExpectMoves
 * is the shared comparison of move lists. Expected positions and feeds are in inches, so
 * millimetre programs are scaled by 1/25.4. Two kinds of trouble are kept apart: an error ends the
 * reading, while a warning by itself lets it go on.
 */
#include "toolpath/ProgramReader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The end point is measured from where the program starts, not from the work zero: after "G0 X10"
// and "G92 X0" in millimetres, a move to X25.4 ends at 1 + 10/25.4 inches. Dwell times have no
// field here and are checked in their own tests.
struct ExpectedMove {
    // The feed is the one in force, in inches per minute, and rapids carry it too. It is 0 as long
    // as no F word has been read.
    double x, y, z, feed;
    // Counts the lines of the text from 1, blank and comment lines included. It is not the N
    // number.
    int line;
    // stopBefore means the machine comes to rest before this move. The tables expect it on the
    // first move and after a G92, a dwell, a program end or a real change of spindle or coolant.
    bool rapid, stopBefore;
};

// Order matters: move i is compared with row i.
void ExpectMoves(const ProgramMoves &program, const std::vector<ExpectedMove> &expected)
{
    // Guards the indexing below. ASSERT_EQ returns from this helper alone, so the calling test
    // still runs its remaining checks.
    ASSERT_EQ(program.moves.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i));
        const Move &m = program.moves[i];
        const ExpectedMove &e = expected[i];
        // Compares within a few units in the last place, because the expected values are computed
        // here as 10 * (1 / 25.4) and the like, which may round differently from the reader's own
        // conversion.
        EXPECT_DOUBLE_EQ(m.x, e.x);
        EXPECT_DOUBLE_EQ(m.y, e.y);
        EXPECT_DOUBLE_EQ(m.z, e.z);
        EXPECT_DOUBLE_EQ(m.feed, e.feed);
        EXPECT_EQ(m.line, e.line);
        EXPECT_EQ(m.rapid, e.rapid);
        EXPECT_EQ(m.stopBefore, e.stopBefore);
    }
}

// A complete job in inches, with "\r\n" line ends, N numbers, a blank inside "Z 0.2", a number
// without its leading zero, and a line (N80) that relies on the G01 before it. The G80 on the
// first line is still in force at the G92, which is what causes the first warning.
TEST(ProgramReader, ReadsWhatCarvemarkWrites)
{
    const std::string program = "N10 G20 G40 G80 G90\r\n"
                                "N20 G92 X0 Y0 Z0\r\n"
                                "N30 S1800\r\n"
                                "N40 M03 F15\r\n"
                                "N50 G00 Z 0.2\r\n"
                                "N60 G00 X0.001 Y0.001\r\n"
                                "N70 G01 X0.001 Y0.001 Z0.0\r\n"
                                "N80 X0.0843 Y0.001 Z0.0\r\n"
                                "N90 G01 X0.126 Y0.001 Z-0.2\r\n"
                                "N100 G00 Z.99\r\n"
                                "N110 G00 X0 Y0\r\n"
                                "N120 M30\r\n"
                                " %\r\n";
    const ProgramReadResult r = ReadProgram(program);
    EXPECT_EQ(r.error, "");
    // The closing " %" line counts as read, which makes 13.
    EXPECT_EQ(r.linesRead, 13);
    ExpectMoves(r.program, {
                               {0, 0, 0.2, 15, 5, true, true},
                               {0.001, 0.001, 0.2, 15, 6, true, false},
                               {0.001, 0.001, 0, 15, 7, false, false},
                               {0.0843, 0.001, 0, 15, 8, false, false},
                               {0.126, 0.001, -0.2, 15, 9, false, false},
                               {0.126, 0.001, 0.99, 15, 10, true, false},
                               {0, 0, 0.99, 15, 11, true, false},
                           });
    // The "%" after M30 does not undo the stop, since no move follows it.
    EXPECT_TRUE(r.program.endsWithStop);
    // Must hold before the two warnings are indexed.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_EQ(r.warnings[0].kind, ControllerWarningKind::AxisWordsUnderG80);
    EXPECT_EQ(r.warnings[0].line, 2);
    EXPECT_EQ(r.warnings[0].text,
              "line 2: GRBL 1.1 rejects axis words while G80 is in force (error 31), so this G92 "
              "is not carried out and the work zero is not set");
    EXPECT_EQ(r.warnings[1].kind, ControllerWarningKind::PercentLine);
    EXPECT_EQ(r.warnings[1].line, 13);
}

TEST(ProgramReader, ReadsTheCommonWordsOfTheFamily)
{
    // Inches in one millimetre. It scales feeds as well: F254 in millimetres per minute is 10
    // inches per minute.
    const double mm = 1 / 25.4;
    // In the spindle row, the second S1000 and the second M3 change nothing and cause no stop,
    // S2000 while the spindle runs does, and S3000 after M05 does not. In the program end row, X2
    // after M30 is a feed move although G0 was in force before, and "X3 G0" is a rapid, so the
    // order of words on a line does not matter.
    const struct {
        const char *name;
        const char *text;
        std::vector<ExpectedMove> moves;
        // True when a program end comes after the last move. The row with M30 and M2 expects
        // false, because "X3 G0" follows both.
        bool endsWithStop;
        // Where G92 put the work zero along X, from the start of the program: G92 X0 given at 10
        // mm leaves it at 10/25.4 inches.
        double workZeroX;
    } cases[] = {
        {"millimetres by default, and G92 away from the start",
         "G0 X10\nG92 X0\nG1 X25.4 F254\n",
         {{10 * mm, 0, 0, 0, 1, true, true}, {1 + 10 * mm, 0, 0, 10, 3, false, true}},
         false,
         10 * mm},
        {"relative moves, then absolute",
         "G20 G91 F10\nG1 X1 Y1\nX1\nG90 X0\n",
         {{1, 1, 0, 10, 2, false, true},
          {2, 1, 0, 10, 3, false, false},
          {0, 1, 0, 10, 4, false, false}},
         false,
         0},
        {"comments, blank lines, lower case and words without blanks",
         "G20\n(header (not nested)\n\n  \t\ng1x1f5 ; cut\nG0 (rapid) Y2;\nN7G1Z-.5\n",
         {{1, 0, 0, 5, 5, false, true},
          {1, 2, 0, 5, 6, true, false},
          {1, 2, -0.5, 5, 7, false, false}},
         false,
         0},
        {"the spindle: a change of state or of speed while it runs stops the machine",
         "G20 F10\nG1 X1\nM03 S1000\nG1 X2\nS1000\nX3\nS2000\nX4\nM3\nX5\nM05\nX6\nS3000\nX7\nM30",
         {{1, 0, 0, 10, 2, false, true},
          {2, 0, 0, 10, 4, false, true},
          {3, 0, 0, 10, 6, false, false},
          {4, 0, 0, 10, 8, false, true},
          {5, 0, 0, 10, 10, false, false},
          {6, 0, 0, 10, 12, false, true},
          {7, 0, 0, 10, 14, false, false}},
         true,
         0},
        {"program end: a full stop, and feed moves again after it",
         "G20 G0 X1 F10\nM30\nX2\nM2\nX3 G0\n",
         {{1, 0, 0, 10, 1, true, true},
          {2, 0, 0, 10, 3, false, true},
          {3, 0, 0, 10, 5, true, true}},
         false,
         0},
        {"a G92 of one axis, inches, and a move that goes nowhere",
         "G20 G0 X1 Y2 F10\nG92 Y0\nG1 Y1\nY1\n",
         {{1, 2, 0, 10, 1, true, true},
          {1, 3, 0, 10, 3, false, true},
          {1, 3, 0, 10, 4, false, false}},
         false,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramReadResult r = ReadProgram(c.text);
        EXPECT_EQ(r.error, "");
        ExpectMoves(r.program, c.moves);
        EXPECT_EQ(r.program.endsWithStop, c.endsWithStop);
        EXPECT_DOUBLE_EQ(r.program.workZeroX, c.workZeroX);
    }
}

// A message is made of the line number, the reason and the line itself, quoted without its "\r".
// Exact texts are compared, so rewording a message in the reader means changing its row here.
TEST(ProgramReader, RefusesWhatItDoesNotKnowNamingTheLine)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"G20 F10\nG1 X1\nG28 Z1\nG1 X2", "line 3: not a word this reader knows (G28): G28 Z1"},
        {"G1 X1.2.3 F1", "line 1: a malformed number (X1.2.3): G1 X1.2.3 F1"},
        {"G1 X- F1", "line 1: a malformed number (X-): G1 X- F1"},
        {"G1 X1e2 F1", "line 1: a malformed number (X1e2): G1 X1e2 F1"},
        {"M03 F1e2", "line 1: the feed \"1e2\" is not a G-code number: M03 F1e2"},
        {"M03 F", "line 1: the feed \"\" is not a G-code number: M03 F"},
        {"N30 S.\r", "line 1: the spindle speed \".\" is not a G-code number: N30 S."},
        {"S1E+3", "line 1: the spindle speed \"1E+3\" is not a G-code number: S1E+3"},
        {"F-5", "line 1: a negative feed: F-5"},
        {"M00", "line 1: not a word this reader knows (M00): M00"},
        {"G53 G0 X1", "line 1: not a word this reader knows (G53): G53 G0 X1"},
        {"G10 L20 P1 X0", "line 1: not a word this reader knows (G10): G10 L20 P1 X0"},
        {"G38.2 Z-5 F10", "line 1: not a word this reader knows (G38.2): G38.2 Z-5 F10"},
        {"G93 G1 X1 F2", "line 1: not a word this reader knows (G93): G93 G1 X1 F2"},
        {"G2 X1 I1 R1 I1", "line 1: the same word twice on one line: G2 X1 I1 R1 I1"},
        {"G4 P1 G4 P1", "line 1: the same word twice on one line: G4 P1 G4 P1"},
        {"G17 G18", "line 1: two words of one modal group on one line: G17 G18"},
        {"M8 M9", "line 1: two words of one modal group on one line: M8 M9"},
        {"G2 X1 I0.5", "line 1: a feed move with no feed in force: G2 X1 I0.5"},
        {"F1 G2 X1 I1e9", "line 1: a malformed number (I1e9): F1 G2 X1 I1e9"},
        {"F1 G2 X1 I99999999", "line 1: an arc larger than any machine: F1 G2 X1 I99999999"},
        {"G1 X1 X2 F1", "line 1: the same word twice on one line: G1 X1 X2 F1"},
        {"G0 G1 X1 F1", "line 1: two words of one modal group on one line: G0 G1 X1 F1"},
        {"G20 G21", "line 1: two words of one modal group on one line: G20 G21"},
        {"G0 (open comment X1", "line 1: a comment without its closing parenthesis: G0 (open "
                                "comment X1"},
        {"G92", "line 1: G92 without an axis word: G92"},
        {"G92 G1 X0", "line 1: G92 and a motion on one line: G92 G1 X0"},
        {"G1 X1", "line 1: a feed move with no feed in force: G1 X1"},
        {"G80\nX1", "line 2: axis words with no motion in force (G80): X1"},
        {"G0 X99999999", "line 1: a coordinate beyond any machine: G0 X99999999"},
        {"G4 P1000001", "line 1: a dwell longer than any job: G4 P1000001"},
        {"N1.5 G0 X1", "line 1: a line number that is not a whole number: N1.5 G0 X1"},
        {"N-5 G0 X1", "line 1: a negative line number: N-5 G0 X1"},
        {"N-99999999999999999999999 G0", "line 1: a negative line number: "
                                         "N-99999999999999999999999 G0"},
        {"$H", "line 1: not a G-code word: $H"},
        {"% G0", "line 1: a \"%\" among other words: % G0"},
        {"G0 X1 *23", "line 1: not a G-code word: G0 X1 *23"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const ProgramReadResult r = ReadProgram(c.text);
        EXPECT_EQ(r.error, c.error);
    }
    // The moves before the line that could not be read are kept; nothing after it is read.
    const ProgramReadResult r = ReadProgram("G20 F10\nG1 X1\nG28 Z1\nG1 X2\n");
    // The line that failed is counted in linesRead, so both figures are 3.
    EXPECT_EQ(r.errorLine, 3);
    EXPECT_EQ(r.linesRead, 3);
    ASSERT_EQ(r.program.moves.size(), 1u);
    EXPECT_EQ(r.program.moves[0].line, 2);
}

// These programs must read without an error, with modes and words that the reader accepts though
// they may leave the path as it is, such as G54 and G59 here.
TEST(ProgramReader, ReadsWhatOtherToolsWriteForGrbl)
{
    const double mm = 1 / 25.4;
    // The tool offset row shows that an offset acts on Z words, not on the current position: after
    // G43.1 Z-2, Z0 ends at -2 mm, but after G43.1 Z1 the line X1 has no Z word and leaves Z at 0.
    // In the G92.1 row, X5 ends at 15 mm while the zero lies at 10 mm, and at 5 mm once the offset
    // is cleared. Going from M4 to M3 reverses the spindle and so expects a stop.
    const struct {
        const char *name;
        const char *text;
        std::vector<ExpectedMove> moves;
    } cases[] = {
        {"planes, work offsets, path and feed modes, arc distance mode, a tool number; both "
         "comment forms and line numbers",
         "%\n(T1 D=3.175 - flat end mill)\nN5 G90 G94 G91.1 G40 G49 G17 G61\nN10 G21 ; mm\n"
         "N15 T1\nG54\nG59 G19\nG0 X10 Y5\nG1 Z-1 F300\n",
         {{10 * mm, 5 * mm, 0, 0, 8, true, true},
          {10 * mm, 5 * mm, -1 * mm, 300 * mm, 9, false, false}}},
        {"a tool length offset moves every later Z until G49",
         "G21 F100\nG43.1 Z-2\nG1 Z0\nG49\nG1 Z0\nG43.1 Z1 (again)\nG1 X1\n",
         {{0, 0, -2 * mm, 100 * mm, 3, false, true},
          {0, 0, 0, 100 * mm, 5, false, false},
          {1 * mm, 0, 0, 100 * mm, 7, false, false}}},
        {"coolant: a change stops the machine, M8 again does not; M4 runs the spindle too",
         "G21 F600\nG1 X1\nM8\nX2\nM8\nX3\nM9\nX4\nM4 S100\nX5\nM3\nX6\n",
         {{1 * mm, 0, 0, 600 * mm, 2, false, true},
          {2 * mm, 0, 0, 600 * mm, 4, false, true},
          {3 * mm, 0, 0, 600 * mm, 6, false, false},
          {4 * mm, 0, 0, 600 * mm, 8, false, true},
          {5 * mm, 0, 0, 600 * mm, 10, false, true},
          {6 * mm, 0, 0, 600 * mm, 12, false, true}}},
        {"G92.1 clears the G92 offsets",
         "G21 G0 X10\nG92 X0\nX5\nG92.1\nX5\n",
         {{10 * mm, 0, 0, 0, 1, true, true},
          {15 * mm, 0, 0, 0, 3, true, true},
          {5 * mm, 0, 0, 0, 5, true, true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramReadResult r = ReadProgram(c.text);
        EXPECT_EQ(r.error, "");
        ExpectMoves(r.program, c.moves);
    }
}

// Dwells are gathered until the next move takes them, and those left after the last move go to the
// program.
TEST(ProgramReader, ReadsADwellAsAStopAndItsTime)
{
    // P2.5 and P0.5 add up to 3 seconds before X2. P1 and P0.25 come after X3, with M30 between
    // them, and add up to 1.25 at the end.
    const ProgramReadResult r =
        ReadProgram("G21 F600\nG1 X1\nG4 P2.5\nG04 P0.5\nX2\nX3\nG4 P1\nM30\nG4 P0.25\n");
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.program.moves.size(), 3u);
    EXPECT_EQ(r.program.moves[0].dwellBefore, 0.0f);
    EXPECT_TRUE(r.program.moves[1].stopBefore);
    EXPECT_EQ(r.program.moves[1].dwellBefore, 3.0f);
    // X3 follows X2 directly: the dwell was spent on X2 and must not be applied twice.
    EXPECT_FALSE(r.program.moves[2].stopBefore);
    EXPECT_EQ(r.program.moves[2].dwellBefore, 0.0f);
    EXPECT_DOUBLE_EQ(r.program.endDwellSeconds, 1.25);
}

// A line the controller would refuse gives a warning and no error, and the reading goes on with
// the next line.
TEST(ProgramReader, SkipsTheLinesGrblRefusesWithItsWarning)
{
    const struct {
        const char *line;
        ControllerWarningKind kind;
        const char *text;
    } cases[] = {
        {"G64 P0.01", ControllerWarningKind::UnsupportedCommand,
         "line 2: GRBL 1.1 does not run G64 (error 20), and skips the line"},
        {"M6 T2", ControllerWarningKind::UnsupportedCommand,
         "line 2: GRBL 1.1 does not run M6 (error 20), and skips the line"},
        {"G1 X5 A10", ControllerWarningKind::UnsupportedCommand,
         "line 2: GRBL 1.1 does not run A10 (error 20), and skips the line"},
        {"G61.1", ControllerWarningKind::UnsupportedCommand,
         "line 2: GRBL 1.1 does not run G61.1 (error 20), and skips the line"},
        {"M7 G1 X5", ControllerWarningKind::MistCoolant,
         "line 2: GRBL 1.1 refuses M7 unless built with mist coolant (error 20), and skips the "
         "line"},
        {"G4", ControllerWarningKind::RefusedLine,
         "line 2: GRBL 1.1 refuses a dwell without its time P (error 28), and skips the line"},
        {"G4 P-1", ControllerWarningKind::RefusedLine,
         "line 2: GRBL 1.1 refuses a negative dwell time (error 4), and skips the line"},
        {"G1 X5 I1", ControllerWarningKind::RefusedLine,
         "line 2: GRBL 1.1 refuses words the line does not use (error 36), and skips the line"},
        {"G1 X5 P1", ControllerWarningKind::RefusedLine,
         "line 2: GRBL 1.1 refuses words the line does not use (error 36), and skips the line"},
        {"G43.1 X1", ControllerWarningKind::RefusedLine,
         "line 2: GRBL 1.1 takes G43.1 with a Z word alone (error 37), and skips the line"},
        {"G1 X5 T300", ControllerWarningKind::RefusedLine,
         "line 2: GRBL 1.1 refuses tool numbers above 255 (error 38), and skips the line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The refused line changes nothing: not the units, not the position, not the modes.
        const ProgramReadResult r =
            ReadProgram(std::string("G21 G0 X1 F600\nG20 ") + c.line + "\nX2\n");
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_EQ(r.warnings[0].kind, c.kind);
        EXPECT_EQ(r.warnings[0].text, c.text);
        ASSERT_EQ(r.program.moves.size(), 2u);
        EXPECT_TRUE(r.program.moves[1].rapid);
        // X2 is read in millimetres. Had the G20 of the refused line counted, x would be 2.
        EXPECT_DOUBLE_EQ(r.program.moves[1].x, 2 / 25.4);
        // Covers the refused G4 rows and the stray P words: no time may be left over for the next
        // move.
        EXPECT_DOUBLE_EQ(r.program.moves[1].dwellBefore, 0);
    }
}

// The limit applies to the quoted word and to the quoted line separately. In the second row the
// word keeps "X1.2.3" and 74 zeros, the line "G1 X1.2.3" and 71 zeros, which is 80 characters each
// before the "...".
TEST(ProgramReader, QuotesAtMostEightyCharactersOfALineWithControlBytesEscaped)
{
    const std::string hundred(100, '0');
    const struct {
        // A std::string rather than a character pointer, because one row contains NUL bytes and
        // gives its length, 6. In that literal "\000" ends after three octal digits, so the "1"
        // behind it is a character of its own. The rows also show that a valid UTF-8 letter is
        // quoted as it is, while the control character C2 9B and the stray bytes FF and FE are
        // escaped.
        std::string text;
        std::string error;
    } cases[] = {
        {"G0 X1 \x1b[2J", "line 1: not a G-code word: G0 X1 \\x1b[2J"},
        {"G1 X1.2.3" + hundred + " F1", "line 1: a malformed number (X1.2.3" +
                                            std::string(74, '0') + "...): G1 X1.2.3" +
                                            std::string(71, '0') + "..."},
        {"M03 F1e" + hundred, "line 1: the feed \"1e" + std::string(77, '0') +
                                  "...\" is not a G-code number: M03 F1e" + std::string(73, '0') +
                                  "..."},
        {std::string("\xff\xfeG\0001\0", 6), "line 1: not a G-code word: \\xff\\xfeG\\x001\\x00"},
        {"(caf\xc3\xa9) \xc2\x9b", "line 1: not a G-code word: (caf\xc3\xa9) \\xc2\\x9b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(ReadProgram(c.text).error, c.error);
    }
}

// Kinds are counted apart: three kinds occur here, each on at least two lines, and one warning of
// each is expected, in the order of their first lines.
TEST(ProgramReader, WarnsOncePerKindAtTheFirstLine)
{
    // 79 characters without its two blanks: the longest line GRBL keeps.
    const std::string long79 = "G1 X1." + std::string(72, '0') + " Y2";
    const std::string program = "G20 F10 (a long comment does not count toward the line length "
                                "that GRBL keeps, nor do blanks)\n" +
                                long79 + "\n" + long79 + "0\n" + long79 + "0\n" +
                                "N10000000 G1 X2\nN10000001 X3\nN20000000 X4\n %\n%\n";
    const ProgramReadResult r = ReadProgram(program);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.warnings.size(), 3u);
    EXPECT_EQ(r.warnings[0].kind, ControllerWarningKind::LineTooLong);
    EXPECT_EQ(r.warnings[0].line, 3);
    EXPECT_EQ(r.warnings[0].text, "line 3: the line is longer than GRBL 1.1 reads, 79 characters "
                                  "without blanks and comments (error 11)");
    EXPECT_EQ(r.warnings[1].kind, ControllerWarningKind::LineNumberTooLarge);
    EXPECT_EQ(r.warnings[1].line, 6);
    EXPECT_EQ(r.warnings[1].text,
              "line 6: GRBL 1.1 rejects line numbers above 10000000 (error 27)");
    EXPECT_EQ(r.warnings[2].kind, ControllerWarningKind::PercentLine);
    EXPECT_EQ(r.warnings[2].line, 8);

    // A feed typed as "1e2" is both: the reason there are no moves, and what GRBL refuses.
    const ProgramReadResult feed = ReadProgram("N10 G20 G40 G90\nN40 M03 F1e2\n");
    // A single warning is expected, next to the error that this same feed gives in the table of
    // refused lines.
    ASSERT_EQ(feed.warnings.size(), 1u);
    EXPECT_EQ(feed.warnings[0].kind, ControllerWarningKind::UnreadableNumber);
    EXPECT_EQ(feed.warnings[0].text, "line 2: the feed \"1e2\" is not a number GRBL reads");
}

// Giving the lines one at a time and giving one joined text must lead to the same moves.
TEST(ProgramReader, ReadsLineByLineAsAWholeText)
{
    const std::vector<std::string> lines = {
        "G20 G90", "G92 X0 Y0 Z0", "M03 F15 S1800", "G0 Z 0.2", "G1 X1 Z-0.1", "X2", "M30"};
    // Built without a function to receive the moves, so they are collected in the result that
    // Finish returns.
    ProgramReader reader;
    std::string text;
    for (const std::string &line : lines) {
        EXPECT_TRUE(reader.ReadLine(line));
        // The joined text gets "\r\n" while ReadLine was given bare lines, so the comparison also
        // shows that the line ends have no effect on the moves.
        text += line + "\r\n";
    }
    const ProgramReadResult byLine = reader.Finish();
    const ProgramReadResult whole = ReadProgram(text);
    EXPECT_EQ(whole.error, "");
    // The line end after M30 does not begin an eighth line.
    EXPECT_EQ(whole.linesRead, 7);
    ASSERT_EQ(byLine.program.moves.size(), 3u);
    ASSERT_EQ(whole.program.moves.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Exact equality, not a tolerance: both ways have to arrive at the same doubles.
        EXPECT_EQ(byLine.program.moves[i].x, whole.program.moves[i].x);
        EXPECT_EQ(byLine.program.moves[i].z, whole.program.moves[i].z);
        EXPECT_EQ(byLine.program.moves[i].line, whole.program.moves[i].line);
    }
    // A text without its last line end reads the same; an empty text has no lines.
    EXPECT_EQ(ReadProgram("G0 X1\nG0 X2").program.moves.size(), 2u);
    EXPECT_EQ(ReadProgram("").linesRead, 0);
}

// A long reading tells how far it has come, every kLinesPerProgress lines and at its end, and
// ends where its caller asks, keeping the moves of the lines read.
TEST(ProgramReader, TellsHowFarItHasComeAndStopsWhenAsked)
{
    // The 10 extra lines put the end of the text past the second full step, so the report at the
    // end is one of its own.
    const int lines = 2 * kLinesPerProgress + 10;
    // Three lines without a move. The loop therefore starts at 3 and adds one move a line, which
    // is where the "- 3" in the expected move counts comes from.
    std::string text = "G20 G90\nG92 X0 Y0 Z0\nM03 F15 S1800\n";
    for (int i = 3; i < lines; ++i) {
        text += "G1 X" + std::to_string(i % 7) + "\n";
    }
    const struct {
        int stopAt; // the report whose answer is "stop"; 0: none
        // The line counts the callback should be given, in order.
        std::vector<int> reports;
        bool stopped;
        size_t moves;
    } cases[] = {
        {0, {kLinesPerProgress, 2 * kLinesPerProgress, lines}, false, size_t(lines - 3)},
        {1, {kLinesPerProgress}, true, size_t(kLinesPerProgress - 3)},
        {2, {kLinesPerProgress, 2 * kLinesPerProgress}, true, size_t(2 * kLinesPerProgress - 3)},
        // At the end every line is read: the answer changes nothing.
        {3, {kLinesPerProgress, 2 * kLinesPerProgress, lines}, false, size_t(lines - 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        std::vector<int> reports;
        const ProgramReadResult r = ReadProgramText(text, ProgramReader(), [&](int linesRead) {
            reports.push_back(linesRead);
            // The size just after push_back is the number of this report, counted from 1, so the
            // answer is false at report stopAt. With stopAt 0 they cannot be equal, and the
            // reading runs to its end.
            return int(reports.size()) != c.stopAt;
        });
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(r.stopped, c.stopped);
        // Stopping on request is not an error; it shows in the stopped flag alone.
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.program.moves.size(), c.moves);
    }
    // A line that cannot be read ends the reading, which still reports the lines read before.
    std::vector<int> reports;
    const ProgramReadResult bad =
        ReadProgramText("G20\nG1 X1 F10\nG28 Z1\nG1 X2\n", ProgramReader(), [&](int linesRead) {
            reports.push_back(linesRead);
            return true;
        });
    EXPECT_EQ(reports, std::vector<int>{2});
    // The callback answered true, so the reading ended because of the error and not at the
    // caller's wish.
    EXPECT_FALSE(bad.stopped);
    EXPECT_EQ(bad.errorLine, 3);
}

// A number is an optional sign, digits and at most one point, with at least one digit. Exponents,
// blanks and commas make it unreadable.
TEST(ProgramReader, ReadsGcodeNumbers)
{
    // The two long rows have more digits than a double can hold. They expect the same value the
    // compiler gives the literal, so digits may not simply be cut off or summed with growing
    // rounding errors.
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1", true, 1},
        {"-0.5", true, -0.5},
        {"+15", true, 15},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"0.1", true, 0.1},
        {"0.0427", true, 0.0427},
        {"-0.0", true, -0.0},
        {"007", true, 7},
        {"1000.0001", true, 1000.0001},
        {"12345678901234567890", true, 12345678901234567890.0},
        {"0.12345678901234567890", true, 0.12345678901234567890},
        {"1e2", false, 0},
        {".", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+-1", false, 0},
        {"1.2.3", false, 0},
        {" 1", false, 0},
        {"1,5", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // A value that no row expects, to show that a failed reading leaves the caller's variable
        // as it was.
        double value = 12345;
        EXPECT_EQ(ReadGcodeNumber(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 12345);
    }
}

} // namespace
