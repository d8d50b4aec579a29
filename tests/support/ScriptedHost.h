#pragma once
// A job host for tests: texts and check boxes as the window starts, a picture, a canvas, and a
// hook that runs at every turn.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/MakeNc.h"

class ScriptedHost : public JobHost {
public:
    ScriptedHost()
        : texts{{JobBox::SizeX, "4"},     {JobBox::SizeY, "2.5"}, {JobBox::CutDepth, "0.2"},
                {JobBox::CutterDiameter, "0.125"}, {JobBox::Feed, "15"}, {JobBox::Speed, "1800"}}
    {
    }

    std::string BoxText(JobBox box) override { return texts[box]; }
    bool SweepWanted(Sweep sweep) override
    {
        return sweep == Sweep::Horizontal ? horizontal : vertical;
    }
    const PictureRaster &Picture() override { return picture ? *picture : empty; }
    MillCanvas &Canvas() override { return canvas ? *canvas : null; }
    bool ProcessMessages(const JobTurn &turn) override
    {
        ++turns;
        return onTurn ? onTurn(turn) : true;
    }
    void Beep() override { ++beeps; }
    void ShowLineCount(int count) override { shownCounts.push_back(count); }
    void RefreshListing() override { ++refreshes; }
    void ShowListingScrollBar(bool visible) override { scrollBarVisible = visible; }

    std::map<JobBox, std::string> texts;
    bool horizontal = true;
    bool vertical = true;
    const PictureRaster *picture = nullptr;
    MillCanvas *canvas = nullptr;
    std::function<bool(const JobTurn &)> onTurn;

    int turns = 0;
    int beeps = 0;
    int refreshes = 0;
    std::vector<int> shownCounts;
    bool scrollBarVisible = true;

private:
    EmptyPicture empty;
    NullCanvas null;
};

// The program's lines 0 to NcLineCount - 1.
inline std::vector<std::string> ProgramLines(const EngineState &s)
{
    std::vector<std::string> lines;
    for (int i = 0; i < s.NcLineCount; ++i) {
        lines.emplace_back(s.NcProgram.Line(i));
    }
    return lines;
}
