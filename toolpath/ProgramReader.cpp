#include "toolpath/ProgramReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "text/TextLines.h"
#include "toolpath/GrblArc.h"
#include "toolpath/QuotedLine.h"
#include "words/Units.h"

namespace {

// GRBL keeps at most 79 characters of a line once blanks and comments are dropped.
constexpr int kGrblLineChars = 79;
constexpr int64_t kGrblMaxLineNumber = 10000000;
// No machine travels this far; a coordinate beyond it is a damaged file, not a position.
constexpr double kFarthestInches = 100000;
// A dwell longer than this (about eleven days) is no pause a job is meant to make, and a sum of
// such dwells stays a finite time.
constexpr double kLongestDwellSeconds = 1000000;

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

// The modal group (or the kind of word) a G or M code belongs to, each holding one word a line.
enum class Slot {
    Motion,
    Units,
    Distance,
    Plane,
    NonModal,
    ToolLength,
    Coordinates,
    FeedMode,
    PathControl,
    ArcDistance,
    CutterCompensation,
    Spindle,
    Coolant,
    End,
    Unknown, // GRBL 1.1 runs it, but its moves cannot be followed from the program alone
    Refused, // GRBL 1.1 refuses the line (error 20)
};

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

struct ProgramReader::Words {
    int motion = -1;             // 0, 1, 2, 3 or 80
    int units = -1;              // 20 or 21
    int distance = -1;           // 90 or 91
    int plane = -1;              // 17, 18 or 19
    int nonModal = -1;           // 4 (dwell), 92, 921 (G92.1)
    int toolLength = -1;         // 431 (G43.1) or 49
    int coordinates = -1;        // 54 to 59
    int feedMode = -1;           // 94
    int pathControl = -1;        // 61
    int arcDistance = -1;        // 911 (G91.1)
    int cutterCompensation = -1; // 40
    bool percent = false;
    bool hasAxis[3] = {false, false, false};
    double axis[3] = {0, 0, 0};
    bool hasOffset[3] = {false, false, false}; // I J K
    double offset[3] = {0, 0, 0};
    bool hasR = false;
    double r = 0;
    bool hasP = false;
    double p = 0;
    bool hasT = false;
    double t = 0;
    bool hasF = false;
    double f = 0;
    bool hasS = false;
    double s = 0;
    int spindle = -1; // 3, 4 or 5
    int coolant = -1; // 8 or 9
    int end = -1;     // 30 or 2
    bool hasN = false;
    bool hasOther = false; // any word at all
    // The first reason GRBL 1.1 refuses the line, and its error number (0: none).
    int refusal = 0;
    ControllerWarningKind refusalKind = ControllerWarningKind::RefusedLine;
    std::string refusalText;

    int *SlotOf(Slot slot)
    {
        switch (slot) {
        case Slot::Motion:
            return &motion;
        case Slot::Units:
            return &units;
        case Slot::Distance:
            return &distance;
        case Slot::Plane:
            return &plane;
        case Slot::NonModal:
            return &nonModal;
        case Slot::ToolLength:
            return &toolLength;
        case Slot::Coordinates:
            return &coordinates;
        case Slot::FeedMode:
            return &feedMode;
        case Slot::PathControl:
            return &pathControl;
        case Slot::ArcDistance:
            return &arcDistance;
        case Slot::CutterCompensation:
            return &cutterCompensation;
        case Slot::Spindle:
            return &spindle;
        case Slot::Coolant:
            return &coolant;
        default:
            return &end;
        }
    }

    void Refuse(ControllerWarningKind kind, int error, std::string text)
    {
        if (refusal == 0) {
            refusal = error;
            refusalKind = kind;
            refusalText = std::move(text);
        }
    }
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
        for (ControllerWarning &warning : result_.warnings) {
            warning.count += warning.kind == kind ? 1 : 0;
        }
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
            continue;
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
            continue;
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
            // The code and its tenth, as the controller reads them: G43.1 is 431, G1 is 10.
            int code = -1;
            if (value >= 0 && value < 1000 &&
                number.find_first_of("+-") == std::string_view::npos) {
                const int whole10 = int(std::lround(value * 10));
                code = std::fabs(value * 10 - whole10) < 1e-6 ? whole10 : -1;
            }
            const std::string word = WordText(line, letterPos);
            const Group group = letter == 'G' ? GCodeGroup(code) : MCodeGroup(code);
            if (group.slot == Slot::Unknown) {
                // A command GRBL 1.1 runs that this reader cannot follow: the moves after it
                // would be guesses.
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
                continue;
            }
            int *slot = w.SlotOf(group.slot);
            if (*slot != -1) {
                return Fail(group.slot == Slot::NonModal && *slot == group.setting
                                ? "the same word twice on one line"
                                : "two words of one modal group on one line",
                            line);
            }
            *slot = group.setting;
            continue;
        }
        default:
            w.Refuse(ControllerWarningKind::UnsupportedCommand, 20,
                     "GRBL 1.1 does not run " + WordText(line, letterPos) + " (error 20)");
            continue;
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
    // A line the controller refuses changes nothing: not a mode, not a position.
    const auto refuse = [&](ControllerWarningKind kind, const std::string &text) {
        Warn(kind, text + ", and skips the line");
        return true;
    };
    if (w.refusal != 0) {
        return refuse(w.refusalKind, w.refusalText);
    }
    const bool axisWords = w.hasAxis[0] || w.hasAxis[1] || w.hasAxis[2];
    const bool g92 = w.nonModal == 92;
    if (g92 && w.motion != -1 && w.motion != 80) {
        return Fail("G92 and a motion on one line", line);
    }
    // What this line asks for, in its own units and modes; nothing changes until it is accepted.
    const bool inches = w.units != -1 ? w.units == 20 : inches_;
    const double toInches = inches ? 1.0 : 1.0 / kMmPerInch;
    const int motion = w.motion != -1 ? w.motion : motion_;
    const bool relative = w.distance != -1 ? w.distance == 91 : relative_;
    const int plane = w.plane != -1 ? w.plane : plane_;
    const double feed = w.hasF ? w.f * toInches : feed_;
    const bool toolLengthWord = w.toolLength == 431;
    // The axis words belong to G92 or G43.1 when the line has one, else to the motion.
    const bool moves = axisWords && !g92 && !toolLengthWord && motion != 80;
    const bool arc = (motion == 2 || motion == 3) && (moves || (w.motion == 2 || w.motion == 3));
    const bool arcWords = w.hasOffset[0] || w.hasOffset[1] || w.hasOffset[2] || w.hasR;
    if (g92 && toolLengthWord) {
        return refuse(ControllerWarningKind::RefusedLine,
                      "GRBL 1.1 refuses G92 and G43.1 on one line (error 24)");
    }
    if (toolLengthWord && (w.hasAxis[0] || w.hasAxis[1] || !w.hasAxis[2])) {
        return refuse(ControllerWarningKind::RefusedLine,
                      "GRBL 1.1 takes G43.1 with a Z word alone (error 37)");
    }
    if (w.nonModal == 4 && !w.hasP) {
        return refuse(ControllerWarningKind::RefusedLine,
                      "GRBL 1.1 refuses a dwell without its time P (error 28)");
    }
    if ((w.hasP && w.nonModal != 4) || (arcWords && !arc) ||
        (w.hasR && arcWords && arc && (w.hasOffset[0] || w.hasOffset[1] || w.hasOffset[2]))) {
        return refuse(ControllerWarningKind::RefusedLine,
                      "GRBL 1.1 refuses words the line does not use (error 36)");
    }
    if (w.hasP && w.p < 0) {
        return refuse(ControllerWarningKind::RefusedLine,
                      "GRBL 1.1 refuses a negative dwell time (error 4)");
    }
    if (w.hasP && w.nonModal == 4 && w.p > kLongestDwellSeconds) {
        return Fail("a dwell longer than any job", line);
    }
    if (w.hasT && w.t > 255) {
        return refuse(ControllerWarningKind::RefusedLine,
                      "GRBL 1.1 refuses tool numbers above 255 (error 38)");
    }
    if (axisWords && motion == 80) {
        Warn(ControllerWarningKind::AxisWordsUnderG80,
             "GRBL 1.1 rejects axis words while G80 is in force (error 31)" +
                 std::string(g92 ? ", so this G92 is not carried out and the work zero is not "
                                   "set"
                                 : ""));
    }

    // Where the motion ends, in machine inches.
    double target[3] = {x_, y_, z_};
    if (moves) {
        const double offset[3] = {offsetX_, offsetY_, offsetZ_ + toolLength_};
        for (int axis = 0; axis < 3; ++axis) {
            if (w.hasAxis[axis]) {
                const double v = w.axis[axis] * toInches;
                target[axis] = relative ? target[axis] + v : v + offset[axis];
                if (std::fabs(target[axis]) > kFarthestInches) {
                    return Fail("a coordinate beyond any machine", line);
                }
            }
        }
        if (motion != 0 && !(feed > 0)) {
            return Fail("a feed move with no feed in force", line);
        }
    }
    GrblArc grblArc;
    float startMm[3] = {0, 0, 0};
    float targetMm[3] = {0, 0, 0};
    if (arc) {
        if (!(feed > 0)) {
            return Fail("a feed move with no feed in force", line);
        }
        // The controller's own numbers: millimetres in single precision.
        GrblArcWords words;
        const double position[3] = {x_, y_, z_};
        for (int k = 0; k < 3; ++k) {
            words.start[k] = startMm[k] = float(position[k] * kMmPerInch);
            words.target[k] = targetMm[k] = float(target[k] * kMmPerInch);
            words.axisWord[k] = w.hasAxis[k];
            words.offsetWord[k] = w.hasOffset[k];
            if (std::fabs(w.offset[k] * toInches) > kFarthestInches ||
                std::fabs(w.r * toInches) > kFarthestInches) {
                return Fail("an arc larger than any machine", line);
            }
            words.offset[k] = inches ? float(w.offset[k]) * kMmPerInchFloat : float(w.offset[k]);
        }
        words.plane = plane;
        words.clockwise = motion == 2;
        words.radiusForm = w.hasR;
        words.radius = inches ? float(w.r) * kMmPerInchFloat : float(w.r);
        if (const int error = CheckGrblArc(words, grblArc); error != 0) {
            return refuse(ControllerWarningKind::RefusedArc,
                          std::string("GRBL 1.1 refuses ") + GrblArcErrorText(error) + " (error " +
                              std::to_string(error) + ")");
        }
        // Every segment end lies on the circle: within its radius of the centre.
        for (const int k : {grblArc.axis0, grblArc.axis1}) {
            const double centre = double(startMm[k]) + double(grblArc.offset[k]);
            if ((std::fabs(centre) + double(grblArc.radius)) / kMmPerInch > kFarthestInches) {
                return Fail("an arc larger than any machine", line);
            }
        }
    }

    // Accepted: the words take effect in the order a controller carries them out: feed, speed,
    // spindle, coolant, dwell, plane, units, tool length, distance mode, G92, motion, end.
    inches_ = inches;
    feed_ = feed;
    // A controller finishes every move before it changes the spindle or the coolant.
    if (w.hasS) {
        if (spindle_ != 5 && w.s != speed_) {
            stopPending_ = true;
        }
        speed_ = w.s;
    }
    if (w.spindle != -1) {
        if (w.spindle != spindle_) {
            stopPending_ = true;
        }
        spindle_ = w.spindle;
    }
    if (w.coolant != -1) {
        if (w.coolant != coolant_) {
            stopPending_ = true;
        }
        coolant_ = w.coolant;
    }
    if (w.nonModal == 4) {
        // The controller empties its buffer, then waits.
        stopPending_ = true;
        pendingDwell_ += w.p;
    }
    plane_ = plane;
    if (w.toolLength != -1) {
        toolLength_ = toolLengthWord ? w.axis[2] * toInches : 0;
    }
    relative_ = relative;
    motion_ = motion;
    if (g92) {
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
    } else if (w.nonModal == 921) {
        offsetX_ = offsetY_ = offsetZ_ = 0;
        stopPending_ = true;
    } else if (arc) {
        SegmentGrblArc(grblArc, startMm, targetMm, arcToleranceMm_, [&](const float *p) {
            AddMove(double(p[0]) / kMmPerInch, double(p[1]) / kMmPerInch, double(p[2]) / kMmPerInch,
                    false);
        });
        AddMove(target[0], target[1], target[2], false);
    } else if (moves) {
        AddMove(target[0], target[1], target[2], motion == 0);
    } else if (axisWords && motion == 80 && !toolLengthWord) {
        return Fail("axis words with no motion in force (G80)", line);
    }
    if (w.end != -1) {
        stopPending_ = true;
        result_.program.endsWithStop = true;
        // Program end puts the controller back into its starting modes.
        spindle_ = 5;
        coolant_ = 9;
        motion_ = 1;
        plane_ = 17;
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
