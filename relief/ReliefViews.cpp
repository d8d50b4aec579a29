/*
 * Derives from a carved HeightField what people and other programs read: figures, report lines,
 * two pictures and a 16-bit heightmap. The heights a picture asks for are first sampled at the
 * cell centres into an array laid out like the field's z; the measuring and the difference view
 * then subtract the two cell by cell. Both take an array of another size, such as an empty one, to
 * mean that there is nothing to compare with. Heights are 0 at the top of the block and negative
 * below it, so a negative difference means cut too deep.
 */
#include "relief/ReliefViews.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "text/ShortestNumber.h"

namespace {

// Stands in 1 for a depth that is zero, negative, infinite or NaN, so that the callers can divide
// by the result.
double UsableDepth(double depth)
{
    return std::isfinite(depth) && depth > 0 ? depth : 1.0;
}

// value with `decimals` decimals, full stop whatever the locale.
std::string Fixed(double value, int decimals)
{
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the string is built from the range it filled.
    return std::string(text, end.ptr);
}

// Clamps first, then rounds by adding a half before truncating: 127.5 becomes 128, and 255 becomes
// 255.5 and stays 255.
uint8_t Byte(double v)
{
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5);
}

} // namespace

// The centre of the cell decides, edges included. At 200 cells per inch with originX -0.0625,
// column 12 has its centre at -0.0625 + 12.5 / 200 = 0 and is the first one inside.
bool CellInArea(const ReliefGrid &grid, int i, int j, double sizeX, double sizeY)
{
    const double x = grid.CellX(i);
    const double y = grid.CellY(j);
    return x >= 0 && x <= sizeX && y >= 0 && y <= sizeY;
}

std::vector<float> WantedRelief(const ReliefGrid &grid, double sizeX, double sizeY,
                                const std::function<double(double x, double y)> &wantedZ)
{
    // Cells outside the area stay NaN. Readers must test CellInArea with the same sizes before
    // using a value, or the NaN spreads into their sums.
    std::vector<float> wanted(size_t(grid.Cells()), std::numeric_limits<float>::quiet_NaN());
    for (int j = 0; j < grid.rows; ++j) {
        for (int i = 0; i < grid.columns; ++i) {
            if (CellInArea(grid, i, j, sizeX, sizeY)) {
                wanted[size_t(j) * size_t(grid.columns) + size_t(i)] =
                    static_cast<float>(wantedZ(grid.CellX(i), grid.CellY(j)));
            }
        }
    }
    return wanted;
}

double HighestPixelZ(const DepthGrid &pixels, double x, double y)
{
    const int w = pixels.Width();
    const int h = pixels.Height();
    // Written as a negated comparison so that a NaN size is caught too, before it is divided by.
    if (pixels.Empty() || !(pixels.SizeX() > 0) || !(pixels.SizeY() > 0)) {
        return 0;
    }
    // The column and row the formula puts (x, y) in; the rectangles' own edges then decide, so
    // a point on an edge line finds the pixels on both sides of it.
    const double u = std::floor(x * w / pixels.SizeX());
    const double v = std::floor((pixels.SizeY() - y) * h / pixels.SizeY());
    // Clamped while still a double, since converting a value out of int's range is undefined. The
    // bounds lie two outside the pixels, so a point far away stays out of reach of the search
    // below: column -2 gives a loop from 0 to -1, which is empty.
    const int column = static_cast<int>(std::clamp(u, -2.0, double(w) + 1));
    const int row = static_cast<int>(std::clamp(v, -2.0, double(h) + 1));
    double highest = -std::numeric_limits<double>::infinity();
    // Searches one pixel to either side of the computed one, because rounding or a shared edge can
    // put the point in a neighbour as well. On a corner shared by four pixels all four match, and
    // the highest Z wins.
    for (int i = std::max(column - 1, 0); i <= std::min(column + 1, w - 1); ++i) {
        if (!(pixels.ColumnLeft(i) <= x && x <= pixels.ColumnLeft(i + 1))) {
            continue;
        }
        for (int j = std::max(row - 1, 0); j <= std::min(row + 1, h - 1); ++j) {
            // Rows run downward, so the top edge of row j is the bottom of row j - 1; for row 0
            // this asks for RowBottom(-1), the top of the area.
            if (pixels.RowBottom(j) <= y && y <= pixels.RowBottom(j - 1)) {
                highest = std::max(highest, pixels.Z(i, j));
            }
        }
    }
    // A point in no rectangle (outside the area) asks for nothing: the top of the block.
    return std::isfinite(highest) ? highest : 0;
}

std::vector<float> WantedReliefOfPixels(const ReliefGrid &grid, const DepthGrid &pixels)
{
    // The area is the pixels' own, so HighestPixelZ is called only for cell centres within it.
    return WantedRelief(grid, pixels.SizeX(), pixels.SizeY(),
                        [&](double x, double y) { return HighestPixelZ(pixels, x, y); });
}

ReliefFigures MeasureRelief(const HeightField &field, double sizeX, double sizeY,
                            const std::vector<float> &wanted)
{
    ReliefFigures f;
    const ReliefGrid &g = field.grid;
    f.compared = wanted.size() == field.z.size();
    double sumAbs = 0;
    int64_t gouged = 0;
    int64_t lost = 0;
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            if (!CellInArea(g, i, j, sizeX, sizeY)) {
                continue;
            }
            const size_t k = size_t(j) * size_t(g.columns) + size_t(i);
            const double z = field.z[k];
            ++f.areaCells;
            f.deepestCut = std::min(f.deepestCut, z);
            if (!f.compared) {
                continue;
            }
            // With the surface at -0.12 and -0.10 wanted, d is -0.02: a gouge 0.02 deep if that
            // exceeds kReliefTolerance.
            const double d = z - double(wanted[k]);
            sumAbs += std::fabs(d);
            // Taken before the tolerance is applied, so it also shows depths too small to count as
            // a gouge.
            f.belowDeepest = std::max(f.belowDeepest, -d);
            if (d < -kReliefTolerance) {
                ++gouged;
                f.gougeLargest = std::max(f.gougeLargest, -d);
            } else if (d > kReliefTolerance) {
                ++lost;
                f.lostLargest = std::max(f.lostLargest, d);
            }
        }
    }
    // At 200 cells per inch a cell is 1 / 40,000 sq in, so 400 gouged cells make 0.01 sq in. The
    // cast makes the product a double, which keeps a high density from overflowing int.
    const double cellArea = 1.0 / (double(g.cellsPerInch) * g.cellsPerInch);
    f.gougeArea = double(gouged) * cellArea;
    f.lostArea = double(lost) * cellArea;
    f.meanAbsDifference = f.areaCells > 0 ? sumAbs / double(f.areaCells) : 0;
    return f;
}

std::string FigureNumber(double inches, int decimals, LengthUnit unit)
{
    // One decimal fewer in millimetres keeps about the same resolution: 0.125 in at four decimals
    // reads "0.1250", or "3.175" in millimetres.
    return unit == LengthUnit::Millimetre ? Fixed(InUnit(inches, unit), decimals - 1)
                                          : Fixed(inches, decimals);
}

std::string FigureLength(double inches, int decimals, LengthUnit unit)
{
    return FigureNumber(inches, decimals, unit) + " " + UnitName(unit);
}

std::string FigureArea(double squareInches, int decimals, LengthUnit unit)
{
    if (unit == LengthUnit::Millimetre) {
        // An area drops two decimals, as its factor is 25.4 squared: 0.01 sq in at four decimals
        // becomes 6.45 sq mm. The max keeps the count from going negative.
        return Fixed(squareInches * (kMmPerInch * kMmPerInch), std::max(decimals - 2, 0)) +
               " sq mm";
    }
    return Fixed(squareInches, decimals) + " sq in";
}

std::string FigureDensity(int cellsPerInch, LengthUnit unit)
{
    if (unit == LengthUnit::Millimetre) {
        return Fixed(cellsPerInch / kMmPerInch, 3) + " per mm";
    }
    return std::to_string(cellsPerInch) + " per inch";
}

std::string ReliefReport(const ReliefFigures &f, const HeightField &field, LengthUnit unit)
{
    const ReliefGrid &g = field.grid;
    std::string text;
    text += "relief cells: " + std::to_string(g.columns) + " x " + std::to_string(g.rows) + " at " +
            FigureDensity(g.cellsPerInch, unit) + "\n";
    text += "deepest cut: " + FigureLength(f.deepestCut, 4, unit) + "\n";
    // Without a comparison these figures were never gathered, so their lines are left out rather
    // than printed as zeros.
    if (f.compared) {
        text += "gouge largest: " + FigureLength(f.gougeLargest, 4, unit) + "\n";
        text += "gouge area: " + FigureArea(f.gougeArea, 4, unit) + "\n";
        text += "deepest below the picture: " + FigureLength(f.belowDeepest, 5, unit) + "\n";
        text += "detail lost largest: " + FigureLength(f.lostLargest, 4, unit) + "\n";
        text += "detail lost area: " + FigureArea(f.lostArea, 4, unit) + "\n";
        text += "mean absolute difference: " + FigureLength(f.meanAbsDifference, 5, unit) + "\n";
    }
    text += "rapid cuts: " + std::to_string(field.rapidCuts.size()) + "\n";
    for (const RapidCut &cut : field.rapidCuts) {
        text += "rapid cut at line " + std::to_string(cut.line) + ": " +
                FigureLength(cut.depth, 4, unit) + "\n";
    }
    return text;
}

RgbImage ShadedRelief(const HeightField &field, double exaggeration)
{
    const ReliefGrid &g = field.grid;
    RgbImage image;
    image.width = g.columns;
    image.height = g.rows;
    image.rgb.resize(size_t(g.Cells()) * 3);
    // Light from the upper left: azimuth 315 degrees clockwise from up, 45 degrees high.
    const double azimuth = 315.0 * M_PI / 180.0;
    const double altitude = 45.0 * M_PI / 180.0;
    // The light vector comes to about (-0.5, 0.5, 0.707), of length 1, so a level cell gets shade
    // 0.707 and grey 180.
    const double lx = std::sin(azimuth) * std::cos(altitude);
    const double ly = std::cos(azimuth) * std::cos(altitude);
    const double lz = std::sin(altitude);
    // Turns a height difference between neighbouring cells into a slope, inches per inch, and
    // steepens it by the exaggeration.
    const double k = (std::isfinite(exaggeration) ? exaggeration : 1.0) * g.cellsPerInch;
    auto z = [&](int i, int j) {
        i = std::clamp(i, 0, g.columns - 1);
        j = std::clamp(j, 0, g.rows - 1);
        return double(field.z[size_t(j) * size_t(g.columns) + size_t(i)]);
    };
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            // Slopes per inch; at the edges one-sided. Y grows upward, rows downward.
            const int il = std::max(0, i - 1);
            const int ir = std::min(g.columns - 1, i + 1);
            const int ju = std::max(0, j - 1);
            const int jd = std::min(g.rows - 1, j + 1);
            // Divides by the cells actually spanned, two inside and one at an edge; a grid one
            // column wide counts as level instead of dividing by zero. A rise of 0.01 over two
            // cells at 200 per inch is 0.01 * 200 / 2 = 1, a slope of 45 degrees.
            const double dzdx = ir > il ? (z(ir, j) - z(il, j)) * k / (ir - il) : 0.0;
            const double dzdy = jd > ju ? (z(i, ju) - z(i, jd)) * k / (jd - ju) : 0.0;
            // The cosine between the light and the surface normal (-dzdx, -dzdy, 1). Slopes turned
            // away from the light come out negative and are drawn black.
            const double shade =
                (-dzdx * lx - dzdy * ly + lz) / std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0);
            const uint8_t v = Byte(255.0 * std::max(0.0, shade));
            uint8_t *p = image.rgb.data() + (size_t(j) * size_t(g.columns) + size_t(i)) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    return image;
}

RgbImage DifferenceView(const HeightField &field, const std::vector<float> &wanted, double sizeX,
                        double sizeY, double depth)
{
    const ReliefGrid &g = field.grid;
    RgbImage image;
    image.width = g.columns;
    image.height = g.rows;
    image.rgb.resize(size_t(g.Cells()) * 3);
    // A difference of a quarter of the depth or more gets the strongest colour.
    const double full = UsableDepth(depth) / 4;
    const bool compared = wanted.size() == field.z.size();
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            const size_t k = size_t(j) * size_t(g.columns) + size_t(i);
            uint8_t *p = image.rgb.data() + k * 3;
            double rgb[3] = {80, 80, 80};
            if (CellInArea(g, i, j, sizeX, sizeY)) {
                rgb[0] = rgb[1] = rgb[2] = 150;
                // Without a comparison d is 0, so the area stays plain grey, still set apart from
                // the darker margin.
                const double d = compared ? double(field.z[k]) - wanted[k] : 0.0;
                const double *toward = nullptr;
                static const double kGouge[3] = {230, 20, 20};
                static const double kLost[3] = {20, 80, 240};
                if (d < -kReliefTolerance) {
                    toward = kGouge;
                } else if (d > kReliefTolerance) {
                    toward = kLost;
                }
                if (toward) {
                    // Starts at 0.3 so that a difference just past the tolerance is already
                    // visible. With depth 0.2, full is 0.05; a gouge of 0.025 gives t = 0.65 and
                    // red 150 + 80 * 0.65 = 202.
                    const double t = 0.3 + 0.7 * std::min(1.0, std::fabs(d) / full);
                    for (int c = 0; c < 3; ++c) {
                        rgb[c] += (toward[c] - rgb[c]) * t;
                    }
                }
            }
            p[0] = Byte(rgb[0]);
            p[1] = Byte(rgb[1]);
            p[2] = Byte(rgb[2]);
        }
    }
    return image;
}

std::vector<uint16_t> HeightmapLevels(const HeightField &field, double depth)
{
    const double d = UsableDepth(depth);
    std::vector<uint16_t> levels(field.z.size());
    for (size_t k = 0; k < field.z.size(); ++k) {
        // The top of the block maps to 65535 and the full depth to 0: at depth 0.2, a Z of -0.05
        // gives 0.75 * 65535, rounded to 49151. Anything deeper than depth is clamped to 0.
        const double v = std::round(65535.0 * (1.0 + double(field.z[k]) / d));
        levels[k] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    }
    return levels;
}

std::vector<std::pair<std::string, std::string>> HeightmapTexts(const ReliefGrid &grid,
                                                                double depth)
{
    // Depth is written as UsableDepth gives it, the same value the levels were scaled by, so a
    // reader can get Z back as (level / 65535 - 1) * Depth.
    return {{"CellsPerInch", std::to_string(grid.cellsPerInch)},
            {"OriginX", ShortestNumberText(grid.originX, NumberWidth::SingleWhereExact)},
            {"OriginY", ShortestNumberText(grid.originY, NumberWidth::SingleWhereExact)},
            {"Depth", ShortestNumberText(UsableDepth(depth), NumberWidth::SingleWhereExact)}};
}

HeightmapImage Heightmap(const HeightField &field, double depth)
{
    // Levels and texts must be given the same depth, or the stated scale would not match the
    // pixels.
    return {field.grid.columns, field.grid.rows, HeightmapLevels(field, depth),
            HeightmapTexts(field.grid, depth)};
}
