/*
 * Edits a set of GRBL settings as text boxes. Show writes settings into the boxes and FromBoxes
 * reads them back; loading a file and restoring defaults only change the boxes. The accepted
 * values in settings_ change in accept alone, once each box holds a usable number, so Cancel drops
 * whatever was typed or loaded. Messages and the file dialog go through the WindowDialogs
 * reference, which, like the file dialog's state, has to outlive this dialog.
 */
#include "ui/MachineDialog.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/NumberText.h"
#include "text/ShortestNumber.h"

namespace {

// Each row's label, its underlined letter taking the focus to its box with Alt: none of them
// the letter of a button (Load, OK, Cancel, Restore Defaults).
const char *const kSettingNames[std::size(kMachineSettingNumbers)] = {
    "$100  &X steps/mm",
    "$101  &Y steps/mm",
    "$102  &Z steps/mm",
    "$110  X &max rate, mm/min",
    "$111  Y max &rate, mm/min",
    "$112  Z max ra&te, mm/min",
    "$120  X &acceleration, mm/s²",
    "$121  Y acc&eleration, mm/s²",
    "$122  Z accelerat&ion, mm/s²",
    "$11  &junction deviation, mm",
    "$12  arc tolera&nce, mm"};

// A settings file is a page of text; anything much larger is not one.
constexpr std::streamsize kLargestSettingsFile = 1 << 20;

} // namespace

MachineDialog::MachineDialog(QWidget *parent, const MachineSettings &settings,
                             WindowDialogs &dialogs, FileDialogState &settingsFileDialog)
    : QDialog(parent), dialogs_(dialogs), settingsFileDialog_(settingsFileDialog),
      settings_(settings)
{
    setObjectName("MachineDialog");
    setWindowTitle("Machine");
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel("The machine's GRBL settings, as \"$$\" prints them. The machining "
                            "time is computed for them.",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *form = new QFormLayout;
    for (size_t i = 0; i < std::size(kMachineSettingNumbers); ++i) {
        boxes_[i] = new QLineEdit(this);
        boxes_[i]->setObjectName(QString("Setting%1").arg(kMachineSettingNumbers[i]));
        // The row's label has the box as its buddy.
        form->addRow(QString::fromUtf8(kSettingNames[i]), boxes_[i]);
    }
    layout->addLayout(form);
    loadButton_ = new QPushButton("&Load $$ file...", this);
    loadButton_->setObjectName("LoadSettingsFile");
    layout->addWidget(loadButton_);
    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    layout->addWidget(buttons_);
    // Alt and the underlined letter press each button.
    buttons_->button(QDialogButtonBox::Ok)->setText("&OK");
    buttons_->button(QDialogButtonBox::Cancel)->setText("&Cancel");
    RestoreDefaultsButton()->setText("Restore &Defaults");
    connect(loadButton_, &QPushButton::clicked, this, &MachineDialog::LoadSettingsFile);
    connect(buttons_, &QDialogButtonBox::accepted, this, &MachineDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &MachineDialog::reject);
    // This button has the reset role, so the button box emits neither accepted nor rejected for it
    // and it needs its own connection.
    connect(RestoreDefaultsButton(), &QPushButton::clicked, this, &MachineDialog::RestoreDefaults);
    // Last, because it writes into the boxes created above.
    Show(settings);
}

// Finds the box by the position of number in kMachineSettingNumbers, the index boxes_ shares; a
// number not in that table gives null.
QLineEdit *MachineDialog::Box(int number) const
{
    for (size_t i = 0; i < std::size(kMachineSettingNumbers); ++i) {
        if (kMachineSettingNumbers[i] == number) {
            return boxes_[i];
        }
    }
    return nullptr;
}

QPushButton *MachineDialog::RestoreDefaultsButton() const
{
    return buttons_->button(QDialogButtonBox::RestoreDefaults);
}

void MachineDialog::Show(const MachineSettings &settings)
{
    for (size_t i = 0; i < std::size(kMachineSettingNumbers); ++i) {
        boxes_[i]->setText(QString::fromStdString(
            ShortestNumberText(*SettingByNumber(settings, kMachineSettingNumbers[i]))));
    }
}

// Reads the boxes over a copy of settings_, so a box without a usable number keeps the value last
// accepted, or the one the dialog was opened with.
MachineSettings MachineDialog::FromBoxes(int &bad) const
{
    MachineSettings settings = settings_;
    bad = 0;
    for (size_t i = 0; i < std::size(kMachineSettingNumbers); ++i) {
        const std::optional<long double> value = StrToFloat(boxes_[i]->text().toStdString());
        if (!value || !SettingValueUsable(kMachineSettingNumbers[i], double(*value))) {
            // Only the first failure is kept: if $110 and then $120 are unusable, bad stays 110.
            // The loop still goes on, because LoadSettingsFile needs the values of the remaining
            // boxes.
            if (bad == 0) {
                bad = kMachineSettingNumbers[i];
            }
            continue;
        }
        *SettingByNumber(settings, kMachineSettingNumbers[i]) = double(*value);
    }
    return settings;
}

// Checks the file step by step and writes to the boxes only at the end, so each early return
// leaves them as they were.
void MachineDialog::LoadSettingsFile()
{
    // Filled in only when empty, so a filter already in the caller's state is kept.
    if (settingsFileDialog_.filter.isEmpty()) {
        settingsFileDialog_.filter = "GRBL settings (*.txt);;All files (*)";
    }
    if (!dialogs_.ExecuteOpen(this, settingsFileDialog_)) {
        return;
    }
    // A pipe would block the window until something writes to it, a device may never end.
    const QFileInfo info(settingsFileDialog_.fileName);
    // A path that does not exist passes this test and is reported below, when the stream fails to
    // open.
    if (info.exists() && !info.isFile()) {
        dialogs_.MessageBox(
            this, QString("Cannot read %1: it is not a file.").arg(settingsFileDialog_.fileName),
            "Machine", MessageIcon::Error);
        return;
    }
    const std::string path = settingsFileDialog_.fileName.toStdString();
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        // One byte more than the limit tells a file that just fits from a larger one without
        // reading all of it: 1048576 bytes pass, and a longer file yields 1048577 and is refused
        // below.
        text.resize(size_t(kLargestSettingsFile) + 1);
        in.read(text.data(), kLargestSettingsFile + 1);
        text.resize(size_t(in.gcount()));
    }
    // A file shorter than the buffer also sets the fail state, but together with end of file,
    // which is the normal case. A failed open sets no end of file and ends up here.
    if (!in && !in.eof()) {
        dialogs_.MessageBox(this, QString("Cannot read %1.").arg(settingsFileDialog_.fileName),
                            "Machine", MessageIcon::Error);
        return;
    }
    if (std::streamsize(text.size()) > kLargestSettingsFile) {
        dialogs_.MessageBox(
            this, QString("%1 is too large for a settings file.").arg(settingsFileDialog_.fileName),
            "Machine", MessageIcon::Error);
        return;
    }
    // Settings the file does not give keep what the boxes show.
    int bad = 0;
    // bad is not looked at: an unusable box does not stop the load, and its value from settings_
    // stands in unless the file gives one.
    const MachineSettings shown = FromBoxes(bad);
    const MachineSettingsReadResult read = ReadMachineSettings(text, shown);
    if (!read.error.empty()) {
        dialogs_.MessageBox(this, QString::fromStdString(read.error), "Machine",
                            MessageIcon::Error);
        return;
    }
    // The text was read without error but held no setting, so there is nothing to show.
    if (read.settingLines == 0) {
        dialogs_.MessageBox(
            this,
            QString::fromStdString(NoSettingsMessage(
                QDir::toNativeSeparators(settingsFileDialog_.fileName).toStdString())),
            "Machine", MessageIcon::Error);
        return;
    }
    // Fills the boxes only; the loaded values still have to pass accept.
    Show(read.settings);
}

void MachineDialog::RestoreDefaults()
{
    Show(MachineSettings());
}

void MachineDialog::accept()
{
    int bad = 0;
    const MachineSettings settings = FromBoxes(bad);
    if (bad != 0) {
        dialogs_.MessageBox(this,
                            QString("$%1 needs a number from %2.")
                                .arg(bad)
                                .arg(QString::fromUtf8(RangeOfSetting(bad)->text)),
                            "Machine", MessageIcon::Warning);
        // Box cannot return null here, since bad came from the same table. The dialog stays open
        // with the focus on the box to correct.
        Box(bad)->setFocus();
        return;
    }
    // Stored before the base class closes the dialog, so that Settings() already gives the new
    // values to whoever waits for it.
    settings_ = settings;
    QDialog::accept();
}
