#pragma once
// Program text read back into moves: the G-code words Carvemark writes and their common family.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolpath/Moves.h"

// What a GRBL 1.1 controller would reject in a program this reader accepts.
enum class ControllerWarningKind {
    AxisWordsUnderG80,  // error 31: G80 in force, even "G92 X0 Y0 Z0" is refused
    PercentLine,        // error 1: the " %" end marker
    LineNumberTooLarge, // error 27: an N-word above 10,000,000
    LineTooLong,        // error 11: more than 79 characters once blanks and comments are gone
    UnreadableNumber,   // a feed or speed GRBL cannot read, such as "1e2"
    // Lines GRBL refuses, and skips, and so does this reader:
    UnsupportedCommand, // error 20: G64, M6, an A word...
    MistCoolant,        // error 20: M7, unless the controller was built with it
    RefusedArc,         // errors 26, 32 to 35: an arc the controller cannot make
    RefusedLine,        // any other line GRBL refuses (a dwell without P, unused words...)
};

// One kind of warning, at the first line that shows it.
struct ControllerWarning {
    ControllerWarningKind kind;
    int line = 0; // 1-based
    std::string text;
    int count = 1; // the lines that showed it
};

struct ProgramReadResult {
    // The moves of the lines read; all of them when error is empty.
    ProgramMoves program;
    // Empty when the whole program was read; else "line N: why: the line".
    std::string error;
    int errorLine = 0;
    // At most one of each kind, in the order they were first met, each with the number of lines
    // that showed it.
    std::vector<ControllerWarning> warnings;
    int linesRead = 0;
    // True when the caller's progress ended the reading before the last line (see ReadProgress):
    // the moves are those of the lines read.
    bool stopped = false;
};

// Told, every kLinesPerProgress lines of a reading and once at its end, how many lines have
// been read; returns false to end the reading there (at its end, the answer changes nothing).
using ReadProgress = std::function<bool(int linesRead)>;
constexpr int kLinesPerProgress = 4096;

// Reads a program line by line, so that a stored program is read without joining its lines.
class ProgramReader {
public:
    ProgramReader();
    // Reads into the room of an earlier result's moves (their values are dropped), so that
    // reading a program again allocates nothing.
    explicit ProgramReader(ProgramMoves &&reuse);
    // Hands every move to onMove as it is read instead of keeping it: the result's moves stay
    // empty (the work zero and the end are kept).
    explicit ProgramReader(std::function<void(const Move &)> onMove);

    // Makes room for this many moves at once (a program of n lines has at most n moves); nothing
    // when the moves are handed on.
    void ReserveMoves(size_t moves);
    // The controller's arc tolerance ($12, mm) the arcs are cut into segments with; 0.002 unless
    // set (before the first line).
    void SetArcTolerance(double mm) { arcToleranceMm_ = float(mm); }
    // Reads the next line, without its line end (as TextLines gives it). Returns false once a
    // line could not be read: that line is the error and later lines are not read.
    bool ReadLine(std::string_view line);
    // The moves, the error and the warnings of the lines read so far.
    ProgramReadResult Finish();

private:
    struct Words;
    struct LineModes;
    struct LineArc;
    bool Fail(std::string_view why, std::string_view line);
    void Warn(ControllerWarningKind kind, std::string text);
    // A line the controller refuses: warned of, and carried out no further.
    bool Skip(ControllerWarningKind kind, const std::string &text);
    // Reading a line's words (ProgramReader.cpp).
    bool ReadWords(std::string_view line, Words &words);
    bool TakeWord(std::string_view line, size_t letterPos, std::string_view number, double value,
                  bool readable, bool whole, Words &words);
    bool TakeCode(std::string_view line, size_t letterPos, std::string_view number, double value,
                  Words &words);
    void WarnLimits(const Words &words);
    // Carrying them out (ProgramExecute.cpp).
    bool Execute(const Words &words, std::string_view line);
    // Why the controller refuses the line, or nullptr.
    const char *Refusal(const Words &words, const LineModes &modes) const;
    bool MoveTarget(const Words &words, const LineModes &modes, std::string_view line,
                    double target[3]);
    bool PlanArc(const Words &words, const LineModes &modes, const double target[3],
                 std::string_view line, LineArc &arc, bool &refused);
    void TakeModes(const Words &words, const LineModes &modes);
    bool TakeMotion(const Words &words, const LineModes &modes, const double target[3],
                    const LineArc &arc, std::string_view line);
    void AddMove(double x, double y, double z, bool rapid);

    ProgramReadResult result_;
    std::function<void(const Move &)> onMove_;
    int lineNumber_ = 0;
    bool failed_ = false;
    uint32_t warned_ = 0;
    float arcToleranceMm_ = 0.002f;
    // Modal state.
    int motion_ = 0; // 0 rapid, 1 feed, 2 and 3 arcs, 80 none
    int plane_ = 17;
    bool inches_ = false;
    bool relative_ = false;
    int spindle_ = 5; // M3, M4 or M5
    int coolant_ = 9; // M8 or M9
    double speed_ = 0;
    double feed_ = 0; // inches per minute
    // Machine position, the G92 offset and the tool length offset (G43.1), inches. The work
    // offsets of G54 to G59 are taken as zero: they live in the controller, not the program.
    double x_ = 0, y_ = 0, z_ = 0;
    double offsetX_ = 0, offsetY_ = 0, offsetZ_ = 0;
    double toolLength_ = 0;
    bool zeroSet_ = false;
    bool stopPending_ = true;
    double pendingDwell_ = 0; // seconds of G4 not yet followed by a move
};

// Reads a whole program text (lines ended by LF or CR LF), its arcs cut with the controller's
// arc tolerance ($12, mm).
ProgramReadResult ReadProgram(std::string_view text, double arcToleranceMm = 0.002);

// The same with reader (one that hands its moves on, for instance), telling progress (if any) how
// far it has come.
ProgramReadResult ReadProgramText(std::string_view text, ProgramReader reader,
                                  const ReadProgress &progress = nullptr);

// Reads the count lines of a program held line by line (line(i) is line i, as Make NC's store
// holds them) with reader, up to the first it cannot read.
template <typename LineAt>
ProgramReadResult ReadProgramLines(int count, LineAt line, ProgramReader reader = ProgramReader())
{
    reader.ReserveMoves(size_t(std::max(count, 0)));
    for (int i = 0; i < count && reader.ReadLine(line(i)); ++i) {
    }
    return reader.Finish();
}

// The G-code number grammar: an optional sign, digits with at most one full stop, at least one
// digit; no exponent, no blanks. Returns false, leaving value, for any other text.
bool ReadGcodeNumber(std::string_view text, double &value);
