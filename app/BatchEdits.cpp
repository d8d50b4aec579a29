/*
 * Turns the words of one edit into a BatchEdit and later applies that edit to the picture.
 * ParseBatchEdit refuses what the text alone can show to be wrong, while limits that depend on the
 * picture or the area wait for RunBatchEdit. The size texts are shared state: smooth and border
 * measure on them, and a quarter turn or a border rewrites them, so each edit works with the sizes
 * its predecessors left and the order of edits matters. Refusals are thrown as
 * std::invalid_argument, worded to read on from the "--edit " that LoadAndEdit puts in front.
 */
#include "app/BatchEdits.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/NumberText.h"
#include "picture/Picture.h"
#include "text/ShortestNumber.h"
#include "toolpath/QuotedLine.h"

namespace {

// The batch tool's edits run without events: a fixed threshold, no progress shown.
class NoEvents : public EditHost {
public:
    explicit NoEvents(int threshold) : threshold_(threshold) {}
    int ThresholdLevel() override { return threshold_; }
    void ShowProgress(const std::string &) override {}
    bool ProcessMessages() override { return true; }

private:
    int threshold_;
};

// The words of text between commas.
std::vector<std::string> Split(const std::string &text)
{
    std::vector<std::string> words;
    std::string::size_type start = 0;
    while (true) {
        // Without a further comma this is npos, and the count passed to substr is then large
        // enough to take the rest of the text. Empty words are kept: "1,,2" gives three words and
        // an empty text gives one, so callers can check the number of words exactly.
        const std::string::size_type comma = text.find(',', start);
        words.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) {
            return words;
        }
        start = comma + 1;
    }
}

double Number(const std::string &text, double low, double high, const std::string &what)
{
    const std::optional<long double> value = StrToFloat(text);
    // Written as a negated "inside the range" so that a NaN, which fails both comparisons, is
    // refused too. Both ends of the range are accepted.
    if (!value || !(double(*value) >= low && double(*value) <= high)) {
        throw std::invalid_argument(what + ", not \"" + QuotedLine(text) + "\".");
    }
    return double(*value);
}

int Level(const std::string &text, const std::string &what)
{
    // Number has confined the value to 0 to 255 before the cast below, so the cast cannot
    // overflow; 12.5 passes the range but is refused as not whole.
    const double value = Number(text, 0, 255, what + " takes a level from 0 to 255");
    if (value != std::floor(value)) {
        throw std::invalid_argument(what + " takes a whole level, not \"" + QuotedLine(text) +
                                    "\".");
    }
    return static_cast<int>(value);
}

// The positive number a size text holds.
double Size(const std::map<JobBox, std::string> &texts, JobBox box)
{
    const auto it = texts.find(box);
    // A size that was not given and one that cannot be read end the same way, in the message
    // below.
    const std::optional<long double> value =
        it == texts.end() ? std::nullopt : StrToFloat(it->second);
    if (!value || !(double(*value) > 0)) {
        throw std::invalid_argument(std::string("smooth and border measure on the area: --size-") +
                                    (box == JobBox::SizeX ? "x" : "y") +
                                    " must be a positive number.");
    }
    return double(*value);
}

// The widest picture a border may make (a side of 50,000 pixels is twice the largest JPEG).
constexpr int kLargestSide = 50000;

} // namespace

// Completes the refusal in ParseBatchEdit, between "takes " and ", not". The limits written here
// are plain text: a change to the gamma range or to the radius the caller allows must be repeated
// by hand.
const char kBatchEditNames[] =
    "gray, invert, threshold-bw, threshold-up, threshold-down, levels:B,W,G (black and white "
    "points 0 to 255, gamma 0.2 to 5), auto-levels (black and white at the 0.5 % and 99.5 % "
    "points), smooth:R (a Gaussian blur of radius R, its standard deviation, in the unit of "
    "--units, up to 0.25 in), mirror (left and right), flip (top and bottom), rotate:90, "
    "rotate:180 or rotate:270 (clockwise; a quarter turn exchanges --size-x and --size-y) or "
    "border:W,white or border:W,black (a margin W wide on every side, in the unit of --units; "
    "the area grows by it). The edits after threshold-down turn a colour picture to gray as "
    "gray does and keep a 16-bit depth map 16-bit";

BatchEdit ParseBatchEdit(const std::string &text, double maxRadius)
{
    const std::string::size_type colon = text.find(':');
    const std::string name = text.substr(0, colon);
    // No colon and nothing after the colon are different: "smooth" has no value, "smooth:" has an
    // empty one, which goes on to be parsed as a number.
    const std::optional<std::string> value =
        colon == std::string::npos ? std::nullopt : std::optional(text.substr(colon + 1));
    BatchEdit edit;
    const struct {
        const char *name;
        PictureEdit edit;
    } specified[] = {{"gray", PictureEdit::Gray},
                     {"invert", PictureEdit::Invert},
                     {"threshold-bw", PictureEdit::ThresholdBW},
                     {"threshold-up", PictureEdit::ThresholdUp},
                     {"threshold-down", PictureEdit::ThresholdDown}};
    const struct {
        const char *name;
        BatchEdit::Kind kind;
        bool takesValue;
    } kinds[] = {{"levels", BatchEdit::Kind::Levels, true},
                 {"auto-levels", BatchEdit::Kind::AutoLevels, false},
                 {"smooth", BatchEdit::Kind::Smooth, true},
                 {"mirror", BatchEdit::Kind::Mirror, false},
                 {"flip", BatchEdit::Kind::Flip, false},
                 {"rotate", BatchEdit::Kind::Rotate, true},
                 {"border", BatchEdit::Kind::Border, true}};
    for (const auto &s : specified) {
        // The whole text is compared, so "gray:1" does not match here and is refused further down.
        // The kind is left as BatchEdit starts out; RunBatchEdit looks at the specified edit only
        // when that kind is Specified.
        if (text == s.name) {
            edit.specified = s.edit;
            return edit;
        }
    }
    bool known = false;
    for (const auto &k : kinds) {
        // Both a missing and a surplus value are refused, as in "rotate" or "mirror:1". The cases
        // below rely on this when they dereference value without a check.
        if (name == k.name && value.has_value() == k.takesValue) {
            edit.kind = k.kind;
            known = true;
        }
    }
    if (!known) {
        throw std::invalid_argument("takes " + std::string(kBatchEditNames) + ", not \"" +
                                    QuotedLine(text) + "\".");
    }
    switch (edit.kind) {
    case BatchEdit::Kind::Levels: {
        const std::vector<std::string> words = Split(*value);
        if (words.size() != 3) {
            throw std::invalid_argument("levels takes B,W,G (black, white, gamma), not \"" +
                                        QuotedLine(*value) + "\".");
        }
        edit.levels.black = Level(words[0], "levels' black point");
        edit.levels.white = Level(words[1], "levels' white point");
        edit.levels.gamma =
            Number(words[2], kGammaLowest, kGammaHighest, "levels' gamma lies from 0.2 to 5");
        // Equal points are refused as well: 128,128,1 fails and 127,128,1 passes.
        if (edit.levels.white <= edit.levels.black) {
            throw std::invalid_argument("levels' white point must lie above its black point.");
        }
        break;
    }
    case BatchEdit::Kind::Smooth:
        edit.length = Number(*value, 0, maxRadius,
                             "smooth takes a radius from 0 to " + ShortestNumberText(maxRadius));
        break;
    case BatchEdit::Kind::Rotate: {
        const struct {
            const char *degrees;
            Turn turn;
        } turns[] = {{"90", Turn::Right90}, {"180", Turn::Half}, {"270", Turn::Left90}};
        bool found = false;
        for (const auto &t : turns) {
            // Compared as text, not as a number, so "90.0" is refused.
            if (*value == t.degrees) {
                edit.turn = t.turn;
                found = true;
            }
        }
        if (!found) {
            throw std::invalid_argument("rotate takes 90, 180 or 270 (degrees clockwise), not \"" +
                                        QuotedLine(*value) + "\".");
        }
        break;
    }
    case BatchEdit::Kind::Border: {
        const std::vector<std::string> words = Split(*value);
        if (words.size() != 2 || (words[1] != "white" && words[1] != "black")) {
            throw std::invalid_argument("border takes W,white or W,black, not \"" +
                                        QuotedLine(*value) + "\".");
        }
        // Only a coarse limit: how many pixels the width makes is known once the picture and its
        // size are, so RunBatchEdit checks the real one.
        edit.length = Number(words[0], 0, 1e6, "border takes a width of 0 or more");
        edit.white = words[1] == "white";
        break;
    }
    default:
        break;
    }
    return edit;
}

void RunBatchEdit(Picture &picture, const BatchEdit &edit, int threshold,
                  std::map<JobBox, std::string> &texts)
{
    if (edit.kind == BatchEdit::Kind::Specified) {
        NoEvents host(threshold);
        RunEdit(picture, edit.specified, host);
        return;
    }
    if (picture.IsEmpty()) {
        // With no picture the size texts stay as they are too, even for a quarter turn.
        return;
    }
    const QImage gray = GrayOfPicture(picture).image;
    std::optional<QImage> result;
    switch (edit.kind) {
    case BatchEdit::Kind::Levels:
        result = Levelled(gray, edit.levels);
        break;
    case BatchEdit::Kind::AutoLevels:
        result = Levelled(gray, AutoLevels(gray));
        break;
    case BatchEdit::Kind::Smooth: {
        const double sizeX = Size(texts, JobBox::SizeX);
        const double sizeY = Size(texts, JobBox::SizeY);
        // Each axis gets its own radius in pixels, since the picture may have different pixels per
        // unit across and down.
        result = Smoothed(gray, PixelsOf(edit.length, sizeX, gray.width()),
                          PixelsOf(edit.length, sizeY, gray.height()));
        break;
    }
    case BatchEdit::Kind::Mirror:
        result = Mirrored(gray);
        break;
    case BatchEdit::Kind::Flip:
        result = Flipped(gray);
        break;
    case BatchEdit::Kind::Rotate:
        result = Turned(gray, edit.turn);
        if (edit.turn != Turn::Half) {
            // The texts are exchanged unread, so a turn works without valid sizes; a missing one
            // becomes an empty entry and moves across like the other.
            std::swap(texts[JobBox::SizeX], texts[JobBox::SizeY]);
        }
        break;
    case BatchEdit::Kind::Border: {
        const double sizeX = Size(texts, JobBox::SizeX);
        const double sizeY = Size(texts, JobBox::SizeY);
        const int marginX = BorderPixels(edit.length, sizeX, gray.width());
        const int marginY = BorderPixels(edit.length, sizeY, gray.height());
        // Summed in double so that a huge margin cannot overflow an int. A 2000 pixel side with a
        // margin of 24000 makes exactly 50000 and passes; 24001 is refused, before the picture or
        // the texts have changed.
        if (double(gray.width()) + 2.0 * marginX > kLargestSide ||
            double(gray.height()) + 2.0 * marginY > kLargestSide) {
            throw std::invalid_argument("border: a margin of " + ShortestNumberText(edit.length) +
                                        " would make the picture wider than " +
                                        std::to_string(kLargestSide) + " pixels.");
        }
        result = Bordered(gray, marginX, marginY, edit.white);
        // The pixels keep their size on the area: the area grows by the margins.
        if (marginX > 0) {
            // Scaled by whole pixels, not by adding the typed width: a size of 4 over 800 pixels
            // with a margin of 100 becomes 4 * 1000 / 800 = 5. A margin of zero pixels leaves the
            // text as typed.
            texts[JobBox::SizeX] =
                ShortestNumberText(sizeX * (gray.width() + 2 * marginX) / gray.width());
        }
        if (marginY > 0) {
            texts[JobBox::SizeY] =
                ShortestNumberText(sizeY * (gray.height() + 2 * marginY) / gray.height());
        }
        break;
    }
    case BatchEdit::Kind::Specified:
        break;
    }
    if (result) {
        picture.SetImage(*result);
    }
}
