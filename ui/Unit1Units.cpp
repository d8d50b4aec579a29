// Units and the program's form: the Units menu, which converts the numbers in the boxes, and the
// Program Form dialog.

#include "ui/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "engine/NumberText.h"
#include "exact/ExactJob.h"
#include "ui/ExactControls.h"
#include "ui/NumberEdit.h"
#include "ui/ProgramFormDialog.h"
#include "ui/RoughingDialog.h"
#include "ui/UnitTexts.h"

void TForm1::Inch1Click()
{
    Guarded([&] { ChooseUnit(ProgramUnit::Inch); });
}

void TForm1::Millimetre1Click()
{
    Guarded([&] { ChooseUnit(ProgramUnit::Millimetre); });
}

std::vector<std::pair<QLineEdit *, QString>> TForm1::UnitBoxes() const
{
    std::vector<std::pair<QLineEdit *, QString>> boxes;
    for (const auto &[edit, box] : JobEdits()) {
        if (FollowsUnit(box))
            boxes.emplace_back(edit, QString::fromLatin1(TextsOf(box).fallback));
    }
    boxes.emplace_back(exact_->toleranceEdit, UnitText(kDefaultTolerance, ProgramUnit::Inch));
    return boxes;
}

void TForm1::ChooseUnit(ProgramUnit unit)
{
    // The numbers keep their lengths: 4 inches become 101.6 mm, not 4 mm.
    const ProgramUnit from = conventions_.unit;
    if (unit != from) {
        for (const auto &[box, fallback] : UnitBoxes()) {
            SetNumberFallback(box, ConvertedText(fallback, ProgramUnit::Inch, unit));
            box->setText(ConvertedText(box->text(), from, unit));
        }
        // The roughing's feeds are typed in the unit too; its lengths are kept in inches.
        for (std::string *feed : {&roughingSettings_.feed, &roughingSettings_.plungeFeed})
            *feed = ConvertedText(QString::fromStdString(*feed), from, unit).toStdString();
        StoreRoughingSettings(roughingSettings_);
        conventions_.unit = unit;
        StoreProgramConventions(conventions_);
    }
    ShowUnit();
}

void TForm1::ShowUnit()
{
    const ProgramUnit unit = conventions_.unit;
    Inch1->setChecked(unit == ProgramUnit::Inch);
    Millimetre1->setChecked(unit == ProgramUnit::Millimetre);
    // The captions name millimetres; in inches they are the window's own.
    const bool mm = unit == ProgramUnit::Millimetre;
    Label2->setText(mm ? QStringLiteral("Size of machined area in mm (not inc. cutter diam.)")
                       : QStringLiteral("Size of machined area (not inc. cutter diam.) "));
    Label2->adjustSize();
    Label10->setText(mm ? QStringLiteral("Feed(mm/min)") : QStringLiteral("Feed(IPM)"));
    Label10->adjustSize();
    // The longer caption reaches further right: a narrow window scrolls to it.
    FitClientArea();
    const QString symbol = UnitSymbol(unit);
    Edit5->setToolTip(QStringLiteral("Width of the machined area, %1").arg(symbol));
    Edit6->setToolTip(QStringLiteral("Height of the machined area, %1").arg(symbol));
    Edit3->setToolTip(QStringLiteral("Full cut depth, %1").arg(symbol));
    Edit4->setToolTip(QStringLiteral("Cutter diameter, %1").arg(symbol));
    Edit9->setToolTip(QStringLiteral("Feed, %1").arg(FeedWords(unit)));
    exact_->ShowUnit(unit);
}

void TForm1::ProgramForm1Click()
{
    Guarded([&] {
        ProgramFormDialog dialog(this, conventions_, dialogs_);
        if (!dialogs_.Execute(dialog))
            return;
        conventions_ = dialog.Conventions();
        StoreProgramConventions(conventions_);
    });
}
