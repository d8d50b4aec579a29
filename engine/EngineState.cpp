#include "engine/EngineState.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
constexpr size_t kBlockSize = size_t(1) << 20;
}

char *NcProgramStore::Reserve(size_t size)
{
    while (block_ < blocks_.size() && used_ + size > blockSizes_[block_]) {
        ++block_;
        used_ = 0;
    }
    if (block_ == blocks_.size()) {
        // A line longer than a block (a very long feed text) gets a block of its own.
        const size_t blockSize = std::max(kBlockSize, size);
        // Left unfilled: its pages are touched only as lines are copied into them.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
        blockSizes_.push_back(blockSize);
        used_ = 0;
    }
    char *at = blocks_[block_].get() + used_;
    used_ += size;
    return at;
}

void NcProgramStore::Store(int index, std::string_view prefix, std::string_view word,
                           std::string_view text)
{
    if (index == 0) {
        block_ = 0;
        used_ = 0;
    }
    auto &chunk = chunks_[size_t(index) / kChunkSlots];
    if (!chunk) {
        chunk = std::make_unique<std::string_view[]>(kChunkSlots);
    }
    std::string_view &slot = chunk[size_t(index) % kChunkSlots];
    const size_t size = prefix.size() + word.size() + text.size();
    if (size == 0) {
        slot = std::string_view();
        return;
    }
    char *at = Reserve(size);
    char *end = std::copy(prefix.begin(), prefix.end(), at);
    end = std::copy(word.begin(), word.end(), end);
    std::copy(text.begin(), text.end(), end);
    slot = std::string_view(at, size);
}

// Whether one more line fits; notes in ProgramFull when it does not.
static bool HasRoom(EngineState &s)
{
    if (s.NcLineCount >= s.LineLimit || s.NcLineCount >= kNcCapacity) {
        s.ProgramFull = true;
        return false;
    }
    return true;
}

static bool AppendPrefixed(EngineState &s, std::string_view prefix, std::string_view word,
                           std::string_view text)
{
    if (!HasRoom(s)) {
        return false;
    }
    s.NcProgram.Store(s.NcLineCount, prefix, word, text);
    ++s.NcLineCount;
    return true;
}

void StartNewProgram(EngineState &s)
{
    s.NLineNumber = 40;
    s.NcLineCount = 0;
    s.LineLimit = kNcCapacity;
    s.ProgramFull = false;
}

bool AppendNcLine(EngineState &s, std::string_view text)
{
    return AppendPrefixed(s, std::string_view(), std::string_view(), text);
}

bool AppendNumberedLine(EngineState &s, std::string_view text)
{
    return AppendNumberedLine(s, std::string_view(), text);
}

bool AppendNumberedLine(EngineState &s, std::string_view word, std::string_view text)
{
    // A line that does not fit takes no number, so the numbering of the trailer runs on
    // without a gap.
    if (!HasRoom(s)) {
        return false;
    }
    s.NLineNumber += 10;
    char prefix[16] = "N";
    char *end = std::to_chars(prefix + 1, prefix + sizeof prefix - 1, s.NLineNumber).ptr;
    *end++ = ' ';
    s.NPrefix.assign(prefix, end);
    return AppendPrefixed(s, s.UseNCodes == 1 ? std::string_view(s.NPrefix) : std::string_view(),
                          word, text);
}
