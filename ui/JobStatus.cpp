/*
 * Turns the numbers of a running or ended job into sentences. The public functions share the
 * helpers Percent and Lines, so that progress and line counts read alike in each message; the
 * helpers in turn get their digits from the engine's CountText and PercentText.
 */
#include "ui/JobStatus.h"

#include <algorithm>

#include "engine/ProgramWriter.h"

QString GroupedCount(long long n)
{
    // CountText gets the number without its sign; the minus goes back in front of the grouped
    // digits.
    const QString grouped = QString::fromStdString(CountText(double(n < 0 ? -n : n)));
    return n < 0 ? u'-' + grouped : grouped;
}

int PercentDone(double progress)
{
    // Clamped before scaling, so the result stays within 0 to 100: 1.2 gives 100 and -0.1 gives 0.
    return static_cast<int>(std::clamp(progress, 0.0, 1.0) * 100);
}

namespace {

QString Percent(double progress)
{
    return QString::fromStdString(PercentText(std::clamp(progress, 0.0, 1.0))) +
           QStringLiteral(" of the passes");
}

QString Lines(int count)
{
    return GroupedCount(count) + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

} // namespace

QString JobProgressText(const JobTurn &turn)
{
    return QStringLiteral("Make NC: ") +
           (turn.sweep == Sweep::Horizontal ? QStringLiteral("horizontal")
                                            : QStringLiteral("vertical")) +
           QStringLiteral(" sweep, ") + Percent(turn.progress) + QStringLiteral(", ") +
           Lines(turn.lineCount) + QStringLiteral(" (Escape stops it)");
}

QString JobEndText(const MakeNcOutcome &outcome)
{
    switch (outcome.result) {
    case MakeNcResult::Finished:
        return QStringLiteral("Make NC done: ") + Lines(outcome.lineCount) + u'.';
    case MakeNcResult::Stopped:
        return QStringLiteral("Make NC stopped after ") + Percent(outcome.progress) +
               QStringLiteral(": ") + Lines(outcome.lineCount) +
               QStringLiteral(", ending with the retract and stop lines.");
    case MakeNcResult::CutShort:
        return QStringLiteral("Make NC cut short at ") + Lines(outcome.lineCount) +
               QStringLiteral(": the program covers ") + Percent(outcome.progress) + u'.';
    case MakeNcResult::BadText:
    case MakeNcResult::Refused:
    // These three leave the switch and give the empty text.
    case MakeNcResult::Abandoned:
        break;
    }
    return {};
}

QString ListingRangeText(int first, int last, int total)
{
    if (last <= first)
        return {};
    return QStringLiteral("Lines ") + GroupedCount(first + 1) + u'\u2013' + GroupedCount(last) +
           QStringLiteral(" of ") + GroupedCount(total);
}
