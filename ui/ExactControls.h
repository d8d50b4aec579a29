#pragma once
// Exact compensation in the window: the Exact box and its tolerance box, under the G01 repeat box
// in the column of the offset choice. Exact can be ticked only with an offset chosen; a tick made
// before No Offset was chosen stays, so that it can be seen and taken off, and Make NC refuses it.

#include <QObject>

#include "engine/ProgramForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

class ExactControls : public QObject {
    Q_OBJECT
public:
    // Builds the controls on client, the tolerance in unit; guard puts the window's number guard
    // on the tolerance box with its fallback text.
    ExactControls(QWidget *client, ProgramUnit unit,
                  const std::function<void(QLineEdit *, const QString &)> &guard);

    // Enables the controls as the offset choice (none: No Offset) and a running job allow.
    void Update(bool offsetChosen, bool jobRunning);
    // The tolerance box's tooltip, its limits in unit.
    void ShowUnit(ProgramUnit unit);

    QCheckBox *exactBox = nullptr;
    QLabel *toleranceLabel = nullptr;
    QLineEdit *toleranceEdit = nullptr;

private:
    bool offsetChosen_ = false;
    bool jobRunning_ = false;
};
