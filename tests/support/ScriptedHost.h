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
    TurnAnswer Turn(const JobTurn &turn) override
    {
        ++turns;
        return onTurn ? onTurn(turn) : TurnAnswer::Continue;
    }
    bool SweepWanted(Sweep sweep) override
    {
        return sweep == Sweep::Horizontal ? horizontal : vertical;
    }
    const PictureRaster &Picture() override { return picture ? *picture : empty; }
    MillCanvas &Canvas() override { return canvas ? *canvas : null; }

    // Runs a job on s with texts.
    MakeNcOutcome Run(EngineState &s) { return MakeNc(s, MakeNcInputs{texts, conventions}, *this); }

    // The texts of the boxes, as the window starts.
    std::map<JobBox, std::string> texts = MakeNcInputs().texts;
    ProgramConventions conventions;
    bool horizontal = true;
    bool vertical = true;
    const PictureRaster *picture = nullptr;
    MillCanvas *canvas = nullptr;
    std::function<TurnAnswer(const JobTurn &)> onTurn;

    int turns = 0;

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
