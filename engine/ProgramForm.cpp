/*
 * Turns a job's inch values into program text and appends the header and trailer lines to the
 * engine's store. The constructor settles the scale, the number format and the two rapid-rise
 * lines once; after that a coordinate has the work zero subtracted, is scaled, and goes through a
 * number cache. The header and trailer functions take their unit, dwell and retract texts from
 * such a form.
 */
#include "engine/ProgramForm.h"

#include "engine/EngineState.h"
#include "engine/NumberText.h"

namespace {

// The heights of the usual program, inches: the approach at each sweep's start, the rise at
// the end.
constexpr double kApproachHeight = 0.2;
constexpr double kRetractHeight = 0.99;

} // namespace

std::string LengthText(double inches, LengthUnit unit)
{
    return FloatToStr(InUnit(inches, unit));
}

ZeroOffset ZeroOffsetOf(WorkZero zero, float sizeX, float sizeY)
{
    switch (zero) {
    case WorkZero::Centre:
        return {double(sizeX) / 2, double(sizeY) / 2};
    case WorkZero::UpperLeft:
        return {0, double(sizeY)};
    default:
        return {0, 0};
    }
}

ProgramForm::ProgramForm(const ProgramConventions &conventions, float sizeX, float sizeY)
    : conventions_(conventions), zero_(ZeroOffsetOf(conventions.zero, sizeX, sizeY))
{
    const bool mm = conventions.unit == LengthUnit::Millimetre;
    scale_ = mm ? kMmPerInch : 1.0;
    using Format = size_t (*)(double, char *);
    const Format format = mm ? Format(FormatMillimetreNumber) : Format(FormatGcodeNumber);
    // X, Y and plain lengths each have a cache, so a text from one stays valid while the others
    // are called.
    lengths_ = std::make_unique<GcodeNumberCache>(format);
    xs_ = std::make_unique<GcodeNumberCache>(format);
    ys_ = std::make_unique<GcodeNumberCache>(format);
    // Work zero and dwell play no part here, so a program that changes only those keeps these
    // fixed texts.
    if (!mm && !conventions.travelHeight) {
        // The usual texts, down to the blank in the first and the missing 0 in the second.
        approach_ = "G00 Z 0.2";
        retract_ = "G00 Z.99";
        return;
    }
    // One travel height replaces both defaults. Without one, a millimetre program gets 0.2 and
    // 0.99 inches converted: "G00 Z 5.08" and "G00 Z25.146".
    const double approach = conventions.travelHeight.value_or(kApproachHeight);
    const double retract = conventions.travelHeight.value_or(kRetractHeight);
    approach_ = "G00 Z " + std::string(Length(approach));
    retract_ = "G00 Z" + std::string(Length(retract));
}

std::string_view ProgramForm::Length(double inches)
{
    return lengths_->Text(inches * scale_);
}

std::string_view ProgramForm::X(double inches)
{
    // Left of the zero comes out negative: 2 on a 10 inch wide area zeroed at its centre gives -3
    // before scaling.
    return xs_->Text((inches - zero_.x) * scale_);
}

std::string_view ProgramForm::Y(double inches)
{
    return ys_->Text((inches - zero_.y) * scale_);
}

std::string ProgramForm::UnitsLine() const
{
    return conventions_.unit == LengthUnit::Millimetre ? "G21 G40 G80 G90" : "G20 G40 G80 G90";
}

std::optional<std::string> ProgramForm::DwellLine() const
{
    // Written as a negation so that NaN, like zero or a negative time, gives no dwell line.
    if (!(conventions_.dwellSeconds > 0)) {
        return std::nullopt;
    }
    return "G04 P" + FormatGcodeNumber(conventions_.dwellSeconds);
}

void AppendProgramHeader(EngineState &s, const ProgramForm &form, std::string_view speed,
                         std::string_view feed)
{
    // The header's N-words are fixed: the numbering of the lines after it starts from N40.
    const bool n = s.UseNCodes == 1;
    AppendNcLine(s, std::string(n ? "N10 " : "") + form.UnitsLine());
    AppendNcLine(s, std::string(n ? "N20 " : "") + "G92 X0 Y0 Z0");
    AppendNcLine(s, std::string(n ? "N30 " : "") + "S" + std::string(speed));
    AppendNcLine(s, std::string(n ? "N40 " : "") + "M03 F" + std::string(feed));
    if (const std::optional<std::string> dwell = form.DwellLine()) {
        AppendNumberedLine(s, *dwell);
    }
}

void AppendProgramTrailer(EngineState &s, const ProgramForm &form)
{
    AppendNumberedLine(s, form.RetractLine());
    AppendNumberedLine(s, "G00 X0 Y0");
    AppendNumberedLine(s, "M30");
    AppendNcLine(s, " %");
}
