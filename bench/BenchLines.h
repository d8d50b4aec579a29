#pragma once
// Program lines of a job's shape, made without a job: the baselines jobs are held to.

#include <string>

#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"

// Line i's values: a coordinate stepping along a row, the row, and a depth.
inline void BenchLineValues(int i, float &toolX, float &toolY, double &depth)
{
    toolX = static_cast<float>(0.001 + (i % 768) * 0.0104166);
    toolY = static_cast<float>(0.001 + (i / 768) * 0.0104166);
    depth = -(double(static_cast<float>(1 - (i * 37 % 256) / 255.0)) * 0.2f);
}

// Formats and stores `lines` such lines in s as the job does (numbered as its lines are).
inline void FormatAndStore(EngineState &s, int lines)
{
    s.NcLineCount = 0;
    s.NLineNumber = 40;
    char x[kGcodeNumberMax];
    char y[kGcodeNumberMax];
    char z[kGcodeNumberMax];
    std::string line;
    for (int i = 0; i < lines; ++i) {
        float toolX = 0;
        float toolY = 0;
        double depth = 0;
        BenchLineValues(i, toolX, toolY, depth);
        line.assign("X").append(x, FormatGcodeNumber(toolX, x));
        line.append(" Y").append(y, FormatGcodeNumber(toolY, y));
        line.append(" Z").append(z, FormatGcodeNumber(depth, z));
        AppendNumberedLine(s, line);
    }
}
