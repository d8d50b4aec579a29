#pragma once
// The texts of the status band while Make NC runs and when it has ended.

#include <QString>

#include "engine/MakeNc.h"

// n with its digits grouped by threes: 2231840480 gives "2,231,840,480".
QString GroupedCount(long long n);

// Whole percent of progress (0 to 1), truncated: 0.999 is 99, not 100.
int PercentDone(double progress);

// "Make NC: vertical sweep, 37 % of the passes, 12,345 lines (Escape stops it)".
QString JobProgressText(const JobTurn &turn);

// What a job that ended so leaves in the status band; empty when it says nothing there.
QString JobEndText(const MakeNcOutcome &outcome);

// Which lines of how many the listing holds, lines first to last - 1 counted from 0:
// "Lines 1,001–2,000 of 20,963"; empty when it holds none.
QString ListingRangeText(int first, int last, int total);
