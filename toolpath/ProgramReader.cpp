#include "toolpath/ProgramReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "text/TextLines.h"
#include "toolpath/ProgramWords.h"
#include "toolpath/QuotedLine.h"

namespace {

// GRBL keeps at most 79 characters of a line once blanks and comments are dropped.
constexpr int kGrblLineChars = 79;
constexpr int64_t kGrblMaxLineNumber = 10000000;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsNumberChar(char c)
{
    return IsDigit(c) || c == '.' || c == '+' || c == '-';
}

// Reads a number of the G-code grammar from pos, as far as it goes; returns where it ends.
// ok is false when no number starts there or the text goes on with what cannot follow one
// ("1.2.3", "1-2", "1e2"). whole: digits alone, without sign or point.
inline size_t ScanNumber(std::string_view s, size_t pos, double &value, bool &ok, bool &whole)
{
    const size_t n = s.size();
    bool negative = false;
    if (pos < n && (s[pos] == '-' || s[pos] == '+')) {
        negative = s[pos] == '-';
        ++pos;
    }
    const size_t digitsStart = pos;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    while (pos < n) {
        const unsigned d = unsigned(static_cast<unsigned char>(s[pos])) - unsigned('0');
        if (d < 10) {
            mantissa = mantissa * 10 + d;
            ++digits;
            decimals += point ? 1 : 0;
        } else if (s[pos] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++pos;
    }
    ok = digits > 0 && !(pos < n && (IsNumberChar(s[pos]) || s[pos] == 'e' || s[pos] == 'E'));
    whole = !point && digitsStart == pos - size_t(digits);
    if (!ok) {
        return pos;
    }
    double v = 0;
    if (digits <= 15 && decimals <= 22) {
        // Below 2^53 and a power of ten that is exact: one correctly rounded division.
        v = double(mantissa) / kPowersOfTen[decimals];
    } else {
        // Long digit strings go to the exact converter (it knows no locale).
        const auto [end, error] =
            std::from_chars(s.data() + digitsStart, s.data() + pos, v, std::chars_format::fixed);
        ok = error == std::errc() && end == s.data() + pos;
    }
    value = negative ? -v : v;
    return pos;
}

// The text shown for a word that cannot be read: from its letter to the next blank or comment,
// quoted as a message shows a line.
std::string WordText(std::string_view line, size_t letterPos)
{
    size_t end = letterPos + 1;
    while (end < line.size() && IsBlank(line[end])) {
        ++end;
    }
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '(' && line[end] != ';') {
        ++end;
    }
    return QuotedLine(line.substr(letterPos, end - letterPos));
}

struct Group {
    Slot slot;
    int setting = 0; // the code as the reader keeps it (43.1 is 431)
};

// G codes by ten times their number (G43.1 is 431): those GRBL 1.1 runs.
Group GCodeGroup(int code10)
{
    if (code10 % 10 == 0) {
        const int code = code10 / 10;
        switch (code) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 80:
            return {Slot::Motion, code};
        case 4:
        case 92:
            return {Slot::NonModal, code};
        case 17:
        case 18:
        case 19:
            return {Slot::Plane, code};
        case 20:
        case 21:
            return {Slot::Units, code};
        case 40:
            return {Slot::CutterCompensation, code}; // off: never on here
        case 49:
            return {Slot::ToolLength, code};
        case 54:
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
            return {Slot::Coordinates, code};
        case 61:
            return {Slot::PathControl, code};
        case 90:
        case 91:
            return {Slot::Distance, code};
        case 94:
            return {Slot::FeedMode, code};
        // Stored positions, probing, machine coordinates, inverse time: not in the program.
        case 10:
        case 28:
        case 30:
        case 53:
        case 93:
            return {Slot::Unknown};
        default:
            return {Slot::Refused};
        }
    }
    switch (code10) {
    case 431:
        return {Slot::ToolLength, 431};
    case 921:
        return {Slot::NonModal, 921};
    case 911:
        return {Slot::ArcDistance, 911}; // the only arc distance mode GRBL has
    case 281:
    case 301:
    case 382:
    case 383:
    case 384:
    case 385:
        return {Slot::Unknown};
    default:
        return {Slot::Refused};
    }
}

// M codes by ten times their number, as G codes.
Group MCodeGroup(int code10)
{
    switch (code10) {
    case 20:
    case 300:
        return {Slot::End, code10 / 10};
    case 30:
    case 40:
    case 50:
        return {Slot::Spindle, code10 / 10};
    case 80:
    case 90:
        return {Slot::Coolant, code10 / 10};
    case 0: // a pause until the operator resumes: no time can be given
    case 10:
        return {Slot::Unknown};
    default:
        return {Slot::Refused};
    }
}

} // namespace

bool ReadGcodeNumber(std::string_view text, double &value)
{
    double v = 0;
    bool ok = false;
    bool whole = false;
    const size_t end = ScanNumber(text, 0, v, ok, whole);
    if (!ok || end != text.size()) {
        return false;
    }
    value = v;
    return true;
}

ProgramReader::ProgramReader() = default;

ProgramReader::ProgramReader(std::function<void(const Move &)> onMove) : onMove_(std::move(onMove))
{
}

ProgramReader::ProgramReader(ProgramMoves &&reuse)
{
    result_.program.moves = std::move(reuse.moves);
    result_.program.moves.clear();
}

bool ProgramReader::Fail(std::string_view why, std::string_view line)
{
    failed_ = true;
    result_.errorLine = lineNumber_;
    result_.error = "line " + std::to_string(lineNumber_) + ": ";
    result_.error.append(why).append(": ").append(QuotedLine(line));
    return false;
}

void ProgramReader::Warn(ControllerWarningKind kind, std::string text)
{
    const uint32_t bit = 1u << unsigned(kind);
    if ((warned_ & bit) != 0) {
        for (ControllerWarning &warning : result_.warnings) {
            warning.count += warning.kind == kind ? 1 : 0;
        }
        return;
    }
    warned_ |= bit;
    result_.warnings.push_back(
        {kind, lineNumber_, "line " + std::to_string(lineNumber_) + ": " + std::move(text)});
}

// The parts of a line's reading marked always_inline are compiled into one body with it, as a
// single function would be: the reader runs once for each of up to a million lines, and calls
// with a line's words as arguments cost it a fifth of its time.
bool ProgramReader::ReadLine(std::string_view line)
{
    if (failed_) {
        return false;
    }
    ++lineNumber_;
    result_.linesRead = lineNumber_;
    Words w;
    if (!ReadWords(line, w)) {
        return false;
    }
    if (w.percent && w.hasOther) {
        return Fail("a \"%\" among other words", line);
    }
    WarnLimits(w);
    if (!w.hasOther) {
        return true;
    }
    return Execute(w, line);
}

[[gnu::always_inline]] inline bool ProgramReader::ReadWords(std::string_view line, Words &w)
{
    size_t pos = 0;
    const size_t n = line.size();
    while (pos < n) {
        const char c = line[pos];
        if (IsBlank(c)) {
            ++pos;
            continue;
        }
        if (c == '(') {
            const size_t close = line.find(')', pos + 1);
            if (close == std::string_view::npos) {
                return Fail("a comment without its closing parenthesis", line);
            }
            pos = close + 1;
            continue;
        }
        if (c == ';') {
            break;
        }
        if (c == '%') {
            w.percent = true;
            ++w.grblChars;
            ++pos;
            continue;
        }
        if (!IsLetter(c)) {
            return Fail("not a G-code word", line);
        }
        const size_t letterPos = pos;
        ++pos;
        ++w.grblChars;
        while (pos < n && IsBlank(line[pos])) {
            ++pos;
        }
        double value = 0;
        bool readable = false;
        bool whole = false;
        const size_t numberStart = pos;
        pos = ScanNumber(line, pos, value, readable, whole);
        const std::string_view number = line.substr(numberStart, pos - numberStart);
        w.grblChars += int(number.size());
        w.hasOther = true;
        if (!TakeWord(line, letterPos, number, value, readable, whole, w)) {
            return false;
        }
    }
    return true;
}

// One word, its letter at letterPos followed by number: kept in words, or the line's failure.
[[gnu::always_inline]] inline bool ProgramReader::TakeWord(std::string_view line, size_t letterPos,
                                                           std::string_view number, double value,
                                                           bool readable, bool whole, Words &w)
{
    const char letter = Upper(line[letterPos]);
    if (letter == 'F' || letter == 'S') {
        if (!readable) {
            const std::string typed = WordText(line, letterPos).substr(1);
            Warn(ControllerWarningKind::UnreadableNumber,
                 std::string(letter == 'F' ? "the feed" : "the spindle speed") + " \"" + typed +
                     "\" is not a number GRBL reads");
            return Fail(std::string(letter == 'F' ? "the feed" : "the spindle speed") + " \"" +
                            typed + "\" is not a G-code number",
                        line);
        }
        if (value < 0) {
            return Fail(letter == 'F' ? "a negative feed" : "a negative spindle speed", line);
        }
        if ((letter == 'F' && w.hasF) || (letter == 'S' && w.hasS)) {
            return Fail("the same word twice on one line", line);
        }
        (letter == 'F' ? w.hasF : w.hasS) = true;
        (letter == 'F' ? w.f : w.s) = value;
        return true;
    }
    if (!readable) {
        return Fail("a malformed number (" + WordText(line, letterPos) + ")", line);
    }
    switch (letter) {
    case 'X':
    case 'Y':
    case 'Z':
    case 'I':
    case 'J':
    case 'K': {
        const bool isAxis = letter >= 'X';
        const int k = isAxis ? letter - 'X' : letter - 'I';
        bool &has = isAxis ? w.hasAxis[k] : w.hasOffset[k];
        if (has) {
            return Fail("the same word twice on one line", line);
        }
        has = true;
        (isAxis ? w.axis[k] : w.offset[k]) = value;
        return true;
    }
    case 'R':
    case 'P':
    case 'T': {
        bool &has = letter == 'R' ? w.hasR : letter == 'P' ? w.hasP : w.hasT;
        if (has) {
            return Fail("the same word twice on one line", line);
        }
        has = true;
        (letter == 'R' ? w.r : letter == 'P' ? w.p : w.t) = value;
        return true;
    }
    case 'N': {
        if (w.hasN || !whole) {
            return Fail("a line number that is not a whole number", line);
        }
        // GRBL refuses it (error 4); no program numbers its lines downwards.
        if (value < 0) {
            return Fail("a negative line number", line);
        }
        w.hasN = true;
        w.lineNumber = value > 1e18 ? int64_t(1e18) : int64_t(value);
        return true;
    }
    case 'G':
    case 'M':
        return TakeCode(line, letterPos, number, value, w);
    default:
        w.Refuse(ControllerWarningKind::UnsupportedCommand, 20,
                 "GRBL 1.1 does not run " + WordText(line, letterPos) + " (error 20)");
        return true;
    }
}

// A G or M word: its code in its modal group's slot.
[[gnu::always_inline]] inline bool ProgramReader::TakeCode(std::string_view line, size_t letterPos,
                                                           std::string_view number, double value,
                                                           Words &w)
{
    const char letter = Upper(line[letterPos]);
    // The code and its tenth, as the controller reads them: G43.1 is 431, G1 is 10.
    int code = -1;
    if (value >= 0 && value < 1000 && number.find_first_of("+-") == std::string_view::npos) {
        const int whole10 = int(std::lround(value * 10));
        code = std::fabs(value * 10 - whole10) < 1e-6 ? whole10 : -1;
    }
    const std::string word = WordText(line, letterPos);
    const Group group = letter == 'G' ? GCodeGroup(code) : MCodeGroup(code);
    if (group.slot == Slot::Unknown) {
        // A command GRBL 1.1 runs that this reader cannot follow: the moves after it would be
        // guesses.
        return Fail("not a word this reader knows (" + word + ")", line);
    }
    if (group.slot == Slot::Refused) {
        if (letter == 'M' && code == 70) {
            w.Refuse(ControllerWarningKind::MistCoolant, 20,
                     "GRBL 1.1 refuses M7 unless built with mist coolant (error 20)");
        } else {
            w.Refuse(ControllerWarningKind::UnsupportedCommand, 20,
                     "GRBL 1.1 does not run " + word + " (error 20)");
        }
        return true;
    }
    int *slot = w.SlotOf(group.slot);
    if (*slot != -1) {
        return Fail(group.slot == Slot::NonModal && *slot == group.setting
                        ? "the same word twice on one line"
                        : "two words of one modal group on one line",
                    line);
    }
    *slot = group.setting;
    return true;
}

// What GRBL 1.1 rejects in a line this reader reads: the "%" line, large line numbers, long lines.
[[gnu::always_inline]] inline void ProgramReader::WarnLimits(const Words &w)
{
    if (w.percent) {
        Warn(ControllerWarningKind::PercentLine,
             "GRBL 1.1 rejects the \"%\" line (error 1); some senders drop it, others stop there");
    }
    if (w.hasN && w.lineNumber > kGrblMaxLineNumber) {
        Warn(ControllerWarningKind::LineNumberTooLarge,
             "GRBL 1.1 rejects line numbers above 10000000 (error 27)");
    }
    if (w.grblChars > kGrblLineChars) {
        Warn(ControllerWarningKind::LineTooLong,
             "the line is longer than GRBL 1.1 reads, 79 characters without blanks and comments "
             "(error 11)");
    }
}

void ProgramReader::AddMove(double x, double y, double z, bool rapid)
{
    Move m;
    m.x = x;
    m.y = y;
    m.z = z;
    m.feed = feed_;
    m.line = lineNumber_;
    m.rapid = rapid;
    m.stopBefore = stopPending_;
    m.dwellBefore = float(pendingDwell_);
    stopPending_ = false;
    pendingDwell_ = 0;
    if (onMove_) {
        onMove_(m);
    } else {
        result_.program.moves.push_back(m);
    }
    result_.program.endsWithStop = false;
    x_ = x;
    y_ = y;
    z_ = z;
}

ProgramReadResult ProgramReader::Finish()
{
    result_.program.endDwellSeconds = pendingDwell_;
    pendingDwell_ = 0;
    return std::move(result_);
}

void ProgramReader::ReserveMoves(size_t moves)
{
    if (!onMove_) {
        result_.program.moves.reserve(moves);
    }
}

ProgramReadResult ReadProgram(std::string_view text, double arcToleranceMm)
{
    ProgramReader reader;
    reader.SetArcTolerance(arcToleranceMm);
    return ReadProgramText(text, std::move(reader));
}

ProgramReadResult ReadProgramText(std::string_view text, ProgramReader reader,
                                  const ReadProgress &progress)
{
    size_t lines = 0;
    for (const char *p = text.data(), *end = text.data() + text.size();
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p) {
        ++lines;
    }
    reader.ReserveMoves(lines + 1);
    int read = 0;
    bool stopped = false;
    for (const std::string_view line : TextLines(text)) {
        if (!reader.ReadLine(line)) {
            break;
        }
        ++read;
        if (progress && read % kLinesPerProgress == 0 && !progress(read)) {
            stopped = true;
            break;
        }
    }
    if (progress && !stopped) {
        progress(read);
    }
    ProgramReadResult result = reader.Finish();
    result.stopped = stopped;
    return result;
}
