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
    SetNumberGuard(box, fallback, [this] {
        if (RefusedKeyBeep)
            RefusedKeyBeep();
    });
}

void TForm1::CommitNumberBoxes()
{
    for (QLineEdit *box : findChildren<QLineEdit *>())
        CommitNumberText(box);
}

// Typing and pasting are checked by each box's guard before the text changes; these handlers
// deal with a text the program sets.
void TForm1::Edit5Change()
{
    Guarded([&] { GuardNumberText(Edit5); });
}

void TForm1::Edit6Change()
{
    Guarded([&] { GuardNumberText(Edit6); });
}

void TForm1::Edit3Change()
{
    Guarded([&] { GuardNumberText(Edit3); });
}

void TForm1::Edit4Change()
{
    Guarded([&] { GuardNumberText(Edit4); });
}

void TForm1::Edit9Change()
{
    Guarded([&] { GuardNumberText(Edit9); });
}

void TForm1::Edit10Change()
{
    Guarded([&] { GuardNumberText(Edit10); });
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
