// The carvers' edits of the Image Edit menu, after the five it has always had: Levels, Smooth,
// Mirror, Flip, the three turns and Border.

#include "ui/Unit1.h"

#include <QLabel>
#include <QLineEdit>

#include "engine/NumberText.h"
#include "ui/GrayEditDialogs.h"
#include "ui/ImageBox.h"
#include "ui/UnitTexts.h"

namespace {

// The largest Smooth radius: a quarter inch blurs away all but the broadest shapes.
constexpr double kLargestRadiusInches = 0.25;
// The largest border: an inch on every side is more than any clamp needs.
constexpr double kLargestBorderInches = 1;

} // namespace

// Common path of the edits here. The callback works on a gray copy and hands back a new image, or
// nothing when it was stopped; only a finished result reaches picture_. A caller whose edit alters
// the proportions or the size of the picture also passes changeArea, which gets the image before
// and after and rewrites the Size boxes.
void TForm1::RunGrayEdit(
    const QString &name,
    const std::function<std::optional<QImage>(const QImage &, const EditProgress &)> &edit,
    const std::function<void(const QImage &, const QImage &)> &changeArea)
{
    // Mirror, Flip and the turns rely on this check alone; the commands with a dialog make it
    // before opening theirs, and it is made again here once the dialog has closed.
    if (PictureInUse() || picture_.IsEmpty())
        return;
    BusyScope busy(*this);
    struct EditScope {
        TForm1 &form;
        explicit EditScope(TForm1 &f) : form(f)
        {
            // The count makes dropEvent refuse a dropped picture, while the flag is what
            // Stop1Click looks at before it asks for a stop. Clearing grayEditStop_ keeps a stop
            // from an earlier edit from ending this one.
            ++form.editsRunning_;
            form.grayEditRunning_ = true;
            form.grayEditStop_ = false;
            form.UpdatePictureCommands();
        }
        ~EditScope()
        {
            // Runs on the stopped return as well as on success. The update comes after
            // KeepUndoStep has added its step, so this is where Undo becomes available.
            --form.editsRunning_;
            form.grayEditRunning_ = false;
            form.UpdatePictureCommands();
        }
    } scope(*this);
    StatusText->setText(name + QStringLiteral(": under way (Escape stops it)"));
    // Back from an edit's dialog, the keys come to this window again, so Escape reaches Stop.
    activateWindow();
    const GrayPicture gray = GrayOfPicture(picture_);
    // The progress shows as the five edits show theirs; events run between the pieces.
    const std::optional<QImage> result = edit(gray.image, [this](int percent) {
        ShowProgress(std::to_string(percent));
        // The events run first and the flag is read after them, so a Stop handled in this very
        // call already ends the edit. False tells the edit to give up.
        return KeepWindowAlive() && !grayEditStop_;
    });
    if (!result) {
        Label8->setText(QStringLiteral("0"));
        StatusText->setText(name + QStringLiteral(": stopped; the picture is as it was"));
        return;
    }
    ShowProgress("100");
    // Must come before SetImage and changeArea, since it stores the picture and, for an edit with
    // changeArea, the Size texts as they are now. Without changeArea, Undo leaves the boxes alone.
    KeepUndoStep(bool(changeArea));
    const QImage before = picture_.Image();
    // The picture changes before the boxes do: each new box text runs ShowProportions, which
    // compares the area with picture_.
    picture_.SetImage(*result);
    if (changeArea)
        changeArea(before, *result);
    ShowPictureSize();
    Image1->update();
    StatusText->setText(gray.fromColour
                            ? name + QStringLiteral(": done, on the picture turned to gray first "
                                                    "(as Convert to Grayscale does)")
                            : name + QStringLiteral(": done"));
}

// The sizes stay in the unit of the boxes. An empty result means the user has already been told
// why, so callers just return.
std::optional<std::pair<double, double>> TForm1::AreaForEdit(const QString &name)
{
    const auto sizeX = StrToFloat(Edit5->text().toStdString());
    const auto sizeY = StrToFloat(Edit6->text().toStdString());
    // Written as !(x > 0) so that a value that is not a number is refused along with 0 and
    // negatives.
    if (!sizeX || !sizeY || !(*sizeX > 0) || !(*sizeY > 0)) {
        ShowMessage(name + QStringLiteral(" measures on the area: Size X and Size Y must be "
                                          "positive numbers."));
        return std::nullopt;
    }
    return std::pair(double(*sizeX), double(*sizeY));
}

void TForm1::Levels1Click()
{
    Guarded([&] {
        if (PictureInUse() || picture_.IsEmpty())
            return;
        LevelsDialog dialog(this, GrayOfPicture(picture_).image);
        if (!dialogs_.Execute(dialog))
            return;
        const LevelsSettings settings = dialog.Settings();
        RunGrayEdit(QStringLiteral("Levels"), [&](const QImage &gray, const EditProgress &p) {
            return Levelled(gray, settings, p);
        });
    });
}

void TForm1::Smooth1Click()
{
    Guarded([&] {
        if (PictureInUse() || picture_.IsEmpty())
            return;
        // Read once, so the dialog's limits and the length it returns are in one unit.
        const ProgramUnit unit = conventions_.unit;
        LengthDialog dialog(this, QStringLiteral("Smooth"),
                            QStringLiteral("&Radius (standard deviation)"), InUnit(0.01, unit),
                            InUnit(kLargestRadiusInches, unit), unit, false);
        if (!dialogs_.Execute(dialog))
            return;
        const auto area = AreaForEdit(QStringLiteral("Smooth"));
        if (!area)
            return;
        const double radius = dialog.Length();
        // A picture stretched over the area has its own pixels per inch along each axis.
        RunGrayEdit(QStringLiteral("Smooth"), [&](const QImage &gray, const EditProgress &p) {
            // A 400 by 300 picture on an area of 2 by 3 has 200 pixels per unit across but 100
            // down, so one radius spans twice as many pixels across as down.
            return Smoothed(gray, PixelsOf(radius, area->first, gray.width()),
                            PixelsOf(radius, area->second, gray.height()), p);
        });
    });
}

void TForm1::Mirror1Click()
{
    Guarded([&] {
        RunGrayEdit(QStringLiteral("Mirror"),
                    [](const QImage &gray, const EditProgress &p) { return Mirrored(gray, p); });
    });
}

void TForm1::Flip1Click()
{
    Guarded([&] {
        RunGrayEdit(QStringLiteral("Flip"),
                    [](const QImage &gray, const EditProgress &p) { return Flipped(gray, p); });
    });
}

void TForm1::RotateRight1Click()
{
    Guarded([&] {
        RunGrayEdit(
            QStringLiteral("Rotate 90\u00b0 Right"),
            [](const QImage &gray, const EditProgress &p) {
                return Turned(gray, Turn::Right90, p);
            },
            [this](const QImage &, const QImage &) {
                // The area turns with the picture.
                const QString sizeX = Edit5->text();
                // The texts are swapped as typed, without being read as numbers, so 4 by 3 becomes
                // 3 by 4 and an unusable text simply moves to the other box.
                Edit5->setText(Edit6->text());
                Edit6->setText(sizeX);
            });
    });
}

void TForm1::RotateLeft1Click()
{
    Guarded([&] {
        RunGrayEdit(
            QStringLiteral("Rotate 90\u00b0 Left"),
            [](const QImage &gray, const EditProgress &p) { return Turned(gray, Turn::Left90, p); },
            [this](const QImage &, const QImage &) {
                const QString sizeX = Edit5->text();
                Edit5->setText(Edit6->text());
                Edit6->setText(sizeX);
            });
    });
}

void TForm1::Rotate1801Click()
{
    Guarded([&] {
        // A half turn keeps width and height, so the area needs no change.
        RunGrayEdit(
            QStringLiteral("Rotate 180\u00b0"),
            [](const QImage &gray, const EditProgress &p) { return Turned(gray, Turn::Half, p); });
    });
}

void TForm1::Border1Click()
{
    Guarded([&] {
        if (PictureInUse() || picture_.IsEmpty())
            return;
        const ProgramUnit unit = conventions_.unit;
        LengthDialog dialog(this, QStringLiteral("Border"), QStringLiteral("&Width on every side"),
                            InUnit(0.1, unit), InUnit(kLargestBorderInches, unit), unit, true);
        if (!dialogs_.Execute(dialog))
            return;
        const auto area = AreaForEdit(QStringLiteral("Border"));
        if (!area)
            return;
        const double width = dialog.Length();
        const bool white = dialog.White();
        // Worked out per axis, because a stretched picture needs different pixel counts for the
        // same width.
        const int marginX = BorderPixels(width, area->first, picture_.Width());
        const int marginY = BorderPixels(width, area->second, picture_.Height());
        RunGrayEdit(
            QStringLiteral("Border"),
            [&](const QImage &gray, const EditProgress &p) {
                return Bordered(gray, marginX, marginY, white, p);
            },
            [&](const QImage &before, const QImage &after) {
                // The pixels keep their size on the area, so the relief keeps its size and the
                // area grows by the two margins.
                Edit5->setText(UnitText(area->first * after.width() / before.width(), unit));
                // Scaled by the pixels really added, not by the width typed, since margins are
                // whole pixels: a height of 1.5 whose picture grows from 150 to 170 pixels becomes
                // 1.5 * 170 / 150 = 1.7.
                Edit6->setText(UnitText(area->second * after.height() / before.height(), unit));
            });
    });
}
