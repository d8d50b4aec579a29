#pragma once
// A line of a file a user chose, as a message may show it: short, and harmless on a terminal.

#include <string>
#include <string_view>

// The most characters of an offending line a message quotes.
constexpr size_t kQuotedLineChars = 80;

// line as a message shows it: at most kQuotedLineChars characters, "..." after a line cut
// short; control bytes, bytes that are not UTF-8 and the backslash written as \xNN ("\x1b[2J",
// "\x5c"), and the invisible characters that reorder or hide text (Unicode's format characters,
// U+202E among them, and the line and paragraph separators) as \u{NNNN} ("\u{202e}").
std::string QuotedLine(std::string_view line);

// text as a terminal may be given it: the same escapes as QuotedLine but for the backslash,
// whole. For a message already made, whose quoted parts are escaped and whose names may not be:
// a name's ESC, BEL or newline would otherwise reach the terminal raw.
std::string TerminalSafe(std::string_view text);
