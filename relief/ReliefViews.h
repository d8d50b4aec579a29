#pragma once
// What the carved surface tells: its figures against the relief the picture asks for, a shaded
// view, a difference view and the 16-bit heightmap other tools read.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dropcutter/DepthGrid.h"
#include "relief/HeightField.h"
#include "words/Units.h"

// The figures are stated in a LengthUnit; the surface is measured in inches whatever it is.

// A length (inches) as the figures state it, with its unit's name: in inches with decimals
// digits ("0.0427 in"), in millimetres with one digit fewer ("1.085 mm"); FigureNumber without
// the name.
std::string FigureLength(double inches, int decimals, LengthUnit unit);
std::string FigureNumber(double inches, int decimals, LengthUnit unit);
// An area (square inches): "0.0123 sq in", or in square millimetres with two digits fewer.
std::string FigureArea(double squareInches, int decimals, LengthUnit unit);
// A density of cells (per inch): "100 per inch", or "3.937 per mm".
std::string FigureDensity(int cellsPerInch, LengthUnit unit);

// Differences up to this (inches) count as a match, beyond it as gouge or detail lost.
constexpr double kReliefTolerance = 0.001;

// The cells whose centres lie inside the area (0..sizeX, 0..sizeY), not the border that the
// cutter's radius adds.
bool CellInArea(const ReliefGrid &grid, int i, int j, double sizeX, double sizeY);

// The relief asked for: wantedZ(x, y) (inches, work coordinates) at the centre of every cell in
// the area, NaN elsewhere; row by row like HeightField::z.
std::vector<float> WantedRelief(const ReliefGrid &grid, double sizeX, double sizeY,
                                const std::function<double(double x, double y)> &wantedZ);

// Z of the highest pixel of pixels whose closed rectangle holds (x, y), inches: on an edge line
// or a corner where pixels meet, the highest of them; 0 where there is none.
double HighestPixelZ(const DepthGrid &pixels, double x, double y);

// Z the pixels ask for at the centre of every cell of grid inside their area (NaN elsewhere),
// HighestPixelZ of each centre: the relief a program is held to, each pixel a closed
// rectangle flat at its depth, read at full precision.
std::vector<float> WantedReliefOfPixels(const ReliefGrid &grid, const DepthGrid &pixels);

struct ReliefFigures {
    int64_t areaCells = 0;
    // The lowest Z over the area, inches (0 where nothing was cut).
    double deepestCut = 0;
    // The figures below compare with a wanted relief (false: none was given).
    bool compared = false;
    // Cut deeper than asked by more than kReliefTolerance: the most, inches, and where, sq in.
    double gougeLargest = 0;
    double gougeArea = 0;
    // The most any cell lies below what is asked, inches, with no tolerance (0 when none).
    double belowDeepest = 0;
    // Material left above what is asked by more than kReliefTolerance.
    double lostLargest = 0;
    double lostArea = 0;
    double meanAbsDifference = 0;
};

// Figures over the area's cells; wanted as from WantedRelief, or empty for the surface alone.
ReliefFigures MeasureRelief(const HeightField &field, double sizeX, double sizeY,
                            const std::vector<float> &wanted);

// The figures as "key: value" lines, one per figure, then one line per rapid that cuts; the
// lengths, areas and density in unit.
std::string ReliefReport(const ReliefFigures &figures, const HeightField &field,
                         LengthUnit unit = LengthUnit::Inch);

// Three bytes (red, green, blue) per pixel, one pixel per cell, row 0 at the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The surface lit from the upper left (azimuth 315 degrees, altitude 45), its slopes made
// steeper by exaggeration.
RgbImage ShadedRelief(const HeightField &field, double exaggeration);

// Gouge in red, detail lost in blue, brighter the larger it is (full at a quarter of depth),
// the rest gray; cells outside the area darker gray.
RgbImage DifferenceView(const HeightField &field, const std::vector<float> &wanted, double sizeX,
                        double sizeY, double depth);

// The 16-bit heightmap: 65535 at the top of the block, 0 at Z = -depth, each cell
// round(65535 * (1 + Z / depth)) clamped; a depth of 0 or less counts as 1 inch.
std::vector<uint16_t> HeightmapLevels(const HeightField &field, double depth);

// The text chunks that go with it: CellsPerInch, OriginX and OriginY (the top-left corner of
// cell (0, 0), inches) and Depth.
std::vector<std::pair<std::string, std::string>> HeightmapTexts(const ReliefGrid &grid,
                                                                double depth);

// The heightmap as its file holds it: HeightmapLevels row by row, one per cell, and
// HeightmapTexts.
struct HeightmapImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> levels;
    std::vector<std::pair<std::string, std::string>> texts;
};
HeightmapImage Heightmap(const HeightField &field, double depth);
