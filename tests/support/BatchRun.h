#pragma once
// Runs the batch tool in the test's process, keeping what it printed.

#include <sstream>
#include <string>
#include <vector>

#include "app/Batch.h"
#include "tests/support/TempFolder.h"

class BatchTestBase : public TempFolderTest {
protected:
    // The exit status of carvemark-batch with args; its output lands in out and err.
    int Run(const std::vector<std::string> &args)
    {
        out.str("");
        err.str("");
        return RunBatch(args, out, err, false);
    }

    // Whether text is the one line every job ends with on stderr, its machining time, and
    // nothing else.
    static bool OnlyEstimateLine(const std::string &text)
    {
        return text.rfind("machining time ", 0) == 0 && text.find('\n') == text.size() - 1;
    }

    std::ostringstream out;
    std::ostringstream err;
};
