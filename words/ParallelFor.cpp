/*
 * Settles how many threads ParallelFor may use.
 */
#include "words/ParallelFor.h"

int ThreadCount(int threads)
{
    if (threads > 0) {
        return threads;
    }
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}
