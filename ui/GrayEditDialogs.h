#pragma once
// The dialogs of the carvers' edits: Levels with its histogram and preview, and the one length
// that Smooth and Border ask for.

#include <QDialog>
#include <QImage>

#include "engine/ProgramForm.h"
#include "picture/GrayEdits.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Black point, white point and gamma, with the histogram of the picture's gray levels and a
// small copy of the picture as the settings would make it.
class LevelsDialog : public QDialog {
    Q_OBJECT
public:
    LevelsDialog(QWidget *parent, const QImage &gray);

    LevelsSettings Settings() const;
    // Sets black and white at the 0.5 % and 99.5 % points, gamma 1.
    void Auto();

    QSpinBox *Black = nullptr;
    QSpinBox *White = nullptr;
    QDoubleSpinBox *Gamma = nullptr;
    QPushButton *AutoButton = nullptr;
    QLabel *Histogram = nullptr;
    QLabel *Preview = nullptr;

private:
    void ShowPreview();

    QImage gray_;
    QImage small_;
};

// One length in the unit of the boxes, from 0 to a largest one; Border also asks white or black.
class LengthDialog : public QDialog {
    Q_OBJECT
public:
    // title "Smooth", text "Radius (its standard deviation)"; largest in unit.
    LengthDialog(QWidget *parent, const QString &title, const QString &text, double value,
                 double largest, ProgramUnit unit, bool withColour);

    double Length() const;
    // True for a white border (the top of the block), false for black (the full depth).
    bool White() const;

    QDoubleSpinBox *LengthBox = nullptr;
    QComboBox *Colour = nullptr;
};
