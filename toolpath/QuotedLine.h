#pragma once
// A line of a file a user chose, as a message may show it: short, and harmless on a terminal.

#include <string>
#include <string_view>

// The most characters of an offending line a message quotes.
constexpr size_t kQuotedLineChars = 80;

// line as a message shows it: at most kQuotedLineChars characters, "..." after a line cut
// short; control bytes and bytes that are not UTF-8 written as \xNN ("\x1b[2J").
std::string QuotedLine(std::string_view line);
