/*
 * Writes a program's frame around a job's moves and converts coordinates to whole ticks of the
 * last written decimal. A job calls Begin, may reserve the trailer's lines while it writes moves,
 * and calls End, which lifts that reserve and closes the program. The grid takes its format and
 * zero from the writer's form, so ticks and text agree.
 */
#include "engine/ProgramWriter.h"

#include <algorithm>
#include <cmath>

std::string CountText(double count)
{
    // The cap keeps the cast within the range of long long.
    const std::string digits = std::to_string(static_cast<long long>(std::min(count, 9e18)));
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 25400 has three left at i
        // = 2, giving 25,400.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string PercentText(double share)
{
    const int percent = static_cast<int>(share * 100);
    return percent < 1 ? "less than 1 %" : std::to_string(percent) + " %";
}

ProgramGrid::ProgramGrid(const ProgramForm &form) : zero_(form.Zero())
{
    if (form.Conventions().unit == LengthUnit::Millimetre) {
        format_ = FormatMillimetreNumber;
        decimals_ = 3;
        unitsPerInch_ = kMmPerInch;
        ticksPerUnit_ = 1000;
        ticksPerInch_ = kMmPerInch * 1000;
        step_ = kMillimetreTick;
    }
    zeroX_ = std::llround(zero_.x / step_);
    zeroY_ = std::llround(zero_.y / step_);
}

std::string ProgramGrid::Text(int64_t ticks) const
{
    char text[kGcodeNumberMax];
    return std::string(text, format_(double(ticks) / ticksPerUnit_, text));
}

int64_t ProgramGrid::TicksOfText(double v) const
{
    // Ticks are read back from the formatted text, so they carry the formatter's own rounding.
    char text[kGcodeNumberMax];
    const size_t length = format_(v, text);
    int64_t ticks = 0;
    int decimals = -1;
    for (size_t k = 0; k < length; ++k) {
        if (text[k] == '.') {
            decimals = 0;
        } else if (text[k] >= '0' && text[k] <= '9') {
            ticks = ticks * 10 + (text[k] - '0');
            if (decimals >= 0) {
                ++decimals;
            }
        }
    }
    // Pads to the grid's decimals: "1.25" in inches collects 125 with two decimals and becomes
    // 12500.
    for (; decimals < decimals_; ++decimals) {
        ticks *= 10;
    }
    return text[0] == '-' ? -ticks : ticks;
}

// form_ is declared before grid_, so it exists when the grid is built from it.
ProgramWriter::ProgramWriter(EngineState &s, const ProgramConventions &conventions, float sizeX,
                             float sizeY)
    : s_(s), form_(std::make_unique<ProgramForm>(conventions, sizeX, sizeY)), grid_(*form_),
      feedWord_(s.RepeatG01 == 1 ? "G01 " : "")
{
}

void ProgramWriter::Begin(std::string_view speed, std::string_view feed)
{
    StartNewProgram(s_);
    AppendProgramHeader(s_, *form_, speed, feed);
}

int ProgramWriter::End()
{
    // Must come before the trailer: a program that filled the reduced limit would otherwise have
    // no room for these lines.
    s_.LineLimit = kNcCapacity;
    s_.ProgramFull = false;
    AppendProgramTrailer(s_, *form_);
    return s_.NcLineCount;
}

std::string StoppedMessage(std::string_view job, std::string_view where, double share)
{
    return std::string(job) + " was stopped " + std::string(where) + " after " +
           PercentText(share) +
           " of the passes; the program ends there with the retract and stop lines.";
}

std::string CutShortMessage(std::string_view program, std::string_view where, double share)
{
    return std::string(program) + " reached " + CountText(kNcCapacity) +
           " lines and was cut short " + std::string(where) + " after " + PercentText(share) +
           " of the passes; it ends there with the retract and stop lines.";
}
