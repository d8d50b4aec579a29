// The machine and the machining time: the Machine dialog, the Time box, Save CNC for GRBL.

#include "ui/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>

#include "engine/EngineState.h"
#include "engine/NumberText.h"
#include "requests/EstimateRequest.h"
#include "text/ShortestNumber.h"
#include "toolpath/EstimateText.h"
#include "toolpath/MachiningTime.h"
#include "toolpath/ProgramReader.h"
#include "ui/MachineDialog.h"
#include "ui/ProgramFiles.h"

namespace {

QString SettingKey(int number)
{
    return QStringLiteral("Machine/Setting%1").arg(number);
}

// The settings kept from the last run; any that is missing, unreadable or outside its machine
// range (a value typed before the ranges were checked, or an edited file) is the default.
MachineSettings LoadMachineSettings()
{
    MachineSettings settings;
    const QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    for (int number : kMachineSettingNumbers) {
        const QString text = store.value(SettingKey(number)).toString();
        const std::optional<long double> value = StrToFloat(text.toStdString());
        if (!text.isEmpty() && value && SettingValueUsable(number, double(*value)))
            *SettingByNumber(settings, number) = double(*value);
    }
    return settings;
}

void StoreMachineSettings(const MachineSettings &settings)
{
    QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    for (int number : kMachineSettingNumbers)
        store.setValue(SettingKey(number), QString::fromStdString(ShortestNumberText(
                                               *SettingByNumber(settings, number))));
}

} // namespace

void TForm1::BuildMachineParts()
{
    // The Time box sits in the band below the controls, under "# of Lines".
    QWidget *client = ClientArea;
    Label15 = new QLabel(QStringLiteral("Time"), client);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->adjustSize();
    Label15->move(360, 512);
    Edit11 = new QLineEdit(client);
    Edit11->setObjectName(QStringLiteral("Edit11"));
    Edit11->setReadOnly(true);
    Edit11->setGeometry(424, 512, 65, 21);
    Edit11->setFocusPolicy(Qt::ClickFocus);

    machine_ = LoadMachineSettings();
    UpdateMachiningTime();
}

void TForm1::Machine1Click()
{
    Guarded([&] {
        MachineDialog dialog(this, machine_, dialogs_, MachineSettingsDialog1);
        if (!dialogs_.Execute(dialog))
            return;
        machine_ = dialog.Settings();
        StoreMachineSettings(machine_);
        UpdateMachiningTime();
    });
}

void TForm1::UpdateMachiningTime()
{
    // The roughing listing adds this program's time to its own: a new program or new machine
    // settings change it too.
    UpdateRoughingTimes();
    const StoredEstimate stored = EstimateStoredProgram(engine_, machine_);
    if (!stored.estimate) {
        Edit11->setText(QStringLiteral("?"));
        Edit11->setToolTip(QString::fromStdString(NoEstimateLine(stored.error)));
        return;
    }
    const MachiningEstimate &e = *stored.estimate;
    Edit11->setText(QString::fromStdString(FormatDuration(e.seconds)));
    QString tip = QString::fromStdString(EstimateText(e, EstimateForm::Tip));
    // A program in millimetres says so, lest it be sent to a machine set up for inches.
    if (engine_.NcLineCount > 0 && programConventions_.unit == ProgramUnit::Millimetre)
        tip += QStringLiteral("\nthe program is in millimetres (G21)");
    Edit11->setToolTip(tip);
}

void TForm1::SaveCNCforGRBL1Click()
{
    Guarded([&] {
        if (RefuseEmptyProgram())
            return;
        ReportFailure(SaveStoredProgram(dialogs_, this, SaveGrblDialog1, engine_.NcProgram,
                                        engine_.NcLineCount, ProgramFileForm::Grbl)
                          .error);
    });
}
