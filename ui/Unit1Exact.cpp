// Exact compensation: the window's side of an exact job.

#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <vector>

#include "picture/PictureLevels.h"
#include "ui/ExactControls.h"

void TForm1::BuildExactParts()
{
    exact_ = new ExactControls(
        ClientArea, conventions_.unit,
        [this](QLineEdit *box, const QString &fallback) { GuardNumberBox(box, fallback); });
    setTabOrder(CheckBox4, exact_->exactBox);
    setTabOrder(exact_->exactBox, exact_->toleranceEdit);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::toggled, this, &TForm1::UpdateExactControls);
    UpdateExactControls();
}

void TForm1::UpdateExactControls()
{
    exact_->Update(!RadioButton3->isChecked(), jobRunning_);
}

MakeNcOutcome TForm1::RunExactJob(const FinishingRequest &request)
{
    // The exact job reads every setting once, at its start: the controls that hold them are off
    // until it ends, so that nothing seems to change a job that would not follow it.
    std::vector<QWidget *> off;
    for (QWidget *w : std::initializer_list<QWidget *>{
             RadioButton1, RadioButton2, RadioButton3, CheckBox1, CheckBox2, CheckBox3, CheckBox4,
             exact_->exactBox, exact_->toleranceLabel, exact_->toleranceEdit, ScrollBar3,
             ScrollBar4, ScrollBar5, Edit3, Edit4, Edit5, Edit6, Edit9, Edit10}) {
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
    return RunFinishing(engine_, request, DepthMapLevelsOf(picture_), *this);
}
