/*
 * Formats lengths as box texts and carries typed texts from one unit to the other. A conversion
 * parses the text, goes through inches and formats the result, so it rounds, and converting back
 * need not restore the first text.
 */
#include "ui/UnitTexts.h"

#include <cmath>
#include <optional>
#include <string>

#include "engine/GcodeNumber.h"
#include "engine/NumberText.h"

QString UnitText(double value, ProgramUnit unit)
{
    // The program's own number forms round as wanted and write a full stop in every locale;
    // a box shows a whole number without its ".0", as the starting texts do.
    std::string text =
        unit == ProgramUnit::Millimetre ? FormatMillimetreNumber(value) : FormatGcodeNumber(value);
    // "4.0" has three characters and becomes "4"; the size test keeps a bare ".0" from becoming
    // empty.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) {
        text.resize(text.size() - 2);
    }
    return QString::fromStdString(text);
}

QString ConvertedText(const QString &text, ProgramUnit from, ProgramUnit to)
{
    // Returned before any parsing, so ".125" keeps its typed form.
    if (from == to) {
        return text;
    }
    const std::optional<long double> value = StrToFloat(text.toStdString());
    if (!value) {
        return text;
    }
    // "50.8" in millimetres is 2 inches here and comes back as "2".
    const double converted = InUnit(InchesOf(double(*value), from), to);
    // A huge number can overflow double, in the cast or when multiplied by 25.4.
    if (!std::isfinite(converted)) {
        return text;
    }
    return UnitText(converted, to);
}

bool FollowsUnit(JobBox box)
{
    return box != JobBox::Speed;
}

QString StartText(JobBox box, ProgramUnit unit)
{
    return QString::fromStdString(StartingTexts(unit).at(box));
}

QString FallbackText(JobBox box, ProgramUnit unit)
{
    const QString inches = QString::fromLatin1(TextsOf(box).fallback);
    return FollowsUnit(box) ? ConvertedText(inches, ProgramUnit::Inch, unit) : inches;
}

QString UnitSymbol(ProgramUnit unit)
{
    return QString::fromLatin1(UnitName(unit));
}

QString UnitWords(ProgramUnit unit)
{
    return unit == ProgramUnit::Millimetre ? QStringLiteral("millimetres")
                                           : QStringLiteral("inches");
}

QString FeedWords(ProgramUnit unit)
{
    return UnitWords(unit) + QStringLiteral(" per minute");
}
