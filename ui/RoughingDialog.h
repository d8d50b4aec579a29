#pragma once
// The Roughing dialog: the settings of the roughing program, each in a guarded number box.

#include <QDialog>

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

    // Shows settings; messages go through dialogs.
    RoughingDialog(QWidget *parent, const RoughingSettings &settings, WindowDialogs &dialogs);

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
    RoughingSettings settings_;
    QLineEdit *boxes_[kBoxes] = {};
    QDialogButtonBox *buttons_ = nullptr;
};
