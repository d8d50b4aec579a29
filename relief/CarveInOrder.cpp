#include "relief/CarveInOrder.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <thread>

#include "relief/ReliefViews.h"

namespace {

// Rows per band: small enough that the bands share out among threads, large enough that a move
// is looked at by few of them.
constexpr int kBandRows = 64;

// A number with four decimals and a full stop, whatever the locale.
std::string Inches(double v)
{
    const long long tenThousandths = std::llround(v * 10000);
    const long long whole = std::llabs(tenThousandths) / 10000;
    const long long part = std::llabs(tenThousandths) % 10000;
    std::string digits = std::to_string(part);
    digits.insert(0, 4 - digits.size(), '0');
    return std::string(tenThousandths < 0 ? "-" : "") + std::to_string(whole) + "." + digits;
}

// Lowers the cells of rows j0..j1 that the move reaches to its cutter surface; returns the most
// it lowered one by.
double Stamp(const ReliefGrid &g, LargeVector<float> &z, SimCutter shape, double r,
             const TipSegment &s, int j0, int j1)
{
    const double n = g.cellsPerInch;
    double removed = 0;
    // No part of the cutter comes lower than the tip's lowest end (less a margin far above any
    // rounding of the formulas): a cell already as low as that is left alone without them. A
    // roughing layer's passes overlap, and most cells they meet again are such cells.
    const double lowest = std::min(s.z0, s.z1) - 1e-9;
    for (int j = std::max(j0, 0); j <= std::min(j1, g.rows - 1); ++j) {
        const double y = g.CellY(j);
        // The part of the move within reach of the row, and the columns within reach of it.
        double xLo = std::min(s.x0, s.x1);
        double xHi = std::max(s.x0, s.x1);
        const double dy = s.y1 - s.y0;
        if (std::fabs(dy) > 1e-12) {
            const double ta = (y - r - s.y0) / dy;
            const double tb = (y + r - s.y0) / dy;
            const double t0 = std::clamp(std::min(ta, tb), 0.0, 1.0);
            const double t1 = std::clamp(std::max(ta, tb), 0.0, 1.0);
            const double xa = s.x0 + t0 * (s.x1 - s.x0);
            const double xb = s.x0 + t1 * (s.x1 - s.x0);
            xLo = std::min(xa, xb);
            xHi = std::max(xa, xb);
        }
        const int i0 = std::max(0, int(std::floor((xLo - r - g.originX) * n - 0.5)) - 1);
        const int i1 = std::min(g.columns - 1, int(std::ceil((xHi + r - g.originX) * n - 0.5)) + 1);
        float *row = z.data() + size_t(j) * size_t(g.columns);
        for (int i = i0; i <= i1; ++i) {
            if (row[i] <= lowest)
                continue;
            const double h = shape == SimCutter::Ball ? BallSweepHeight(s, g.CellX(i), y, r)
                                                      : FlatSweepHeight(s, g.CellX(i), y, r);
            if (h < row[i]) {
                removed = std::max(removed, row[i] - h);
                row[i] = static_cast<float>(h);
            }
        }
    }
    return removed;
}

} // namespace

std::vector<MoveCut> CarveInOrder(const ProgramMoves &program, SimCutter shape, double r,
                                  HeightField &field, int threads)
{
    std::vector<MoveCut> cuts;
    std::vector<TipSegment> tips;
    // The machine starts at its own zero; the tip's path is taken relative to the work zero.
    double x = -program.workZeroX;
    double y = -program.workZeroY;
    double z = -program.workZeroZ;
    for (const Move &move : program.moves) {
        const TipSegment t{x, y, z, move.x - program.workZeroX, move.y - program.workZeroY,
                           move.z - program.workZeroZ};
        if (!(std::isfinite(t.x1) && std::isfinite(t.y1) && std::isfinite(t.z1))) {
            break;
        }
        tips.push_back(t);
        cuts.push_back({move.line, move.rapid,
                        std::hypot(t.x1 - t.x0, t.y1 - t.y0, t.z1 - t.z0), 0.0});
        x = t.x1;
        y = t.y1;
        z = t.z1;
    }
    const ReliefGrid &g = field.grid;
    const int bands = (g.rows + kBandRows - 1) / kBandRows;
    // Rows each move can reach, from its Y extent.
    std::vector<std::pair<int, int>> rows(tips.size());
    for (size_t k = 0; k < tips.size(); ++k) {
        const double top = std::max(tips[k].y0, tips[k].y1) + r;
        const double bottom = std::min(tips[k].y0, tips[k].y1) - r;
        const double first = std::floor((g.originY - top) * g.cellsPerInch) - 1;
        const double last = std::ceil((g.originY - bottom) * g.cellsPerInch) + 1;
        rows[k] = {int(std::clamp(first, -1.0, double(g.rows))),
                   int(std::clamp(last, -1.0, double(g.rows)))};
    }
    std::vector<std::vector<float>> removed(static_cast<size_t>(bands));
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int b = next++; b < bands; b = next++) {
            const int firstRow = b * kBandRows;
            const int lastRow = std::min(g.rows, firstRow + kBandRows) - 1;
            std::vector<float> &mine = removed[size_t(b)];
            mine.assign(tips.size(), 0.0f);
            for (size_t k = 0; k < tips.size(); ++k) {
                if (rows[k].second < firstRow || rows[k].first > lastRow) {
                    continue;
                }
                mine[k] = float(Stamp(g, field.z, shape, r, tips[k], std::max(firstRow, rows[k].first),
                                      std::min(lastRow, rows[k].second)));
            }
        }
    };
    int count = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    count = std::max(1, std::min(count, bands));
    std::vector<std::thread> pool;
    for (int t = 1; t < count; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread &thread : pool) {
        thread.join();
    }
    for (const std::vector<float> &band : removed) {
        for (size_t k = 0; k < band.size(); ++k) {
            cuts[k].removed = std::max(cuts[k].removed, double(band[k]));
        }
    }
    return cuts;
}

RoughingFigures MeasureRoughing(const HeightField &afterRoughing,
                                const std::vector<MoveCut> &roughCuts,
                                const std::vector<MoveCut> &finishCuts,
                                const std::vector<float> &wanted, double sizeX, double sizeY,
                                double stock)
{
    RoughingFigures f;
    f.stock = stock;
    const ReliefGrid &g = afterRoughing.grid;
    const double cellArea = 1.0 / (double(g.cellsPerInch) * g.cellsPerInch);
    bool any = false;
    for (int j = 0; j < g.rows; ++j) {
        for (int i = 0; i < g.columns; ++i) {
            const size_t k = size_t(j) * size_t(g.columns) + size_t(i);
            if (k >= wanted.size() || !CellInArea(g, i, j, sizeX, sizeY) ||
                std::isnan(wanted[k])) {
                continue;
            }
            const double left = double(afterRoughing.z[k]) - wanted[k];
            f.stockSmallest = any ? std::min(f.stockSmallest, left) : left;
            f.stockLargest = any ? std::max(f.stockLargest, left) : left;
            any = true;
            if (left > 2 * stock) {
                f.stockOverTwiceArea += cellArea;
            }
            const double protectedZ = std::min(0.0, double(wanted[k]) + stock);
            f.belowProtected = std::max(f.belowProtected, protectedZ - afterRoughing.z[k]);
        }
    }
    for (const MoveCut &cut : roughCuts) {
        if (cut.rapid) {
            if (cut.removed > kRapidCutTolerance) {
                f.rapidCuts.push_back({cut.line, cut.removed});
            }
            continue;
        }
        if (cut.removed > f.deepestCut) {
            f.deepestCut = cut.removed;
            f.deepestCutLine = cut.line;
        }
        f.feedLength += cut.length;
        if (cut.removed < kRemovesNothing) {
            f.idleFeedLength += cut.length;
        }
    }
    for (const MoveCut &cut : finishCuts) {
        if (cut.removed > f.finishingDeepestCut) {
            f.finishingDeepestCut = cut.removed;
            f.finishingDeepestCutLine = cut.line;
        }
    }
    return f;
}

std::string RoughingReport(const RoughingFigures &f, FigureUnit unit)
{
    const bool mm = unit == FigureUnit::Millimetre;
    // A length: four decimals of an inch, or three of a millimetre; with the unit's name.
    const auto number = [&](double inches) {
        return mm ? FigureNumber(inches, 4, unit) : Inches(inches);
    };
    const auto length = [&](double inches) { return number(inches) + (mm ? " mm" : " in"); };
    std::string text;
    text += "roughing stock left: smallest " + length(f.stockSmallest) + ", largest " +
            length(f.stockLargest) + "\n";
    text += "roughing stock above " + length(2 * f.stock) + ": " +
            (mm ? FigureArea(f.stockOverTwiceArea, 4, unit)
                : Inches(f.stockOverTwiceArea) + " sq in") +
            "\n";
    text += "roughing below the protected surface: " +
            (f.belowProtected > 1e-6 ? length(f.belowProtected) : std::string("none")) + "\n";
    text += "roughing deepest cut of a move: " + length(f.deepestCut) +
            (f.deepestCutLine > 0 ? " (line " + std::to_string(f.deepestCutLine) + ")" : "") +
            "\n";
    text += "roughing rapid cuts: " + std::to_string(f.rapidCuts.size()) + "\n";
    for (const RapidCut &cut : f.rapidCuts) {
        text += "roughing rapid cut at line " + std::to_string(cut.line) + ": " +
                length(cut.depth) + "\n";
    }
    const double share = f.feedLength > 0 ? f.idleFeedLength / f.feedLength : 0;
    text += "roughing feed removing nothing: " + std::to_string(std::llround(share * 1000) / 10) +
            "." + std::to_string(std::llround(share * 1000) % 10) + " % (" +
            number(f.idleFeedLength) + " of " + length(f.feedLength) + ")\n";
    text += "finishing deepest cut of a move: " + length(f.finishingDeepestCut) +
            (f.finishingDeepestCutLine > 0
                 ? " (line " + std::to_string(f.finishingDeepestCutLine) + ")"
                 : "") +
            "\n";
    return text;
}
