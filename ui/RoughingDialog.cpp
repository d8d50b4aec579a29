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
#include "ui/NumberEdit.h"

namespace {

struct BoxInfo {
    const char *name;  // object name and settings key
    const char *label;
    double RoughingSettings::*value; // nullptr for the feed texts
    std::string RoughingSettings::*text;
};

const BoxInfo kBoxInfo[RoughingDialog::kBoxes] = {
    {"CutterDiameter", "Roughing cutter diameter (flat end mill), in",
     &RoughingSettings::cutterDiameter, nullptr},
    {"LayerDepth", "Depth per layer, in", &RoughingSettings::layerDepth, nullptr},
    {"Stock", "Stock to leave, in", &RoughingSettings::stock, nullptr},
    {"StepOver", "Step-over, fraction of the cutter", &RoughingSettings::stepOver, nullptr},
    {"Clearance", "Clearance over what is left, in", &RoughingSettings::clearance, nullptr},
    {"Feed", "Roughing feed, IPM (empty: Feed(IPM))", nullptr, &RoughingSettings::feed},
    {"PlungeFeed", "Plunge feed, IPM (empty: half the roughing feed)", nullptr,
     &RoughingSettings::plungeFeed},
};

QString Key(const BoxInfo &info)
{
    return QStringLiteral("Roughing/") + QLatin1String(info.name);
}

} // namespace

RoughingSettings LoadRoughingSettings()
{
    RoughingSettings settings;
    const QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    for (const BoxInfo &info : kBoxInfo) {
        const std::string text = store.value(Key(info)).toString().toStdString();
        const std::optional<long double> value = StrToFloat(text);
        if (!value) {
            continue;
        }
        if (info.value) {
            RoughingSettings tried = settings;
            tried.*info.value = double(*value);
            if (RoughingSettingsRefusal({4, 2.5f, 0.2f, "15", "1800", tried}).empty()) {
                settings = tried;
            }
        } else {
            settings.*info.text = text;
        }
    }
    return settings;
}

void StoreRoughingSettings(const RoughingSettings &settings)
{
    QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    for (const BoxInfo &info : kBoxInfo) {
        store.setValue(Key(info), info.value
                                      ? QString::fromStdString(FloatToStr(settings.*info.value))
                                      : QString::fromStdString(settings.*info.text));
    }
}

RoughingDialog::RoughingDialog(QWidget *parent, const RoughingSettings &settings,
                               WindowDialogs &dialogs)
    : QDialog(parent), dialogs_(dialogs), settings_(settings)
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
            SetNumberGuard(boxes_[b], QString::fromStdString(FloatToStr(defaults.*info.value)),
                           [] { QApplication::beep(); });
        }
        form->addRow(QLatin1String(info.label), boxes_[b]);
    }
    layout->addLayout(form);
    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &RoughingDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &RoughingDialog::reject);
    connect(RestoreDefaultsButton(), &QPushButton::clicked, this,
            &RoughingDialog::RestoreDefaults);
    Show(settings);
}

QPushButton *RoughingDialog::RestoreDefaultsButton() const
{
    return buttons_->button(QDialogButtonBox::RestoreDefaults);
}

void RoughingDialog::Show(const RoughingSettings &settings)
{
    for (int b = 0; b < kBoxes; ++b) {
        const BoxInfo &info = kBoxInfo[b];
        boxes_[b]->setText(QString::fromStdString(info.value ? FloatToStr(settings.*info.value)
                                                             : settings.*info.text));
    }
}

void RoughingDialog::RestoreDefaults()
{
    Show(RoughingSettings());
}

void RoughingDialog::accept()
{
    RoughingSettings settings = settings_;
    for (int b = 0; b < kBoxes; ++b) {
        const BoxInfo &info = kBoxInfo[b];
        CommitNumberText(boxes_[b]);
        const std::string text = boxes_[b]->text().trimmed().toStdString();
        const std::optional<long double> value = StrToFloat(text);
        if (info.value) {
            settings.*info.value = value ? double(*value) : settings.*info.value;
        } else if (!text.empty() && !value) {
            dialogs_.MessageBox(this, QString("%1 needs a number, or nothing.")
                                          .arg(QLatin1String(info.label)),
                                "Roughing", MessageIcon::Warning);
            boxes_[b]->setFocus();
            return;
        } else {
            settings.*info.text = text;
        }
    }
    const std::string why = RoughingSettingsRefusal({4, 2.5f, 0.2f, "15", "1800", settings});
    if (!why.empty()) {
        dialogs_.MessageBox(this, QString::fromStdString(why), "Roughing", MessageIcon::Warning);
        return;
    }
    settings_ = settings;
    QDialog::accept();
}
