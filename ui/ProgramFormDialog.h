#pragma once
// The Program Form dialog: how the program is written for the machine (a spindle warm-up, the
// travel height, the work zero); the unit is chosen in the Units menu.

#include <QDialog>

#include "engine/ProgramForm.h"
#include "ui/Dialogs.h"

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The form as it is kept between runs (QSettings "Program/..."): the unit, the dwell in seconds,
// the travel height in inches and the work zero. Any missing or unusable one is the default.
ProgramConventions LoadProgramConventions();
void StoreProgramConventions(const ProgramConventions &conventions);

// Largest dwell and travel height the dialog takes: seconds, and inches.
constexpr double kLongestDwell = 3600;
constexpr double kHighestTravel = 1000;

class ProgramFormDialog : public QDialog {
    Q_OBJECT
public:
    // Shows conventions, the travel height in their unit; messages go through dialogs.
    ProgramFormDialog(QWidget *parent, const ProgramConventions &conventions,
                      WindowDialogs &dialogs);

    // Seconds of dwell after the spindle starts; empty or 0: none.
    QLineEdit *Dwell = nullptr;
    // The height in the chosen unit; empty: the usual heights.
    QLineEdit *TravelHeight = nullptr;
    QRadioButton *LowerLeft = nullptr;
    QRadioButton *Centre = nullptr;
    QRadioButton *UpperLeft = nullptr;
    QPushButton *RestoreDefaultsButton() const;

    // The form accepted with OK (valid once the dialog was accepted).
    const ProgramConventions &Conventions() const { return conventions_; }

    void RestoreDefaults();
    // OK: takes the boxes when each is empty or a number in its range, else says which is not.
    void accept() override;

private:
    void Show(const ProgramConventions &conventions);
    // The travel height of conventions as the box shows it; empty for none.
    QString TravelText(const ProgramConventions &conventions) const;

    WindowDialogs &dialogs_;
    ProgramConventions conventions_;
    // The form the boxes were last filled from.
    ProgramConventions shown_;
    QDialogButtonBox *buttons_ = nullptr;
};
