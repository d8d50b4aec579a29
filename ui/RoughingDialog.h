#pragma once
// The Roughing dialog: the settings of the roughing program, each in a guarded number box.

#include <QDialog>

#include "engine/ProgramForm.h"
#include "roughing/MakeRoughing.h"
#include "ui/Dialogs.h"

class QDialogButtonBox;
class QLineEdit;
class QPushButton;

// The settings as they are kept between runs (QSettings "Roughing/..."); any missing or unusable
// one is the default.
RoughingSettings LoadRoughingSettings();
void StoreRoughingSettings(const RoughingSettings &settings);

class RoughingDialog : public QDialog {
    Q_OBJECT
public:
    enum Box { CutterDiameter, LayerDepth, Stock, StepOver, Clearance, Feed, PlungeFeed, kBoxes };

    // Shows settings, the lengths and feeds in unit; messages go through dialogs.
    RoughingDialog(QWidget *parent, const RoughingSettings &settings, WindowDialogs &dialogs,
                   ProgramUnit unit = ProgramUnit::Inch);

    QLineEdit *BoxOf(Box box) const { return boxes_[box]; }
    QPushButton *RestoreDefaultsButton() const;
    // The settings accepted with OK (valid once the dialog was accepted).
    const RoughingSettings &Settings() const { return settings_; }

    void RestoreDefaults();
    // OK: takes the boxes when the roughing can use them, else says which it cannot.
    void accept() override;

private:
    void Show(const RoughingSettings &settings);

    WindowDialogs &dialogs_;
    const ProgramUnit unit_;
    RoughingSettings settings_;
    // The settings the boxes were last filled from.
    RoughingSettings shown_;
    QLineEdit *boxes_[kBoxes] = {};
    QDialogButtonBox *buttons_ = nullptr;
};
