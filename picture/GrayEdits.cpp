#include "picture/GrayEdits.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <thread>
#include <vector>

#include "picture/Picture.h"
#include "picture/PictureEdit.h"

namespace {

// Levels of a gray image: 255 for 8-bit gray, 65535 for a depth map.
int TopOf(const QImage &gray)
{
    return gray.format() == QImage::Format_Grayscale16 ? kDepthMapWhite : 255;
}

// How many threads share an edit's pieces: the processor's cores, as the batch tool and the
// window run one edit at a time.
int EditThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

// Splits [0, count) into pieces of about equal size and runs work(first, last) on each, as many
// at a time as there are threads; between rounds asks progress with the share done, scaled into
// [fromPercent, toPercent). False when progress stopped it (the pieces of the round under way
// are finished first).
class Pieces {
public:
    explicit Pieces(const EditProgress &progress) : progress_(progress) {}

    bool Run(int count, int fromPercent, int toPercent,
             const std::function<void(int first, int last)> &work)
    {
        if (count <= 0) {
            return true;
        }
        const int threads = EditThreads();
        // Enough pieces for the progress to move and the stop to be heard within a few
        // milliseconds on a large picture, few enough that starting threads costs nothing.
        const int pieces = std::min(count, threads * 8);
        int done = 0;
        while (done < pieces) {
            const int round = std::min(threads, pieces - done);
            std::vector<std::thread> helpers;
            for (int i = 1; i < round; ++i) {
                const int piece = done + i;
                helpers.emplace_back([&, piece] {
                    work(First(count, pieces, piece), First(count, pieces, piece + 1));
                });
            }
            work(First(count, pieces, done), First(count, pieces, done + 1));
            for (std::thread &t : helpers) {
                t.join();
            }
            done += round;
            if (progress_ && done < pieces) {
                const int percent =
                    fromPercent +
                    static_cast<int>(std::int64_t(toPercent - fromPercent) * done / pieces);
                if (!progress_(percent)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    static int First(int count, int pieces, int piece)
    {
        return static_cast<int>(std::int64_t(count) * piece / pieces);
    }
    const EditProgress &progress_;
};

// The rows of an image, found without a call into Qt per row. A view of an image that is
// written is made before the work is shared out: taking its bits detaches it once.
template <typename T> class Rows {
public:
    explicit Rows(const QImage &image)
        : bits_(const_cast<std::uint8_t *>(image.constBits())), stride_(image.bytesPerLine())
    {
    }
    explicit Rows(QImage &image) : bits_(image.bits()), stride_(image.bytesPerLine()) {}
    T *operator[](int y) const { return reinterpret_cast<T *>(bits_ + y * stride_); }

private:
    std::uint8_t *bits_;
    qsizetype stride_;
};

template <typename T> const T *RowOf(const QImage &image, int y)
{
    return reinterpret_cast<const T *>(image.constScanLine(y));
}

QImage SameFormat(const QImage &gray, int width, int height)
{
    return QImage(width, height, gray.format());
}

// A gray image carries no colour table or texts of a file; only its levels.
bool IsGray(const QImage &image)
{
    return image.format() == QImage::Format_Grayscale8 ||
           image.format() == QImage::Format_Grayscale16;
}

template <typename T> bool MirrorRows(const QImage &gray, QImage &out, const EditProgress &progress)
{
    const int w = gray.width();
    const Rows<const T> inRows(gray);
    const Rows<T> outRows(out);
    return Pieces(progress).Run(gray.height(), 0, 100, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const T *in = inRows[y];
            T *o = outRows[y];
            for (int x = 0; x < w; ++x) {
                o[x] = in[w - 1 - x];
            }
        }
    });
}

template <typename T>
bool TurnPixels(const QImage &gray, QImage &out, Turn turn, const EditProgress &progress)
{
    const int w = gray.width();
    const int h = gray.height();
    const Rows<const T> in(gray);
    const Rows<T> rows(out);
    if (turn == Turn::Half) {
        return Pieces(progress).Run(h, 0, 100, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const T *from = in[h - 1 - y];
                T *o = rows[y];
                for (int x = 0; x < w; ++x) {
                    o[x] = from[w - 1 - x];
                }
            }
        });
    }
    // A quarter turn reads columns into rows: tiles small enough for both to stay in the cache.
    constexpr int kTile = 64;
    const int outRows = w; // the turned picture is h wide and w high
    return Pieces(progress).Run((outRows + kTile - 1) / kTile, 0, 100, [&](int first, int last) {
        for (int ty = first * kTile; ty < std::min(outRows, last * kTile); ty += kTile) {
            for (int tx = 0; tx < h; tx += kTile) {
                const int yEnd = std::min(outRows, ty + kTile);
                const int xEnd = std::min(h, tx + kTile);
                for (int y = ty; y < yEnd; ++y) {
                    T *o = rows[y];
                    // Clockwise, the new (x, y) was (y, h - 1 - x); anticlockwise it was
                    // (w - 1 - y, x).
                    if (turn == Turn::Right90) {
                        for (int x = tx; x < xEnd; ++x) {
                            o[x] = in[h - 1 - x][y];
                        }
                    } else {
                        for (int x = tx; x < xEnd; ++x) {
                            o[x] = in[x][w - 1 - y];
                        }
                    }
                }
            }
        }
    });
}

template <typename T>
bool LevelPixels(const QImage &gray, QImage &out, const LevelsSettings &settings,
                 const EditProgress &progress)
{
    const int top = TopOf(gray);
    std::vector<T> table(std::size_t(top) + 1);
    for (int level = 0; level <= top; ++level) {
        table[level] = static_cast<T>(LevelsLevel(level, top, settings));
    }
    const int w = gray.width();
    const Rows<const T> inRows(gray);
    const Rows<T> outRows(out);
    const T *levels = table.data();
    return Pieces(progress).Run(gray.height(), 0, 100, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const T *in = inRows[y];
            T *o = outRows[y];
            for (int x = 0; x < w; ++x) {
                o[x] = levels[in[x]];
            }
        }
    });
}

template <typename T>
bool BorderPixelsOf(const QImage &gray, QImage &out, int marginX, int marginY, bool white,
                    const EditProgress &progress)
{
    const T fill = white ? static_cast<T>(TopOf(gray)) : T(0);
    const int w = gray.width();
    const int outW = out.width();
    const int h = gray.height();
    const Rows<const T> in(gray);
    const Rows<T> rows(out);
    return Pieces(progress).Run(out.height(), 0, 100, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            T *o = rows[y];
            const int from = y - marginY;
            if (from < 0 || from >= h) {
                std::fill(o, o + outW, fill);
                continue;
            }
            std::fill(o, o + marginX, fill);
            std::memcpy(o + marginX, in[from], std::size_t(w) * sizeof(T));
            std::fill(o + marginX + w, o + outW, fill);
        }
    });
}

// ----- Smoothing -----

// Four samples side by side, one SSE register: four columns of a pass along Y, or four rows of a
// pass along X.
using Lane = float __attribute__((vector_size(16)));
constexpr int kLanes = 4;

Lane Splat(float v)
{
    return Lane{v, v, v, v};
}

// How far the kernel reaches: 3 standard deviations, in whole pixels.
int KernelReach(double sigma)
{
    return sigma > 0 ? static_cast<int>(std::floor(3 * sigma)) : 0;
}

// The kernel's weights from -reach to reach, summing to 1.
std::vector<double> KernelWeights(double sigma)
{
    const int reach = KernelReach(sigma);
    std::vector<double> weights(std::size_t(2 * reach + 1));
    double sum = 0;
    for (int k = -reach; k <= reach; ++k) {
        const double w = reach == 0 ? 1 : std::exp(-double(k) * k / (2 * sigma * sigma));
        weights[std::size_t(k + reach)] = w;
        sum += w;
    }
    for (double &w : weights) {
        w /= sum;
    }
    return weights;
}

// A Gaussian as two pairs of complex poles (Deriche's fourth-order fit: within 0.1 % of the
// Gaussian's weights), run forwards and backwards along a line. Past the kernel's reach of 3
// standard deviations the Gaussian holds 0.27 % of its weight, which the recursion keeps; so it
// stays within a level of the plain sum. Edge pixels repeat: each direction starts in the
// steady state of its first pixel repeated for ever.
struct Recursive {
    float zr[2], zi[2]; // the poles
    float a[2], b[2];   // the causal weights: Re((a - ib) s)
    float br[2], bi[2]; // the anticausal weights: Re(beta s), beta = (a - ib) z
    float qr[2], qi[2]; // 1 / (1 - z): the state of a constant 1 repeated for ever
    float invNorm;

    explicit Recursive(double sigma)
    {
        // a cos(w t) + b sin(w t) times exp(-l t), t in standard deviations.
        const double fit[2][4] = {{1.6800, 3.7350, 1.7830, 0.6318},
                                  {-0.6803, -0.2598, 1.7230, 1.9970}};
        std::complex<double> norm = 0;
        for (int k = 0; k < 2; ++k) {
            const std::complex<double> z =
                std::polar(std::exp(-fit[k][2] / sigma), fit[k][3] / sigma);
            const std::complex<double> alpha(fit[k][0], -fit[k][1]);
            const std::complex<double> beta = alpha * z;
            const std::complex<double> q = 1.0 / (1.0 - z);
            zr[k] = static_cast<float>(z.real());
            zi[k] = static_cast<float>(z.imag());
            a[k] = static_cast<float>(fit[k][0]);
            b[k] = static_cast<float>(fit[k][1]);
            br[k] = static_cast<float>(beta.real());
            bi[k] = static_cast<float>(beta.imag());
            qr[k] = static_cast<float>(q.real());
            qi[k] = static_cast<float>(q.imag());
            // The weights over every whole offset: h(0) + 2 * sum of h(m), m >= 1.
            norm += alpha * (1.0 + z) / (1.0 - z);
        }
        invNorm = static_cast<float>(1 / norm.real());
    }

    // Blurs one line of count samples: load(n) gives sample n, out(n) the place of its result,
    // which holds the forward part between the two runs.
    template <typename Load, typename Out> void Line(int count, Load load, Out out) const
    {
        Lane sr[2], si[2];
        const Lane first = load(0);
        for (int k = 0; k < 2; ++k) {
            sr[k] = first * qr[k];
            si[k] = first * qi[k];
        }
        for (int n = 0; n < count; ++n) {
            const Lane x = load(n);
            Lane y = Splat(0);
            for (int k = 0; k < 2; ++k) {
                const Lane r = x + zr[k] * sr[k] - zi[k] * si[k];
                si[k] = zr[k] * si[k] + zi[k] * sr[k];
                sr[k] = r;
                y += a[k] * sr[k] + b[k] * si[k];
            }
            out(n) = y;
        }
        const Lane last = load(count - 1);
        for (int k = 0; k < 2; ++k) {
            sr[k] = last * qr[k];
            si[k] = last * qi[k];
        }
        for (int n = count - 1; n >= 0; --n) {
            Lane y = Splat(0);
            for (int k = 0; k < 2; ++k) {
                y += br[k] * sr[k] - bi[k] * si[k];
            }
            out(n) = (out(n) + y) * invNorm;
            const Lane x = load(n);
            for (int k = 0; k < 2; ++k) {
                const Lane r = x + zr[k] * sr[k] - zi[k] * si[k];
                si[k] = zr[k] * si[k] + zi[k] * sr[k];
                sr[k] = r;
            }
        }
    }
};

// A kernel that reaches a few pixels is summed as it is: exact, and as fast as the recursion.
constexpr int kDirectReach = 6;

struct Direct {
    std::vector<float> weights;
    int reach;

    explicit Direct(double sigma) : reach(KernelReach(sigma))
    {
        for (double w : KernelWeights(sigma)) {
            weights.push_back(static_cast<float>(w));
        }
    }

    template <typename Load, typename Out> void Line(int count, Load load, Out out) const
    {
        for (int n = 0; n < count; ++n) {
            Lane y = Splat(0);
            for (int k = -reach; k <= reach; ++k) {
                y += weights[std::size_t(k + reach)] * load(std::clamp(n + k, 0, count - 1));
            }
            out(n) = y;
        }
    }
};

// The recursion's cost does not depend on the radius; a direct sum is exact. Each axis takes
// the better one for its radius.
struct Either {
    std::optional<Direct> direct;
    std::optional<Recursive> recursive;
    explicit Either(double sigma)
    {
        if (KernelReach(sigma) <= kDirectReach) {
            direct.emplace(sigma);
        } else {
            recursive.emplace(sigma);
        }
    }
    template <typename Load, typename Out> void Line(int count, Load load, Out out) const
    {
        if (direct) {
            direct->Line(count, load, out);
        } else {
            recursive->Line(count, load, out);
        }
    }
};

template <typename T>
inline __attribute__((always_inline)) Lane LoadLane(const T *row, int x, int width)
{
    Lane lane;
    if (x + kLanes <= width) {
        for (int l = 0; l < kLanes; ++l) {
            lane[l] = float(row[x + l]);
        }
    } else {
        for (int l = 0; l < kLanes; ++l) {
            lane[l] = float(row[std::min(x + l, width - 1)]);
        }
    }
    return lane;
}

template <typename T> T Rounded(float v, int top)
{
    return static_cast<T>(v <= 0 ? 0 : v >= float(top) ? top : static_cast<int>(v + 0.5f));
}

template <typename T, typename Filter>
bool SmoothWith(const QImage &gray, QImage &out, const Filter &alongY, const Filter &alongX,
                const EditProgress &progress)
{
    const int w = gray.width();
    const int h = gray.height();
    const int top = TopOf(gray);
    const int groups = (w + kLanes - 1) / kLanes;
    const Rows<const T> in(gray);
    const Rows<T> rows(out);
    // The pass along Y, four columns at a time, into a float picture of whole groups.
    std::vector<Lane> between(std::size_t(groups) * std::size_t(h));
    Pieces pieces(progress);
    const bool columnsDone = pieces.Run(groups, 0, 50, [&](int first, int last) {
        for (int g = first; g < last; ++g) {
            Lane *column = between.data() + std::size_t(g) * h;
            alongY.Line(
                h, [&](int n) { return LoadLane(in[n], g * kLanes, w); },
                [&](int n) -> Lane & { return column[n]; });
        }
    });
    if (!columnsDone) {
        return false;
    }
    // The pass along X, four rows at a time: each band turned into lanes of its four rows,
    // blurred, and written to those rows.
    const int bands = (h + kLanes - 1) / kLanes;
    return pieces.Run(bands, 50, 100, [&](int first, int last) {
        std::vector<Lane> line(static_cast<std::size_t>(w));
        std::vector<Lane> result(static_cast<std::size_t>(w));
        for (int band = first; band < last; ++band) {
            const int y0 = band * kLanes;
            for (int g = 0; g < groups; ++g) {
                const Lane *column = between.data() + std::size_t(g) * h;
                for (int l = 0; l < kLanes; ++l) {
                    const Lane &source = column[std::min(y0 + l, h - 1)];
                    for (int i = 0; i < kLanes && g * kLanes + i < w; ++i) {
                        line[std::size_t(g * kLanes + i)][l] = source[i];
                    }
                }
            }
            alongX.Line(
                w, [&](int n) { return line[std::size_t(n)]; },
                [&](int n) -> Lane & { return result[std::size_t(n)]; });
            for (int l = 0; l < kLanes && y0 + l < h; ++l) {
                T *o = rows[y0 + l];
                for (int x = 0; x < w; ++x) {
                    o[x] = Rounded<T>(result[std::size_t(x)][l], top);
                }
            }
        }
    });
}

template <typename T>
bool SmoothPixels(const QImage &gray, QImage &out, double sigmaX, double sigmaY,
                  const EditProgress &progress)
{
    if (KernelReach(sigmaX) <= kDirectReach && KernelReach(sigmaY) <= kDirectReach) {
        return SmoothWith<T>(gray, out, Direct(sigmaY), Direct(sigmaX), progress);
    }
    return SmoothWith<T>(gray, out, Either(sigmaY), Either(sigmaX), progress);
}

template <typename T> QImage SmoothPlainPixels(const QImage &gray, double sigmaX, double sigmaY)
{
    const int w = gray.width();
    const int h = gray.height();
    const std::vector<double> wx = KernelWeights(sigmaX);
    const std::vector<double> wy = KernelWeights(sigmaY);
    const int rx = KernelReach(sigmaX);
    const int ry = KernelReach(sigmaY);
    QImage out = SameFormat(gray, w, h);
    const Rows<T> outRows(out);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            for (int dy = -ry; dy <= ry; ++dy) {
                const T *row = RowOf<T>(gray, std::clamp(y + dy, 0, h - 1));
                for (int dx = -rx; dx <= rx; ++dx) {
                    sum += wy[std::size_t(dy + ry)] * wx[std::size_t(dx + rx)] *
                           row[std::clamp(x + dx, 0, w - 1)];
                }
            }
            outRows[y][x] = static_cast<T>(std::floor(sum + 0.5));
        }
    }
    return out;
}

// Runs an edit by the size of the gray image's levels.
template <typename Edit> bool ByLevelSize(const QImage &gray, Edit edit)
{
    if (gray.format() == QImage::Format_Grayscale16) {
        return edit(std::uint16_t{});
    }
    return edit(std::uint8_t{});
}

} // namespace

GrayPicture GrayOfPicture(const Picture &picture)
{
    GrayPicture result;
    if (picture.IsEmpty()) {
        return result;
    }
    const QImage &image = picture.Image();
    if (IsGray(image)) {
        result.image = image;
        return result;
    }
    const int w = picture.Width();
    const int h = picture.Height();
    result.image = QImage(w, h, QImage::Format_Grayscale8);
    std::vector<char> colourIn(std::size_t(h), 0);
    const Rows<std::uint8_t> rows(result.image);
    const Rows<const std::uint32_t> rgb32(image);
    const Rows<const std::uint8_t> rgb888(image);
    // Pixel() reads every layout a picture keeps; 32-bit and 24-bit rows, the common ones, are
    // read directly.
    Pieces(EditProgress{}).Run(h, 0, 100, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t *o = rows[y];
            bool colour = false;
            if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) {
                const std::uint32_t *in = rgb32[y];
                for (int x = 0; x < w; ++x) {
                    const std::uint32_t r = (in[x] >> 16) & 0xFF;
                    const std::uint32_t g = (in[x] >> 8) & 0xFF;
                    const std::uint32_t b = in[x] & 0xFF;
                    colour |= r != g || g != b;
                    o[x] = static_cast<std::uint8_t>((r + g + b) / 3);
                }
            } else if (image.format() == QImage::Format_RGB888) {
                const std::uint8_t *in = rgb888[y];
                for (int x = 0; x < w; ++x, in += 3) {
                    colour |= in[0] != in[1] || in[1] != in[2];
                    o[x] = static_cast<std::uint8_t>((in[0] + in[1] + in[2]) / 3);
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    const int c = picture.Pixel(x, y);
                    colour |= (c & 0xFF) != ((c >> 8) & 0xFF) || (c & 0xFF) != ((c >> 16) & 0xFF);
                    o[x] = static_cast<std::uint8_t>(GrayOf(c));
                }
            }
            colourIn[std::size_t(y)] = colour;
        }
    });
    result.fromColour = std::find(colourIn.begin(), colourIn.end(), 1) != colourIn.end();
    return result;
}

std::array<std::int64_t, 256> GrayHistogram(const QImage &gray)
{
    std::array<std::int64_t, 256> counts{};
    ByLevelSize(gray, [&](auto zero) {
        using T = decltype(zero);
        for (int y = 0; y < gray.height(); ++y) {
            const T *in = RowOf<T>(gray, y);
            for (int x = 0; x < gray.width(); ++x) {
                ++counts[sizeof(T) == 1 ? in[x] : (in[x] + 128) / 257];
            }
        }
        return true;
    });
    return counts;
}

LevelsSettings AutoLevels(const QImage &gray)
{
    const std::array<std::int64_t, 256> counts = GrayHistogram(gray);
    std::int64_t total = 0;
    for (std::int64_t c : counts) {
        total += c;
    }
    LevelsSettings settings;
    if (total == 0) {
        return settings;
    }
    // The levels below which lie 0.5 % and 99.5 % of the pixels.
    const auto percentile = [&](double share) {
        const double wanted = share * double(total);
        std::int64_t below = 0;
        for (int level = 0; level < 256; ++level) {
            below += counts[std::size_t(level)];
            if (double(below) > wanted) {
                return level;
            }
        }
        return 255;
    };
    settings.black = percentile(0.005);
    settings.white = percentile(0.995);
    if (settings.white <= settings.black) {
        // A picture of (nearly) one level: stretch nothing rather than make it a threshold.
        settings.black = std::min(settings.black, 254);
        settings.white = settings.black + 1;
    }
    return settings;
}

int LevelsLevel(int level, int top, const LevelsSettings &settings)
{
    const int scale = top / 255; // 1, or 257 for a depth map
    const int black = settings.black * scale;
    const int white = settings.white * scale;
    if (level <= black) {
        return 0;
    }
    if (level >= white) {
        return top;
    }
    double f = double(level - black) / double(white - black);
    if (settings.gamma != 1) {
        f = std::pow(f, 1 / settings.gamma);
    }
    return std::clamp(static_cast<int>(std::floor(f * top + 0.5)), 0, top);
}

std::optional<QImage> Levelled(const QImage &gray, const LevelsSettings &settings,
                               const EditProgress &progress)
{
    QImage out = SameFormat(gray, gray.width(), gray.height());
    if (!ByLevelSize(gray, [&](auto zero) {
            return LevelPixels<decltype(zero)>(gray, out, settings, progress);
        })) {
        return std::nullopt;
    }
    return out;
}

std::optional<QImage> Mirrored(const QImage &gray, const EditProgress &progress)
{
    QImage out = SameFormat(gray, gray.width(), gray.height());
    if (!ByLevelSize(gray,
                     [&](auto zero) { return MirrorRows<decltype(zero)>(gray, out, progress); })) {
        return std::nullopt;
    }
    return out;
}

std::optional<QImage> Flipped(const QImage &gray, const EditProgress &progress)
{
    QImage out = SameFormat(gray, gray.width(), gray.height());
    const std::size_t bytes = std::size_t(gray.width()) * std::size_t(gray.depth() / 8);
    const int h = gray.height();
    if (!Pieces(progress).Run(h, 0, 100, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                std::memcpy(out.scanLine(y), gray.constScanLine(h - 1 - y), bytes);
            }
        })) {
        return std::nullopt;
    }
    return out;
}

std::optional<QImage> Turned(const QImage &gray, Turn turn, const EditProgress &progress)
{
    const bool quarter = turn != Turn::Half;
    QImage out = quarter ? SameFormat(gray, gray.height(), gray.width())
                         : SameFormat(gray, gray.width(), gray.height());
    if (!ByLevelSize(gray, [&](auto zero) {
            return TurnPixels<decltype(zero)>(gray, out, turn, progress);
        })) {
        return std::nullopt;
    }
    return out;
}

std::optional<QImage> Bordered(const QImage &gray, int marginX, int marginY, bool white,
                               const EditProgress &progress)
{
    marginX = std::max(marginX, 0);
    marginY = std::max(marginY, 0);
    QImage out = SameFormat(gray, gray.width() + 2 * marginX, gray.height() + 2 * marginY);
    if (!ByLevelSize(gray, [&](auto zero) {
            return BorderPixelsOf<decltype(zero)>(gray, out, marginX, marginY, white, progress);
        })) {
        return std::nullopt;
    }
    return out;
}

std::optional<QImage> Smoothed(const QImage &gray, double sigmaX, double sigmaY,
                               const EditProgress &progress)
{
    QImage out = SameFormat(gray, gray.width(), gray.height());
    if (gray.isNull()) {
        return out;
    }
    if (!ByLevelSize(gray, [&](auto zero) {
            return SmoothPixels<decltype(zero)>(gray, out, sigmaX, sigmaY, progress);
        })) {
        return std::nullopt;
    }
    return out;
}

QImage SmoothedPlain(const QImage &gray, double sigmaX, double sigmaY)
{
    if (gray.format() == QImage::Format_Grayscale16) {
        return SmoothPlainPixels<std::uint16_t>(gray, sigmaX, sigmaY);
    }
    return SmoothPlainPixels<std::uint8_t>(gray, sigmaX, sigmaY);
}

double PixelsOf(double length, double areaSize, int pixels)
{
    return areaSize > 0 ? length * pixels / areaSize : 0;
}

int BorderPixels(double width, double areaSize, int pixels)
{
    return static_cast<int>(std::floor(PixelsOf(width, areaSize, pixels) + 0.5));
}
