#pragma once
// The one writer of every program Carvemark makes: the grid and text of its numbers in the
// form's unit from its work zero, the header and trailer, the G01 word of a feed move, the room
// kept for the trailer within the store's limit, and the texts that say how a job ended.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/ProgramForm.h"

// Lines kept free while a job writes its moves: the trailer's three lines and " %".
constexpr int kTrailerLines = 4;

// The last decimal a program writes, inches: 0.0001 in, or 0.001 mm.
constexpr double kInchTick = 0.0001;
constexpr double kMillimetreTick = 0.001 / kMmPerInch;

// A count for the messages, its digits grouped by threes: "1,000,000".
std::string CountText(double count);
// A share of the passes (0 to 1) in whole percent, truncated; a share that rounds down to
// nothing is "less than 1 %", since some passes were made.
std::string PercentText(double share);

// The grid the numbers of a form lie on: a tick is the last decimal the form writes. A job that
// plans on it writes exactly what it planned, in either unit.
class ProgramGrid {
public:
    explicit ProgramGrid(const ProgramForm &form);

    // A tick, inches.
    double Step() const { return step_; }
    double TicksPerInch() const { return ticksPerInch_; }
    // The tick nearest the work zero, counted from the area's lower-left corner.
    int64_t ZeroX() const { return zeroX_; }
    int64_t ZeroY() const { return zeroY_; }

    // The ticks, from the work zero, that the program's text names for a coordinate (inches from
    // the area's lower-left corner): the coordinate as it is written.
    int64_t TicksX(double x) const { return TicksOfText((x - zero_.x) * unitsPerInch_); }
    int64_t TicksY(double y) const { return TicksOfText((y - zero_.y) * unitsPerInch_); }
    // Where a coordinate of ticks from the work zero lies, inches from the lower-left corner; a
    // height of ticks, inches.
    double X(int64_t ticks) const { return double(ticks) / ticksPerInch_ + zero_.x; }
    double Y(int64_t ticks) const { return double(ticks) / ticksPerInch_ + zero_.y; }
    double Z(int64_t ticks) const { return double(ticks) / ticksPerInch_; }
    // The program's text of a number of ticks.
    std::string Text(int64_t ticks) const;

private:
    int64_t TicksOfText(double v) const;

    ZeroOffset zero_;
    size_t (*format_)(double, char *) = FormatGcodeNumber;
    int decimals_ = 4;
    double unitsPerInch_ = 1;
    double ticksPerUnit_ = 10000;
    double ticksPerInch_ = 10000;
    double step_ = kInchTick;
    int64_t zeroX_ = 0;
    int64_t zeroY_ = 0;
};

// Writes one program into s's store in one form: the header when it begins, the moves with the
// trailer's room kept free, the trailer when it ends.
class ProgramWriter {
public:
    // A program over an area of sizeX x sizeY inches.
    ProgramWriter(EngineState &s, const ProgramConventions &conventions, float sizeX, float sizeY);

    ProgramForm &Form() { return *form_; }
    const ProgramGrid &Grid() const { return grid_; }

    // Empties the store and writes the header, speed and feed as typed.
    void Begin(std::string_view speed, std::string_view feed);
    // From here on the store keeps room for the trailer.
    void KeepTrailerRoom() { s_.LineLimit = kNcCapacity - kTrailerLines; }
    // The job ends without a trailer: the store's whole room is back.
    void Abandon() { s_.LineLimit = kNcCapacity; }
    // Writes the trailer (the rise, back to the work zero, the end, " %") after the moves
    // written so far; returns the program's line count.
    int End();

    // Appends a numbered line; false when the store is full.
    bool Line(std::string_view text) { return AppendNumberedLine(s_, text); }
    bool Line(std::string_view word, std::string_view text)
    {
        return AppendNumberedLine(s_, word, text);
    }
    // Appends a feed move "G01 X.. Y.. Z..", its G01 word left out unless RepeatG01 is 1.
    bool FeedMove(std::string_view text) { return AppendNumberedLine(s_, feedWord_, text); }

private:
    EngineState &s_;
    // On the heap: a job's point workspace keeps its address, and may outlive the writer.
    std::unique_ptr<ProgramForm> form_;
    ProgramGrid grid_;
    std::string feedWord_;
};

// The message of a job stopped at a turn: "Make NC was stopped in the horizontal sweep at
// X3.9593 Y0.001 after 50 % of the passes; the program ends there with the retract and stop
// lines." job names the job, where the last point written ("in the horizontal sweep at ..."),
// share the passes finished of those planned.
std::string StoppedMessage(std::string_view job, std::string_view where, double share);
// The message of a program that filled the store: "The program reached 1,000,000 lines and was
// cut short in the ... after 99 % of the passes; it ends there with the retract and stop lines."
std::string CutShortMessage(std::string_view program, std::string_view where, double share);
