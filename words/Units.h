#pragma once
// The units a length is typed, written and stated in, and the one conversion between them. Every
// job computes in inches; millimetres are converted where a length is read or written.

// Millimetres in an inch.
constexpr double kMmPerInch = 25.4;
// The same as a 32-bit float, for the controller's own arithmetic (GRBL's arc check reads and
// computes its millimetres in floats).
constexpr float kMmPerInchFloat = 25.4f;
static_assert(kMmPerInchFloat == static_cast<float>(kMmPerInch));

enum class LengthUnit { Inch, Millimetre };

// A length (inches) in unit.
inline double InUnit(double inches, LengthUnit unit)
{
    return unit == LengthUnit::Millimetre ? inches * kMmPerInch : inches;
}

// A length given in unit, in inches.
inline double InchesOf(double value, LengthUnit unit)
{
    return unit == LengthUnit::Millimetre ? value / kMmPerInch : value;
}

// A typed length in unit, in inches, at the precision it was parsed with: a typed millimetre
// value is divided by 25.4 as a long double before the job rounds it to its 32-bit size, so that
// "101.6" becomes exactly the 4 that typing "4" in inches gives.
inline long double InchesOfTyped(long double value, LengthUnit unit)
{
    return unit == LengthUnit::Millimetre ? value / 25.4L : value;
}

// The unit as the messages and figures name it: "in" or "mm".
inline const char *UnitName(LengthUnit unit)
{
    return unit == LengthUnit::Millimetre ? "mm" : "in";
}
