#pragma once
// The form a program is written in for the machine: its unit, where its work zero lies, the
// height the cutter travels at, and a pause for the spindle to come up to speed. A job computes
// in inches from the lower-left corner as always; the form only writes its numbers.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/GcodeNumber.h"
#include "words/Units.h"

struct EngineState;

// The name the window and the batch tool know the unit by.
using ProgramUnit = LengthUnit;
enum class WorkZero { LowerLeft, Centre, UpperLeft };

// What the user chose; every default writes the program exactly as it has always been written.
struct ProgramConventions {
    LengthUnit unit = LengthUnit::Inch;
    // G04 P<seconds> after the spindle starts; 0: none.
    double dwellSeconds = 0;
    // Inches; none: 0.2 above the work at the start of each sweep and 0.99 at the end.
    std::optional<double> travelHeight;
    WorkZero zero = WorkZero::LowerLeft;

    // Whether this is the program as it has always been written.
    bool Default() const
    {
        return unit == LengthUnit::Inch && dwellSeconds == 0 && !travelHeight &&
               zero == WorkZero::LowerLeft;
    }
    bool operator==(const ProgramConventions &) const = default;
};

// A length of the job (inches) as a message states it in unit, without the unit's name:
// "1000", or "25400" in millimetres; up to 15 significant digits.
std::string LengthText(double inches, LengthUnit unit);

// Where the work zero lies within an area of sizeX x sizeY inches, measured from its lower-left
// corner (inches).
struct ZeroOffset {
    double x = 0;
    double y = 0;
};
ZeroOffset ZeroOffsetOf(WorkZero zero, float sizeX, float sizeY);

// The texts of one program in a form. Every number is converted from the job's own value (a
// coordinate, a height, in inches from the lower-left corner) and written in the form's unit:
// "#0.0###" for inches, "#0.0##" for millimetres.
class ProgramForm {
public:
    // For a job over an area of sizeX x sizeY inches.
    ProgramForm(const ProgramConventions &conventions, float sizeX, float sizeY);

    const ProgramConventions &Conventions() const { return conventions_; }
    ZeroOffset Zero() const { return zero_; }

    // The number text of a length or a height (inches) in the form's unit. Each is valid until
    // the next call of the same function.
    std::string_view Length(double inches);
    // The X and Y of a point of the area (inches from its lower-left corner), from the work zero.
    std::string_view X(double inches);
    std::string_view Y(double inches);

    // "G20 G40 G80 G90" (or G21).
    std::string UnitsLine() const;
    // "G04 P<seconds>", or nothing without a dwell.
    std::optional<std::string> DwellLine() const;
    // The rapid rise before each sweep's first point: "G00 Z 0.2" in the usual form.
    const std::string &ApproachLine() const { return approach_; }
    // The rapid rise at the end: "G00 Z.99" in the usual form.
    const std::string &RetractLine() const { return retract_; }

private:
    ProgramConventions conventions_;
    ZeroOffset zero_;
    double scale_; // program units per inch
    std::unique_ptr<GcodeNumberCache> lengths_, xs_, ys_;
    std::string approach_;
    std::string retract_;
};

// Appends the four header lines (unit, work zero, speed, spindle and feed; the texts of speed
// and feed as typed) and the dwell line when there is one, numbered as UseNCodes says.
void AppendProgramHeader(EngineState &s, const ProgramForm &form, std::string_view speed,
                         std::string_view feed);

// Appends the trailer: the rise, the return to the work zero, the end, and " %".
void AppendProgramTrailer(EngineState &s, const ProgramForm &form);
