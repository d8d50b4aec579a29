#pragma once
// Work shared out among threads, with a stop check: every index is worked on exactly once (until
// a stop), on whichever thread takes it, so a result that each index writes to its own place is
// the same whatever the number of threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

// The threads a count asks for: count itself when above 0, otherwise one per core (at least 1).
int ThreadCount(int threads);

// A stop check that never stops.
struct NeverStop {
    bool operator()() const { return false; }
};

// Calls work(k) for every k in [first, last) on up to ThreadCount(threads) threads (the caller's
// among them), or work(k, thread) where work takes the thread's number too (0 to
// ThreadCount(threads) - 1, for scratch space of its own). Asks stop() before each index and
// takes no new one once it says true. Returns when every thread is done: true when every index
// was worked on, false when stop ended it early. An exception thrown by work ends the sharing
// (no new index is taken) and is thrown again here. Where no more threads can be started, the
// ones there are do all the work.
template <class Stop, class Work>
bool ParallelFor(size_t first, size_t last, int threads, const Stop &stop, const Work &work)
{
    if (first >= last) {
        return true;
    }
    std::atomic<size_t> next{first};
    std::atomic<size_t> finished{0};
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&](int thread) {
        while (!ended.load(std::memory_order_relaxed)) {
            if (stop()) {
                ended = true;
                return;
            }
            const size_t k = next++;
            if (k >= last) {
                return;
            }
            try {
                if constexpr (std::is_invocable_v<const Work &, size_t, int>) {
                    work(k, thread);
                } else {
                    work(k);
                }
                finished.fetch_add(1, std::memory_order_relaxed);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) {
                    failure = std::current_exception();
                }
                ended = true;
                return;
            }
        }
    };
    const size_t count = std::min(size_t(ThreadCount(threads)), last - first);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < count; ++t) {
        try {
            helpers.emplace_back(run, int(t));
        } catch (const std::system_error &) {
            break;
        }
    }
    run(0);
    for (std::thread &helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return finished.load() == last - first;
}
