#include "words/ParallelFor.h"

#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

// Every index of the range is worked on once, whatever the number of threads (0: one per core),
// and a thread's number lies within the count it was given.
TEST(ParallelFor, WorksOnEveryIndexOnce)
{
    for (int threads : {0, 1, 2, 3, 16}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> visits(40);
        std::atomic<int> badThread{0};
        const int count = ThreadCount(threads);
        EXPECT_TRUE(ParallelFor(3, 37, threads, NeverStop(), [&](size_t k, int thread) {
            ++visits[k];
            if (thread < 0 || thread >= count) {
                ++badThread;
            }
        }));
        for (size_t k = 0; k < visits.size(); ++k) {
            EXPECT_EQ(visits[k].load(), k >= 3 && k < 37 ? 1 : 0) << k;
        }
        EXPECT_EQ(badThread.load(), 0);
    }
    EXPECT_TRUE(ParallelFor(5, 5, 2, NeverStop(), [](size_t) { FAIL(); }));
    EXPECT_GE(ThreadCount(0), 1);
    EXPECT_EQ(ThreadCount(3), 3);
}

// A stop takes no new index: the range is left unfinished and the call says so.
TEST(ParallelFor, StopsTakingIndices)
{
    for (int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<bool> stop{false};
        std::atomic<int> done{0};
        const bool whole = ParallelFor(
            0, 1000, threads, [&] { return stop.load(); },
            [&](size_t k) {
                ++done;
                if (k == 10) {
                    stop = true;
                }
            });
        EXPECT_FALSE(whole);
        EXPECT_LT(done.load(), 1000);
    }
    // Asked before the first index, nothing is done.
    int done = 0;
    EXPECT_FALSE(ParallelFor(
        0, 10, 1, [] { return true; }, [&](size_t) { ++done; }));
    EXPECT_EQ(done, 0);
}

// An exception in the work reaches the caller once the threads are done.
TEST(ParallelFor, ThrowsTheWorksException)
{
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        EXPECT_THROW(ParallelFor(0, 100, threads, NeverStop(),
                                 [](size_t k) {
                                     if (k == 50) {
                                         throw std::runtime_error("fifty");
                                     }
                                 }),
                     std::runtime_error);
    }
}
