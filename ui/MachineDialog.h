#pragma once
// The Machine dialog: the ten GRBL settings the machining time is computed for.

#include <QDialog>

#include "toolpath/MachineSettings.h"
#include "ui/Dialogs.h"

class QLineEdit;
class QPushButton;
class QDialogButtonBox;

class MachineDialog : public QDialog {
    Q_OBJECT
public:
    // Shows settings in the ten boxes. Messages and the open dialog go through dialogs.
    MachineDialog(QWidget *parent, const MachineSettings &settings, WindowDialogs &dialogs,
                  FileDialogState &settingsFileDialog);

    // The box of one setting by its GRBL number (11, 100..102, 110..112, 120..122).
    QLineEdit *Box(int number) const;
    QPushButton *LoadButton() const { return loadButton_; }
    QPushButton *RestoreDefaultsButton() const;
    // The settings accepted with OK (valid once the dialog was accepted).
    const MachineSettings &Settings() const { return settings_; }

    // Load $$ file...: reads a file a controller printed for "$$" into the boxes.
    void LoadSettingsFile();
    // Restore Defaults: the Shapeoko 3 profile in every box.
    void RestoreDefaults();
    // OK: takes the ten boxes if every one holds a number within its machine range, else says
    // which does not and its range.
    void accept() override;

private:
    void Show(const MachineSettings &settings);
    // The boxes' values; the first box that does not hold a usable number in bad (else 0).
    MachineSettings FromBoxes(int &bad) const;

    WindowDialogs &dialogs_;
    FileDialogState &settingsFileDialog_;
    MachineSettings settings_;
    QLineEdit *boxes_[10] = {};
    QPushButton *loadButton_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
};
