#pragma once
// The words of one program line as the reader takes them apart, before any of them takes effect:
// shared by the reading of the words (ProgramReader.cpp) and their execution
// (ProgramExecute.cpp).

#include <cstdint>
#include <string>

#include "toolpath/ProgramReader.h"

// The modal group (or the kind of word) a G or M code belongs to, each holding one word a line.
enum class Slot {
    Motion,
    Units,
    Distance,
    Plane,
    NonModal,
    ToolLength,
    Coordinates,
    FeedMode,
    PathControl,
    ArcDistance,
    CutterCompensation,
    Spindle,
    Coolant,
    End,
    Unknown, // GRBL 1.1 runs it, but its moves cannot be followed from the program alone
    Refused, // GRBL 1.1 refuses the line (error 20)
};

struct ProgramReader::Words {
    int motion = -1;             // 0, 1, 2, 3 or 80
    int units = -1;              // 20 or 21
    int distance = -1;           // 90 or 91
    int plane = -1;              // 17, 18 or 19
    int nonModal = -1;           // 4 (dwell), 92, 921 (G92.1)
    int toolLength = -1;         // 431 (G43.1) or 49
    int coordinates = -1;        // 54 to 59
    int feedMode = -1;           // 94
    int pathControl = -1;        // 61
    int arcDistance = -1;        // 911 (G91.1)
    int cutterCompensation = -1; // 40
    bool percent = false;
    bool hasAxis[3] = {false, false, false};
    double axis[3] = {0, 0, 0};
    bool hasOffset[3] = {false, false, false}; // I J K
    double offset[3] = {0, 0, 0};
    bool hasR = false;
    double r = 0;
    bool hasP = false;
    double p = 0;
    bool hasT = false;
    double t = 0;
    bool hasF = false;
    double f = 0;
    bool hasS = false;
    double s = 0;
    int spindle = -1; // 3, 4 or 5
    int coolant = -1; // 8 or 9
    int end = -1;     // 30 or 2
    bool hasN = false;
    int64_t lineNumber = 0; // the N word's, up to 10^18
    int grblChars = 0;      // the characters GRBL keeps of the line
    bool hasOther = false;  // any word at all
    // The first reason GRBL 1.1 refuses the line, and its error number (0: none).
    int refusal = 0;
    ControllerWarningKind refusalKind = ControllerWarningKind::RefusedLine;
    std::string refusalText;

    int *SlotOf(Slot slot)
    {
        switch (slot) {
        case Slot::Motion:
            return &motion;
        case Slot::Units:
            return &units;
        case Slot::Distance:
            return &distance;
        case Slot::Plane:
            return &plane;
        case Slot::NonModal:
            return &nonModal;
        case Slot::ToolLength:
            return &toolLength;
        case Slot::Coordinates:
            return &coordinates;
        case Slot::FeedMode:
            return &feedMode;
        case Slot::PathControl:
            return &pathControl;
        case Slot::ArcDistance:
            return &arcDistance;
        case Slot::CutterCompensation:
            return &cutterCompensation;
        case Slot::Spindle:
            return &spindle;
        case Slot::Coolant:
            return &coolant;
        default:
            return &end;
        }
    }

    void Refuse(ControllerWarningKind kind, int error, std::string text)
    {
        if (refusal == 0) {
            refusal = error;
            refusalKind = kind;
            refusalText = std::move(text);
        }
    }
};
