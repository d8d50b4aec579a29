// The job parameter controls: tilt, offset mode, N-words and G01 repetition, the guards of
// the number boxes, the boxes that take no typing, the step-over diagram and About.

#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "engine/EngineState.h"
#include "engine/NumberText.h"
#include "ui/ImageBox.h"
#include "ui/NumberEdit.h"
#include "ui/StepOverDiagram.h"

void TForm1::ScrollBar4Change()
{
    Guarded([&] {
        engine_.TiltDegrees = static_cast<float>(ScrollBar4->value());
        WriteTiltText();
    });
}

void TForm1::WriteTiltText()
{
    Edit8->setText(QStringLiteral("Tilt=") +
                   QString::fromStdString(FloatToStr(engine_.TiltDegrees)));
}

void TForm1::RadioButton1Click()
{
    engine_.OffsetMode = 1;
}

void TForm1::RadioButton2Click()
{
    engine_.OffsetMode = 2;
}

void TForm1::RadioButton3Click()
{
    engine_.OffsetMode = 0;
}

void TForm1::CheckBox3Click()
{
    engine_.UseNCodes = CheckBox3->isChecked() ? 1 : 0;
}

void TForm1::CheckBox4Click()
{
    engine_.RepeatG01 = CheckBox4->isChecked() ? 1 : 0;
}

void TForm1::GuardNumberBox(QLineEdit *box, const QString &fallback)
{
    // Make NC reads these boxes with the same conversion, so a box always holds a text it
    // accepts. Setting the fallback runs this guard once more; the fallback converts.
    Guarded([&] { GuardNumberText(box, fallback); });
}

void TForm1::Edit5Change()
{
    GuardNumberBox(Edit5, QStringLiteral("3"));
}

void TForm1::Edit6Change()
{
    GuardNumberBox(Edit6, QStringLiteral("3"));
}

void TForm1::Edit3Change()
{
    GuardNumberBox(Edit3, QStringLiteral("0.2"));
}

void TForm1::Edit4Change()
{
    GuardNumberBox(Edit4, QStringLiteral(".125"));
}

void TForm1::Edit9Change()
{
    GuardNumberBox(Edit9, QStringLiteral("15"));
}

void TForm1::Edit10Change()
{
    GuardNumberBox(Edit10, QStringLiteral("1800"));
}

// Only the program writes these four boxes: every character typed, control characters
// included, is dropped.
void TForm1::Edit1KeyPress(QChar &key)
{
    key = QChar();
}

void TForm1::Edit2KeyPress(QChar &key)
{
    key = QChar();
}

void TForm1::Edit7KeyPress(QChar &key)
{
    key = QChar();
}

void TForm1::Edit8KeyPress(QChar &key)
{
    key = QChar();
}

void TForm1::About1Click()
{
    Guarded([&] {
        dialogs_.MessageBox(this, QStringLiteral("Carvemark (c) 2026 the Carvemark developers."),
                            QStringLiteral("See readme file with this distribution :)"),
                            MessageIcon::None);
    });
}

void TForm1::DrawStepOverDiagram()
{
    if (diagram_.isNull()) {
        // The first drawing gives Image4 a picture of its own size.
        diagram_ = QImage(kDiagramWidth, kDiagramHeight, QImage::Format_RGB32);
        Image4->SetSource([this] { return diagram_; });
    }
    engine_.AlongDivisor = ScrollBar3->value();
    engine_.AcrossDivisor = ScrollBar5->value();
    DrawStepOverCircles(diagram_, engine_.AlongDivisor, engine_.AcrossDivisor);
    Image4->update();
}

void TForm1::ScrollBar3Change()
{
    Guarded([&] {
        Label12->setText(QString::number(ScrollBar3->value()));
        Label12->adjustSize();
        DrawStepOverDiagram();
    });
}

void TForm1::ScrollBar5Change()
{
    Guarded([&] {
        Label13->setText(QString::number(ScrollBar5->value()));
        Label13->adjustSize();
        DrawStepOverDiagram();
    });
}
