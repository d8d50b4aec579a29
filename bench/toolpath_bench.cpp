// Reading a program back and estimating its machining time, against the Make NC job that makes
// the same program.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchJob.h"
#include "bench/BenchPicture.h"
#include "engine/EngineState.h"
#include "toolpath/ProgramReader.h"

namespace {

const char *Verdict(bool ok)
{
    return ok ? "met" : "NOT MET";
}

ProgramReadResult ReadStore(const EngineState &s, ProgramMoves &&reuse = {})
{
    ProgramReader reader(std::move(reuse));
    reader.ReserveMoves(size_t(s.NcLineCount));
    for (int i = 0; i < s.NcLineCount; ++i) {
        reader.ReadLine(s.NcProgram.Line(i));
    }
    return reader.Finish();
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
            job = std::min(job, BestSeconds(1, [&] { MakeNc(s, host); }));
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
    }
    return 0;
}
