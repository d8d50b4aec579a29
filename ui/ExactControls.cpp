/*
 * Places the tick box and the tolerance box on client at fixed positions and decides when they can
 * be used. Update holds that decision in one place: it stores the offset choice and the job state,
 * and a change of the tick runs it again with the stored values. ShowUnit rewrites only the
 * tooltip, which the constructor leaves unset; a tolerance already in the box is not converted.
 */
#include "ui/ExactControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "engine/NumberText.h"
#include "exact/ExactJob.h"
#include "ui/NumberEdit.h"
#include "ui/UnitTexts.h"

ExactControls::ExactControls(QWidget *client, ProgramUnit unit,
                             const std::function<void(QLineEdit *, const QString &)> &guard)
    : QObject(client)
{
    exactBox = new QCheckBox(QStringLiteral("Exact"), client);
    exactBox->setObjectName(QStringLiteral("exactBox"));
    exactBox->setToolTip(QStringLiteral(
        "Exact compensation: the whole cutter of the chosen offset over every pixel under it, "
        "never below the picture"));
    exactBox->adjustSize();
    exactBox->move(216, 464);
    toleranceLabel = new QLabel(QStringLiteral("Tol."), client);
    toleranceLabel->setObjectName(QStringLiteral("toleranceLabel"));
    toleranceLabel->adjustSize();
    toleranceLabel->move(216, 491);
    // The tolerance is a length: in the unit chosen, as the job's boxes.
    const QString tolerance = UnitText(InUnit(kDefaultTolerance, unit), unit);
    toleranceEdit = new QLineEdit(tolerance, client);
    toleranceEdit->setObjectName(QStringLiteral("toleranceEdit"));
    toleranceEdit->setGeometry(240, 488, 65, 21);
    guard(toleranceEdit, tolerance);

    // The tick decides about the tolerance box too, so Update must run again; the signal carries
    // neither offset nor job state, hence the stored copies.
    connect(exactBox, &QCheckBox::toggled, this, [this] { Update(offsetChosen_, jobRunning_); });
    connect(toleranceEdit, &QLineEdit::textChanged, this,
            [this] { GuardNumberText(toleranceEdit); });
    Update(false, false);
}

void ExactControls::Update(bool offsetChosen, bool jobRunning)
{
    offsetChosen_ = offsetChosen;
    jobRunning_ = jobRunning;
    // With a tick left over and no offset, this box stays enabled while the tolerance is disabled;
    // taking the tick off then disables this box as well, through toggled.
    exactBox->setEnabled((offsetChosen || exactBox->isChecked()) && !jobRunning);
    const bool tolerance = offsetChosen && exactBox->isChecked() && !jobRunning;
    toleranceLabel->setEnabled(tolerance);
    toleranceEdit->setEnabled(tolerance);
}

void ExactControls::ShowUnit(ProgramUnit unit)
{
    // The limits exactly, not rounded: 0.0002 in is 0.00508 mm.
    const auto length = [unit](double inches) {
        return QString::fromStdString(LengthText(inches, unit));
    };
    toleranceEdit->setToolTip(
        QStringLiteral("How far above the picture's relief the exact cut may "
                       "stay, %1 (%2 to %3)")
            .arg(UnitWords(unit), length(kSmallestTolerance), length(kLargestTolerance)));
}
