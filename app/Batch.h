#pragma once
// carvemark-batch: the window's Make NC and Save CNC from the command line.

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes.
constexpr int kBatchOk = 0;
constexpr int kBatchFailed = 1;
constexpr int kBatchCutShort = 3;

// Runs the batch tool with the words after the program name. Messages go to err (one line
// each), --help to out. progress: whether to show a progress line on err while the job runs.
int RunBatch(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
             bool progress);
