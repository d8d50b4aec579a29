// The Image Edit menu and the threshold slider with its swatch.

#include "ui/Unit1.h"

#include <QLabel>
#include <QScrollBar>

#include "ui/ImageBox.h"

void TForm1::RunPictureEdit(PictureEdit edit)
{
    Guarded([&] {
        // A job reads the picture until its last pass; another edit, chosen while this one
        // lets events run, would go on with the columns this one has not reached yet.
        if (PictureInUse())
            return;
        BusyScope busy(*this);
        // The picture before the edit, as a step back.
        if (!picture_.IsEmpty())
            KeepUndoStep(false);
        struct EditScope {
            TForm1 &form;
            explicit EditScope(TForm1 &f) : form(f)
            {
                ++form.editsRunning_;
                form.UpdatePictureCommands();
            }
            ~EditScope()
            {
                --form.editsRunning_;
                form.UpdatePictureCommands();
            }
        } scope(*this);
        RunEdit(picture_, edit, *this);
        Image1->update();
    });
}

void TForm1::ConverttoGrayscale1Click()
{
    RunPictureEdit(PictureEdit::Gray);
}

void TForm1::Invert1Click()
{
    RunPictureEdit(PictureEdit::Invert);
}

void TForm1::ThresholdBW1Click()
{
    RunPictureEdit(PictureEdit::ThresholdBW);
}

void TForm1::Thresholdwhiter1Click()
{
    RunPictureEdit(PictureEdit::ThresholdUp);
}

void TForm1::ThresholdDown1Click()
{
    RunPictureEdit(PictureEdit::ThresholdDown);
}

void TForm1::ShowProgress(const std::string &text)
{
    Label8->setText(QString::fromStdString(text));
    Label8->adjustSize();
}

bool TForm1::ProcessMessages()
{
    // The picture so far is shown at every hundredth column.
    Image1->update();
    return KeepWindowAlive();
}

void TForm1::ScrollBar2Change()
{
    Guarded([&] { PaintThresholdSwatch(); });
}

void TForm1::PaintThresholdSwatch()
{
    thresholdLevel_ = ScrollBar2->value();
    ::PaintThresholdSwatch(swatch_, thresholdLevel_);
    Image3->update();
    // The gray alone does not tell the level: its number is in the tooltips.
    const QString level = QStringLiteral("Threshold level ") + QString::number(thresholdLevel_);
    ScrollBar2->setToolTip(level);
    Image3->setToolTip(level);
}
