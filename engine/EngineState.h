#pragma once
// The one record of every NC-engine variable, with the program store and its append operations.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int kNcCapacity = 1000000;

// Up to kNcCapacity program lines. The line texts live in large blocks that are allocated once
// and reused by later programs, so appending costs a copy of the text and no allocation per
// line, and never moves a line already stored. The slots come in chunks allocated as lines
// reach them, so a short program costs memory and time for its own lines only, not for the
// whole capacity.
class NcProgramStore {
public:
    NcProgramStore() = default;
    NcProgramStore(const NcProgramStore &) = delete;
    NcProgramStore &operator=(const NcProgramStore &) = delete;

    // Stores prefix + word + text in slot index (0 <= index < kNcCapacity). Storing slot 0
    // starts a new program: the text blocks are reused from their start.
    void Store(int index, std::string_view prefix, std::string_view word, std::string_view text);
    // The text of slot index; empty for a slot never stored.
    std::string_view Line(int index) const
    {
        const auto &chunk = chunks_[size_t(index) / kChunkSlots];
        return chunk ? chunk[size_t(index) % kChunkSlots] : std::string_view();
    }

private:
    static constexpr size_t kChunkSlots = size_t(1) << 14;
    static constexpr size_t kChunks = (kNcCapacity + kChunkSlots - 1) / kChunkSlots;

    char *Reserve(size_t size);

    std::array<std::unique_ptr<std::string_view[]>, kChunks> chunks_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<size_t> blockSizes_;
    size_t block_ = 0;
    size_t used_ = 0;
};

struct EngineState {
    // Job values, read from the boxes at the start of every job.
    float SizeX = 0;
    float SizeY = 0;
    float CutDepth = 0;
    float CutterDiameter = 0;

    // Settings, kept current by the window's controls.
    int AlongDivisor = 3;
    int AcrossDivisor = 3;
    int OffsetMode = 0;
    int UseNCodes = 0;
    int RepeatG01 = 0;
    float TiltDegrees = 0;

    // Sweep state.
    float ToolX = 0;
    float ToolY = 0;
    float StepAlong = 0;
    float StepAcross = 0;
    float PassPos = 0;
    float PassLength = 0;
    int FirstPoint = 0;

    // Point state.
    float DepthFraction = 0;
    std::string MoveText;
    std::string PrevMoveText;
    std::string RapidText;
    std::string ZText;
    std::string PrevZText;
    int JustStarted = 0;
    int PrevZRepeated = 1;
    float ScreenX = 0;
    float ScreenY = 0;
    float PrevScreenX = 0;
    float PrevScreenY = 0;
    float ScreenZ = 0;
    float FlatScreenY = 0;

    // Program store.
    NcProgramStore NcProgram;
    int NcLineCount = 0;
    int NLineNumber = 0;
    std::string NPrefix;

    // Appends stop at this many lines; a job lowers it while its sweeps run so that the
    // trailer always fits, and notes in ProgramFull that a line was refused.
    int LineLimit = kNcCapacity;
    bool ProgramFull = false;
};

// Empties the store for a new program: no lines, room for a whole program, and line numbers
// going on from N40, the last of the header's fixed ones.
void StartNewProgram(EngineState &s);

// Stores text in slot NcLineCount and counts it. Returns false, storing nothing, when the store
// already holds LineLimit lines (ProgramFull is then set).
bool AppendNcLine(EngineState &s, std::string_view text);

// Advances NLineNumber by 10, rebuilds NPrefix and appends NPrefix + text when UseNCodes is 1,
// text alone otherwise. Returns false when the line did not fit (see AppendNcLine).
bool AppendNumberedLine(EngineState &s, std::string_view text);
// The same for the line word + text (word is "G01 " or empty), without joining them first.
bool AppendNumberedLine(EngineState &s, std::string_view word, std::string_view text);
