#pragma once
// One tool position: depth sample, footprint correction, projection, texts and the lines written.

#include "engine/CutterOffset.h"
#include "engine/EngineState.h"
#include "engine/GcodeNumber.h"
#include "engine/MillCanvas.h"
#include "engine/PictureRaster.h"
#include "engine/ProjectPoint.h"

// What the evaluation of tool positions keeps from one point to the next while a job runs:
// caches of derived values only, so a fresh workspace gives the same program. It is large
// (about 2 MB once filled), so a job makes one and keeps it for all its points.
struct PointWorkspace {
    GcodeNumberCache numberTexts;
    FootprintCache footprint;
    TiltCache tilts;
};

// Evaluates the tool position ToolX, ToolY of s (inches) over picture, appends its program
// lines and draws the written points on canvas; workspace holds the job's caches.
void EvaluatePoint(EngineState &s, PointWorkspace &workspace, const PictureRaster &picture,
                   MillCanvas &canvas);
