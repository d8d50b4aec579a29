#pragma once
// The unit the window's boxes are typed in: a box's texts in either unit, and the words that
// name the unit in labels, tooltips and messages.

#include <QString>

#include "engine/MakeNc.h"
#include "engine/ProgramForm.h"

// value (in unit) as a box shows it: rounded to the unit's decimals (4 for inches, 3 for
// millimetres, half away from zero), without trailing zeros or point: 4 gives "4", 3.175
// "3.175", 0.00004 "0".
QString UnitText(double value, ProgramUnit unit);

// The text of a box holding a length (or a feed, lengths a minute) typed in from, as the same
// length typed in to: "4" in inches is "101.6" in millimetres. A text that is not a number,
// or whose value does not fit, comes back as it is.
QString ConvertedText(const QString &text, ProgramUnit from, ProgramUnit to);

// Whether the box's value is a length or a feed, which follow the unit; the speed does not.
bool FollowsUnit(JobBox box);

// The box's starting and fallback texts in unit: in inches the window's own ("4", ".125"), in
// millimetres the same values converted ("101.6", "3.175").
QString StartText(JobBox box, ProgramUnit unit);
QString FallbackText(JobBox box, ProgramUnit unit);

// "in" or "mm".
QString UnitSymbol(ProgramUnit unit);
// "inches" or "millimetres".
QString UnitWords(ProgramUnit unit);
// "inches per minute" or "millimetres per minute".
QString FeedWords(ProgramUnit unit);
