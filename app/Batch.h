#pragma once
// carvemark-batch: the window's Make NC and Save CNC from the command line.

#include <csignal>
#include <iosfwd>
#include <string>
#include <vector>

// Exit codes.
constexpr int kBatchOk = 0;
constexpr int kBatchFailed = 1;
constexpr int kBatchCutShort = 3;
// Not an exit code: the run was interrupted and wrote nothing; the caller ends the process by
// the signal that interrupted it.
constexpr int kBatchInterrupted = -1;

// Set (to the signal's number) by a signal handler: the job stops at its next turn and no file
// is written or changed.
using BatchInterrupt = volatile std::sig_atomic_t;

// Runs the batch tool with the words after the program name. Messages go to err (one line
// each), --help to out. progress: whether to show a progress line on err while the job runs.
// interrupt, when given, is watched while the job runs and before the files are put in place.
int RunBatch(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
             bool progress, const BatchInterrupt *interrupt = nullptr);
