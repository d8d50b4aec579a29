/*
 * Times a stored program by streaming the moves the reader decodes into a planner as lines are
 * read, so a read error found midway discards what was planned.
 */
#include "requests/EstimateRequest.h"

#include "engine/EngineState.h"
#include "toolpath/ProgramReader.h"

StoredEstimate EstimateStoredProgram(const EngineState &s, const MachineSettings &machine)
{
    GrblPlanner planner(machine);
    const ProgramReadResult read = ReadProgramLines(
        s.NcLineCount, [&](int i) { return s.NcProgram.Line(i); },
        ProgramReader([&](const Move &move) { planner.Add(move); }));
    if (!read.error.empty()) {
        return {std::nullopt, read.error};
    }
    return {planner.Finish(read.program.endDwellSeconds), std::string()};
}

MachiningEstimate EstimateOfBoth(const MachiningEstimate &first, const MachiningEstimate &second)
{
    // Whatever else the estimate holds comes from first alone; only the two times are summed.
    MachiningEstimate both = first;
    both.seconds += second.seconds;
    both.feedOnlySeconds += second.feedOnlySeconds;
    return both;
}
