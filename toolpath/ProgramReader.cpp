#include "toolpath/ProgramReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "toolpath/QuotedLine.h"

namespace {

constexpr double kMmPerInch = 25.4;
// GRBL keeps at most 79 characters of a line once blanks and comments are dropped.
constexpr int kGrblLineChars = 79;
constexpr int64_t kGrblMaxLineNumber = 10000000;
// No machine travels this far; a coordinate beyond it is a damaged file, not a position.
constexpr double kFarthestInches = 100000;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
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

struct ProgramReader::Words {
    int motion = -1; // 0, 1 or 80
    int units = -1;  // 20 or 21
    int distance = -1;
    bool g92 = false;
    bool percent = false;
    bool hasAxis[3] = {false, false, false};
    double axis[3] = {0, 0, 0};
    bool hasF = false;
    double f = 0;
    bool hasS = false;
    double s = 0;
    int spindle = -1; // 3 or 5
    bool end = false; // M30 or M02
    bool hasN = false;
    bool hasOther = false; // any word at all
};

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
        return;
    }
    warned_ |= bit;
    result_.warnings.push_back(
        {kind, lineNumber_, "line " + std::to_string(lineNumber_) + ": " + std::move(text)});
}

bool ProgramReader::ReadLine(std::string_view line)
{
    if (failed_) {
        return false;
    }
    ++lineNumber_;
    result_.linesRead = lineNumber_;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }

    Words w;
    int grblChars = 0;
    int64_t lineNumberWord = 0;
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
            ++grblChars;
            ++pos;
            continue;
        }
        if (!IsLetter(c)) {
            return Fail("not a G-code word", line);
        }
        const size_t letterPos = pos;
        const char letter = Upper(c);
        ++pos;
        ++grblChars;
        while (pos < n && IsBlank(line[pos])) {
            ++pos;
        }
        double value = 0;
        bool readable = false;
        bool whole = false;
        const size_t numberStart = pos;
        pos = ScanNumber(line, pos, value, readable, whole);
        const std::string_view number = line.substr(numberStart, pos - numberStart);
        grblChars += int(number.size());
        w.hasOther = true;
        if (letter == 'F' || letter == 'S') {
            if (!readable) {
                const std::string typed = WordText(line, letterPos).substr(1);
                Warn(ControllerWarningKind::UnreadableNumber,
                     std::string(letter == 'F' ? "the feed" : "the spindle speed") + " \"" +
                         typed + "\" is not a number GRBL reads");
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
            continue;
        }
        if (!readable) {
            return Fail("a malformed number (" + WordText(line, letterPos) + ")",
                        line);
        }
        switch (letter) {
        case 'X':
        case 'Y':
        case 'Z': {
            const int axis = letter - 'X';
            if (w.hasAxis[axis]) {
                return Fail("the same word twice on one line", line);
            }
            w.hasAxis[axis] = true;
            w.axis[axis] = value;
            continue;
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
            lineNumberWord = value > 1e18 ? int64_t(1e18) : int64_t(value);
            continue;
        }
        case 'G':
        case 'M': {
            int code = -1;
            if (whole && number.size() <= 3) {
                code = int(value);
            }
            bool known = true;
            if (letter == 'G') {
                int *group = nullptr;
                int setting = code;
                switch (code) {
                case 0:
                case 1:
                case 80:
                    group = &w.motion;
                    break;
                case 20:
                case 21:
                    group = &w.units;
                    break;
                case 90:
                case 91:
                    group = &w.distance;
                    break;
                case 92:
                    if (w.g92) {
                        return Fail("the same word twice on one line", line);
                    }
                    w.g92 = true;
                    break;
                case 40:
                    break; // cutter compensation off: never on here
                default:
                    known = false;
                }
                if (group != nullptr) {
                    if (*group != -1) {
                        return Fail("two words of one modal group on one line", line);
                    }
                    *group = setting;
                }
            } else {
                switch (code) {
                case 3:
                case 5:
                    if (w.spindle != -1) {
                        return Fail("two words of one modal group on one line", line);
                    }
                    w.spindle = code;
                    break;
                case 2:
                case 30:
                    if (w.end) {
                        return Fail("two words of one modal group on one line", line);
                    }
                    w.end = true;
                    break;
                default:
                    known = false;
                }
            }
            if (!known) {
                return Fail("not a word this reader knows (" + WordText(line, letterPos) + ")",
                            line);
            }
            continue;
        }
        default:
            return Fail("not a word this reader knows (" + WordText(line, letterPos) + ")", line);
        }
    }

    if (w.percent) {
        if (w.hasOther) {
            return Fail("a \"%\" among other words", line);
        }
        Warn(ControllerWarningKind::PercentLine,
             "GRBL 1.1 rejects the \"%\" line (error 1); some senders drop it, others stop there");
    }
    if (w.hasN && lineNumberWord > kGrblMaxLineNumber) {
        Warn(ControllerWarningKind::LineNumberTooLarge,
             "GRBL 1.1 rejects line numbers above 10000000 (error 27)");
    }
    if (grblChars > kGrblLineChars) {
        Warn(ControllerWarningKind::LineTooLong,
             "the line is longer than GRBL 1.1 reads, 79 characters without blanks and comments "
             "(error 11)");
    }
    if (!w.hasOther) {
        return true;
    }
    return Execute(w, line);
}

bool ProgramReader::Execute(const Words &w, std::string_view line)
{
    const bool axisWords = w.hasAxis[0] || w.hasAxis[1] || w.hasAxis[2];
    if (w.g92 && w.motion != -1 && w.motion != 80) {
        return Fail("G92 and a motion on one line", line);
    }
    // The order in which a controller carries out the words of one line: feed, speed,
    // spindle, units, distance mode, G92, motion, program end.
    if (w.units != -1) {
        inches_ = w.units == 20;
    }
    const double toInches = inches_ ? 1.0 : 1.0 / kMmPerInch;
    if (w.hasF) {
        feed_ = w.f * toInches;
    }
    // A controller finishes every move before it changes the spindle.
    if (w.hasS) {
        if (spindleOn_ && w.s != speed_) {
            stopPending_ = true;
        }
        speed_ = w.s;
    }
    if (w.spindle != -1) {
        const bool on = w.spindle == 3;
        if (on != spindleOn_) {
            stopPending_ = true;
        }
        spindleOn_ = on;
    }
    if (w.distance != -1) {
        relative_ = w.distance == 91;
    }
    if (w.motion != -1) {
        motion_ = w.motion;
    }
    if (axisWords && motion_ == 80) {
        Warn(ControllerWarningKind::AxisWordsUnderG80,
             "GRBL 1.1 rejects axis words while G80 is in force (error 31)" +
                 std::string(w.g92 ? ", so this G92 is not carried out and the work zero is not "
                                     "set"
                                   : ""));
    }
    if (w.g92) {
        if (!axisWords) {
            return Fail("G92 without an axis word", line);
        }
        double *machine[3] = {&x_, &y_, &z_};
        double *offset[3] = {&offsetX_, &offsetY_, &offsetZ_};
        for (int axis = 0; axis < 3; ++axis) {
            if (w.hasAxis[axis]) {
                const double v = w.axis[axis] * toInches;
                if (std::fabs(v) > kFarthestInches) {
                    return Fail("a coordinate beyond any machine", line);
                }
                *offset[axis] = *machine[axis] - v;
            }
        }
        if (!zeroSet_) {
            zeroSet_ = true;
            result_.program.workZeroX = offsetX_;
            result_.program.workZeroY = offsetY_;
            result_.program.workZeroZ = offsetZ_;
        }
        stopPending_ = true;
    } else if (axisWords) {
        if (motion_ == 80) {
            return Fail("axis words with no motion in force (G80)", line);
        }
        double target[3] = {x_, y_, z_};
        const double offset[3] = {offsetX_, offsetY_, offsetZ_};
        for (int axis = 0; axis < 3; ++axis) {
            if (w.hasAxis[axis]) {
                const double v = w.axis[axis] * toInches;
                target[axis] = relative_ ? target[axis] + v : v + offset[axis];
                if (std::fabs(target[axis]) > kFarthestInches) {
                    return Fail("a coordinate beyond any machine", line);
                }
            }
        }
        if (motion_ == 1 && !(feed_ > 0)) {
            return Fail("a feed move with no feed in force", line);
        }
        AddMove(target[0], target[1], target[2], motion_ == 0);
    }
    if (w.end) {
        stopPending_ = true;
        result_.program.endsWithStop = true;
        // Program end puts the controller back into its starting modes.
        spindleOn_ = false;
        motion_ = 1;
        relative_ = false;
    }
    return true;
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
    stopPending_ = false;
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
    return std::move(result_);
}

void ProgramReader::ReserveMoves(size_t moves)
{
    if (!onMove_) {
        result_.program.moves.reserve(moves);
    }
}

ProgramReadResult ReadProgram(std::string_view text)
{
    return ReadProgramText(text, ProgramReader());
}

ProgramReadResult ReadProgramText(std::string_view text, ProgramReader reader)
{
    size_t lines = 0;
    for (const char *p = text.data(), *end = text.data() + text.size();
         (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) != nullptr; ++p) {
        ++lines;
    }
    reader.ReserveMoves(lines + 1);
    ForEachProgramLine(text, [&](std::string_view line) { return reader.ReadLine(line); });
    return reader.Finish();
}
