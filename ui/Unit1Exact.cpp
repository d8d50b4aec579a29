// Exact compensation: the Exact switch and its Tolerance box, and the window's side of an exact
// job.

#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>
#include <vector>

#include "engine/NumberText.h"
#include "exact/ExactJob.h"
#include "picture/PictureLevels.h"
#include "ui/NumberEdit.h"
#include "ui/UnitTexts.h"

void TForm1::BuildExactParts()
{
    // Under the G01 repeat box, in the column of the offset choice; no other control moves.
    QWidget *client = centralWidget();
    CheckBox5 = new QCheckBox(QStringLiteral("Exact"), client);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setToolTip(QStringLiteral(
        "Exact compensation: the whole cutter of the chosen offset over every pixel under it, "
        "never below the picture"));
    CheckBox5->adjustSize();
    CheckBox5->move(216, 464);
    Label16 = new QLabel(QStringLiteral("Tol."), client);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->adjustSize();
    Label16->move(216, 491);
    // The tolerance is a length: in the unit chosen, as the job's boxes.
    const QString tolerance =
        UnitText(InUnit(kDefaultTolerance, conventions_.unit), conventions_.unit);
    Edit12 = new QLineEdit(tolerance, client);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    Edit12->setGeometry(240, 488, 65, 21);
    GuardNumberBox(Edit12, tolerance);
    setTabOrder(CheckBox4, CheckBox5);
    setTabOrder(CheckBox5, Edit12);

    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::toggled, this, &TForm1::UpdateExactControls);
    connect(CheckBox5, &QCheckBox::toggled, this, &TForm1::CheckBox5Click);
    connect(Edit12, &QLineEdit::textChanged, this, &TForm1::Edit12Change);
    UpdateExactControls();
}

void TForm1::UpdateExactControls()
{
    const bool offset = !RadioButton3->isChecked();
    CheckBox5->setEnabled(offset && !jobRunning_);
    const bool tolerance = offset && CheckBox5->isChecked() && !jobRunning_;
    Label16->setEnabled(tolerance);
    Edit12->setEnabled(tolerance);
}

void TForm1::CheckBox5Click()
{
    Guarded([&] { UpdateExactControls(); });
}

void TForm1::Edit12Change()
{
    Guarded([&] { GuardNumberText(Edit12); });
}

bool TForm1::ExactWanted() const
{
    return !RadioButton3->isChecked() && CheckBox5->isChecked();
}

MakeNcOutcome TForm1::RunExactJob()
{
    // The exact job reads every setting once, at its start: the controls that hold them are off
    // until it ends, so that nothing seems to change a job that would not follow it.
    std::vector<QWidget *> off;
    for (QWidget *w : std::initializer_list<QWidget *>{
             RadioButton1, RadioButton2, RadioButton3, CheckBox1, CheckBox2, CheckBox3, CheckBox4,
             CheckBox5, Label16, Edit12, ScrollBar3, ScrollBar4, ScrollBar5, Edit3, Edit4, Edit5,
             Edit6, Edit9, Edit10}) {
        if (w->isEnabled()) {
            w->setEnabled(false);
            off.push_back(w);
        }
    }
    struct Restore {
        std::vector<QWidget *> &widgets;
        ~Restore()
        {
            for (QWidget *w : widgets)
                w->setEnabled(true);
        }
    } restore{off};

    ExactJobInputs inputs;
    inputs.texts = JobInputs();
    const std::optional<long double> tolerance = StrToFloat(Edit12->text().toStdString());
    inputs.tolerance = tolerance ? InchesOf(double(*tolerance), conventions_.unit) : std::nan("");
    if (picture_.IsDepthMap()) {
        // A depth map is carved from its own 16-bit levels.
        inputs.depthMap = DepthLevelsOf(picture_);
    }
    return MakeExactNc(engine_, inputs, *this);
}
