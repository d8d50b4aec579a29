#pragma once
// Work shared out among the cores: the results are the same as on one thread, whatever the
// order the parts are taken in.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Calls work(i, scratch) for i = 0 .. count - 1 on every core, each thread with a Scratch of its
// own; calls for different i must write different data. Returns when all are done.
template <typename Scratch, typename Work> void ShareOut(size_t count, Work work)
{
    std::atomic<size_t> next{0};
    const auto run = [&] {
        Scratch scratch;
        for (size_t i = next++; i < count; i = next++) {
            work(i, scratch);
        }
    };
    std::vector<std::thread> helpers;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (size_t t = 1; t < cores && t < count; ++t) {
        helpers.emplace_back(run);
    }
    run();
    for (std::thread &helper : helpers) {
        helper.join();
    }
}
