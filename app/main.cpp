#include <csignal>
#include <iostream>
#include <unistd.h>

#include "app/Batch.h"

namespace {

// The signal that interrupted the run, 0 while none has.
BatchInterrupt interrupted = 0;

void OnInterrupt(int signal)
{
    interrupted = signal;
}

} // namespace

int main(int argc, char **argv)
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status =
        RunBatch(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &interrupted);
    if (status == kBatchInterrupted) {
        // Ended by the same signal, so that a calling shell sees it (status 130 or 143) and
        // stops its loop.
        const int signal = interrupted;
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return status;
}
