#include "ui/RoughingDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "engine/NumberText.h"
#include "requests/RoughingRequest.h"
#include "ui/NumberEdit.h"
#include "ui/UnitTexts.h"

namespace {

struct BoxInfo {
    const char *name; // object name and settings key
    // %1 stands for the unit's symbol, %2 for the feed's ("in", "IPM").
    const char *label;
    double RoughingSettings::*value; // nullptr for the feed texts
    std::string RoughingSettings::*text;
    bool length; // a length, kept in inches and shown in the unit chosen
};

static_assert(int(RoughingDialog::kBoxes) == kRoughingBoxes);
const BoxInfo kBoxInfo[RoughingDialog::kBoxes] = {
    {"CutterDiameter", "Roughing cutter diameter (flat end mill), %1",
     &RoughingSettings::cutterDiameter, nullptr, true},
    {"LayerDepth", "Depth per layer, %1", &RoughingSettings::layerDepth, nullptr, true},
    {"Stock", "Stock to leave, %1", &RoughingSettings::stock, nullptr, true},
    {"StepOver", "Step-over, fraction of the cutter", &RoughingSettings::stepOver, nullptr, false},
    {"Clearance", "Clearance over what is left, %1", &RoughingSettings::clearance, nullptr, true},
    {"Feed", "Roughing feed, %2 (empty: Feed(%2))", nullptr, &RoughingSettings::feed, false},
    {"PlungeFeed", "Plunge feed, %2 (empty: half the roughing feed)", nullptr,
     &RoughingSettings::plungeFeed, false},
};

// What a box shows of settings: a length in unit, rounded to its decimals as the window's boxes
// are; the step-over as it is; a feed as typed.
QString ValueText(const BoxInfo &info, const RoughingSettings &settings, ProgramUnit unit)
{
    if (!info.value)
        return QString::fromStdString(settings.*info.text);
    const double value = settings.*info.value;
    return info.length ? UnitText(InUnit(value, unit), unit)
                       : QString::fromStdString(FloatToStr(value));
}

QString LabelOf(const BoxInfo &info, ProgramUnit unit)
{
    return QString::fromLatin1(info.label)
        .replace(QLatin1String("%1"), UnitSymbol(unit))
        .replace(QLatin1String("%2"), unit == ProgramUnit::Millimetre ? QStringLiteral("mm/min")
                                                                      : QStringLiteral("IPM"));
}

QString Key(const BoxInfo &info)
{
    return QStringLiteral("Roughing/") + QLatin1String(info.name);
}

} // namespace

RoughingSettings LoadRoughingSettings()
{
    RoughingSettings settings;
    const QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    for (int b = 0; b < RoughingDialog::kBoxes; ++b) {
        const std::string text = store.value(Key(kBoxInfo[b])).toString().toStdString();
        if (!StrToFloat(text))
            continue;
        // Each kept value (inches) is taken when the roughing can use it with the others.
        RoughingTexts kept;
        kept[RoughingBox(b)] = text;
        const RoughingSettingsBuild build =
            BuildRoughingSettings(settings, kept, ProgramUnit::Inch);
        if (build.settings)
            settings = *build.settings;
    }
    return settings;
}

void StoreRoughingSettings(const RoughingSettings &settings)
{
    QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    for (int b = 0; b < RoughingDialog::kBoxes; ++b)
        store.setValue(Key(kBoxInfo[b]),
                       QString::fromStdString(SettingText(settings, RoughingBox(b))));
}

RoughingDialog::RoughingDialog(QWidget *parent, const RoughingSettings &settings,
                               WindowDialogs &dialogs, ProgramUnit unit)
    : QDialog(parent), dialogs_(dialogs), unit_(unit), settings_(settings)
{
    setObjectName("RoughingDialog");
    setWindowTitle("Roughing");
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel("A flat end mill removes the bulk in layers before the finishing "
                            "pass, leaving the stock over the relief.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *form = new QFormLayout;
    const RoughingSettings defaults;
    for (int b = 0; b < kBoxes; ++b) {
        const BoxInfo &info = kBoxInfo[b];
        boxes_[b] = new QLineEdit(this);
        boxes_[b]->setObjectName(QLatin1String(info.name));
        if (info.value) {
            // The same guard as the window's number boxes: the default is the fallback.
            SetNumberGuard(boxes_[b], ValueText(info, defaults, unit),
                           [] { QApplication::beep(); });
        }
        form->addRow(LabelOf(info, unit), boxes_[b]);
    }
    layout->addLayout(form);
    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &RoughingDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &RoughingDialog::reject);
    connect(RestoreDefaultsButton(), &QPushButton::clicked, this, &RoughingDialog::RestoreDefaults);
    Show(settings);
}

QPushButton *RoughingDialog::RestoreDefaultsButton() const
{
    return buttons_->button(QDialogButtonBox::RestoreDefaults);
}

void RoughingDialog::Show(const RoughingSettings &settings)
{
    shown_ = settings;
    for (int b = 0; b < kBoxes; ++b)
        boxes_[b]->setText(ValueText(kBoxInfo[b], settings, unit_));
}

void RoughingDialog::RestoreDefaults()
{
    Show(RoughingSettings());
}

void RoughingDialog::accept()
{
    // A number left as it was shown keeps its value exactly (the text may be rounded); what was
    // typed is read in the unit, and the whole is checked by the roughing's one rule.
    RoughingSettings base = settings_;
    RoughingTexts typed;
    for (int b = 0; b < kBoxes; ++b) {
        const BoxInfo &info = kBoxInfo[b];
        CommitNumberText(boxes_[b]);
        if (info.value && boxes_[b]->text() == ValueText(info, shown_, unit_))
            base.*info.value = shown_.*info.value;
        else
            typed[RoughingBox(b)] = boxes_[b]->text().trimmed().toStdString();
    }
    const RoughingSettingsBuild build = BuildRoughingSettings(base, typed, unit_);
    if (build.notANumber) {
        const int b = int(*build.notANumber);
        dialogs_.MessageBox(
            this, QString("%1 needs a number, or nothing.").arg(LabelOf(kBoxInfo[b], unit_)),
            "Roughing", MessageIcon::Warning);
        boxes_[b]->setFocus();
        return;
    }
    if (!build.settings) {
        dialogs_.MessageBox(this, QString::fromStdString(build.refusal), "Roughing",
                            MessageIcon::Warning);
        return;
    }
    settings_ = *build.settings;
    QDialog::accept();
}
