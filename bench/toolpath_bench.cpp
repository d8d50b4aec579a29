// Reading a program back and estimating its machining time, against the Make NC job that makes
// the same program.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"

namespace {

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

ProgramReadResult ReadStore(const EngineState &s, ProgramMoves &&reuse = {})
{
    return ReadProgramLines(
        s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); }, ProgramReader(std::move(reuse)));
}

} // namespace

int main()
{
    const BenchPicture picture;
    auto state = std::make_unique<EngineState>();
    EngineState &s = *state;
    NullCanvas canvas;
    BenchHost host(picture, canvas);

    // The engine benchmark's no-offset job as it is, then with N-words and "G01 " on every line
    // (the longest lines it writes).
    for (int longLines = 0; longLines < 2; ++longLines) {
        SetUpBenchJob(s, 0);
        s.UseNCodes = longLines;
        s.RepeatG01 = longLines;
        double job = 1e30;
        double read = 1e30;
        double readFresh = 1e30;
        size_t moves = 0;
        std::string error;
        ProgramMoves kept;
        for (int round = 0; round < 7; ++round) {
            job = std::min(job, BestSeconds(1, [&] { MakeNc(s, BenchInputs(), host); }));
            // As the window reads its program again and again: into the room of the last one.
            read = std::min(read, BestSeconds(1, [&] {
                                ProgramReadResult r = ReadStore(s, std::move(kept));
                                moves = r.program.moves.size();
                                error = r.error;
                                kept = std::move(r.program);
                            }));
            if (round < 2) {
                readFresh = std::min(readFresh, BestSeconds(1, [&] { ReadStore(s); }));
            }
        }
        if (!error.empty()) {
            std::printf("read error: %s\n", error.c_str());
        }
        std::printf("job, no offset%s: %.3f s, %d lines\n", longLines ? ", N-words and G01" : "",
                    job, s.NcLineCount);
        std::printf("  reading it back line by line from the store: %.3f s, %zu moves "
                    "(into fresh memory: %.3f s)\n",
                    read, moves, readFresh);
        std::printf("  ratio read / job: %.2f (target <= 0.5, %s)\n", read / job,
                    Verdict(read / job <= 0.5));
        std::printf("  per 1,000,000 lines: read %.3f s, job %.3f s\n", read * 1e6 / s.NcLineCount,
                    job * 1e6 / s.NcLineCount);
        if (longLines == 0) {
            MachiningEstimate e;
            const double planner =
                BestSeconds(5, [&] { e = EstimateMachiningTime(kept, MachineSettings()); });
            std::printf("  its machining time on the default machine: %.1f s (length/feed %.1f s, "
                        "%.1f x), %lld moves planned in %.3f s\n",
                        e.seconds, e.feedOnlySeconds, e.seconds / e.feedOnlySeconds,
                        static_cast<long long>(e.blocks), planner);
            // As the window and the batch tool do it: read and planned a move at a time.
            const double streamed = BestSeconds(5, [&] {
                GrblPlanner p{MachineSettings()};
                ReadProgramLines(
                    s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); },
                    ProgramReader([&](const Move &move) { p.Add(move); }));
                e = p.Finish();
            });
            std::printf("  read and planned a move at a time, nothing kept: %.3f s (%.2f x the "
                        "job)\n",
                        streamed, streamed / job);
        }
    }

    // The planner on 1,000,000 moves of a relief: short steps along X, Z up and down.
    ProgramMoves relief;
    relief.moves.resize(1000000);
    for (size_t i = 0; i < relief.moves.size(); ++i) {
        Move &m = relief.moves[i];
        m.x = double(i % 800) * 0.0104 + 0.001;
        m.y = double(i / 800) * 0.0104 + 0.001;
        m.z = -0.2 * double((i * 37) % 256) / 255.0;
        m.feed = 15;
        m.line = int(i) + 5;
        m.stopBefore = i == 0;
    }
    MachiningEstimate e;
    const double planner = BestSeconds(5, [&] { e = EstimateMachiningTime(relief, {}); });
    std::printf("planner, 1,000,000 moves: %.3f s (target <= 0.1, %s); %.1f s of machining, "
                "length/feed %.1f s\n",
                planner, Verdict(planner <= 0.1), e.seconds, e.feedOnlySeconds);
    return 0;
}
