/*
 * Keeps the conventions of the written program in QSettings and lets a person edit them in a
 * dialog. Loading begins with the defaults and replaces those for which a usable value is stored.
 * In the dialog, Show fills the boxes from a form and remembers it in shown_, and accept reads the
 * boxes back into conventions_ once both numbers pass. Heights are kept in inches and turned into
 * the chosen unit only for the boxes, labels and messages. Accepting does not write the settings:
 * that takes a call of StoreProgramConventions.
 */
#include "ui/ProgramFormDialog.h"

#include <optional>
#include <string>

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

#include "engine/NumberText.h"
#include "ui/NumberEdit.h"
#include "ui/UnitTexts.h"

namespace {

// The usual heights, inches: the rise at each sweep's start and at the end.
constexpr double kApproachHeight = 0.2;
constexpr double kRetractHeight = 0.99;

// The words under which the work zero is stored. Loading and storing both use this table, so after
// a key is changed here, a setting stored under the old word is no longer recognised and the
// default zero applies.
const struct {
    WorkZero zero;
    const char *key;
} kZeroKeys[] = {
    {WorkZero::LowerLeft, "lower-left"},
    {WorkZero::Centre, "centre"},
    {WorkZero::UpperLeft, "upper-left"},
};

// The number of a stored or typed text when it lies from low to high.
std::optional<double> NumberWithin(const QString &text, double low, double high)
{
    const std::optional<long double> value = StrToFloat(text.toStdString());
    // Both ends belong to the range: with a limit of 3600, 3600 passes and 3600.5 does not. The
    // test is written as "not inside" so that a NaN, which fails every comparison, is refused too;
    // "below low or above high" would let it through.
    if (!value || !(double(*value) >= low && double(*value) <= high))
        return std::nullopt;
    return double(*value);
}

} // namespace

ProgramConventions LoadProgramConventions()
{
    ProgramConventions c;
    const QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    if (store.value(QStringLiteral("Program/Unit")).toString() == QLatin1String("mm"))
        c.unit = ProgramUnit::Millimetre;
    // A missing entry reads as an empty text, which is no number, so the default dwell stays.
    if (const auto dwell =
            NumberWithin(store.value(QStringLiteral("Program/Dwell")).toString(), 0, kLongestDwell))
        c.dwellSeconds = *dwell;
    const QString travel = store.value(QStringLiteral("Program/TravelHeight")).toString();
    // A stored text that is no number or lies outside the range, 2000 for instance, gives nullopt
    // here, and assigning it means no travel height.
    if (!travel.isEmpty())
        c.travelHeight = NumberWithin(travel, 0, kHighestTravel);
    const QString zero = store.value(QStringLiteral("Program/Zero")).toString();
    // A word that is not in the table matches nothing and leaves the default zero.
    for (const auto &z : kZeroKeys) {
        if (zero == QLatin1String(z.key))
            c.zero = z.zero;
    }
    return c;
}

void StoreProgramConventions(const ProgramConventions &c)
{
    QSettings store(QStringLiteral("Carvemark"), QStringLiteral("carvemark"));
    store.setValue(QStringLiteral("Program/Unit"),
                   c.unit == ProgramUnit::Millimetre ? QStringLiteral("mm") : QStringLiteral("in"));
    store.setValue(QStringLiteral("Program/Dwell"),
                   QString::fromStdString(FloatToStr(c.dwellSeconds)));
    // No height is written as an empty text instead of being skipped, so that it replaces a height
    // stored earlier. The number is in inches whatever the unit.
    store.setValue(QStringLiteral("Program/TravelHeight"),
                   c.travelHeight ? QString::fromStdString(FloatToStr(*c.travelHeight))
                                  : QString());
    for (const auto &z : kZeroKeys) {
        if (z.zero == c.zero)
            store.setValue(QStringLiteral("Program/Zero"), QLatin1String(z.key));
    }
}

ProgramFormDialog::ProgramFormDialog(QWidget *parent, const ProgramConventions &conventions,
                                     WindowDialogs &dialogs)
    : QDialog(parent), dialogs_(dialogs), conventions_(conventions)
{
    setObjectName(QStringLiteral("ProgramFormDialog"));
    setWindowTitle(QStringLiteral("Program Form"));
    const ProgramUnit unit = conventions.unit;
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("How Make NC writes the program for your machine. "
                                           "Left at their defaults, the program is written as "
                                           "it always has been."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *form = new QFormLayout;
    Dwell = new QLineEdit(this);
    Dwell->setObjectName(QStringLiteral("Dwell"));
    Dwell->setToolTip(QStringLiteral("A pause (G04) after the spindle starts, so that it "
                                     "reaches its speed before the first cut; from 0 to %1 "
                                     "seconds.")
                          .arg(QString::fromStdString(FloatToStr(kLongestDwell))));
    auto *dwellLabel = new QLabel(QStringLiteral("Spindle &warm-up, seconds (empty: none)"), this);
    dwellLabel->setBuddy(Dwell);
    form->addRow(dwellLabel, Dwell);

    TravelHeight = new QLineEdit(this);
    TravelHeight->setObjectName(QStringLiteral("TravelHeight"));
    // The limit and the usual heights are constants in inches. They are written in the dialog's
    // unit, the one in which accept reads the box.
    const auto length = [unit](double inches) {
        return QString::fromStdString(LengthText(inches, unit));
    };
    TravelHeight->setToolTip(QStringLiteral("The height above the work the cutter rises to at "
                                            "the start of each sweep and at the end; from 0 to "
                                            "%1 %2.")
                                 .arg(length(kHighestTravel), UnitSymbol(unit)));
    auto *travelLabel =
        new QLabel(QStringLiteral("&Travel height, %1 (empty: %2 at each "
                                  "sweep's start, %3 at the end)")
                       .arg(UnitSymbol(unit), length(kApproachHeight), length(kRetractHeight)),
                   this);
    travelLabel->setBuddy(TravelHeight);
    form->addRow(travelLabel, TravelHeight);
    for (QLineEdit *box : {Dwell, TravelHeight}) {
        // Empty stands for none: a text on its way to a number becomes empty when editing ends.
        SetNumberGuard(box, QString(), [] { QApplication::beep(); });
    }
    layout->addLayout(form);

    auto *zeroLabel = new QLabel(QStringLiteral("Work zero: where X0 Y0 of the program lies on "
                                                "the area"),
                                 this);
    layout->addWidget(zeroLabel);
    LowerLeft = new QRadioButton(QStringLiteral("&Lower left corner"), this);
    LowerLeft->setObjectName(QStringLiteral("LowerLeft"));
    Centre = new QRadioButton(QStringLiteral("&Centre"), this);
    Centre->setObjectName(QStringLiteral("Centre"));
    UpperLeft = new QRadioButton(QStringLiteral("&Upper left corner"), this);
    UpperLeft->setObjectName(QStringLiteral("UpperLeft"));
    // A button group is exclusive by default: checking one button unchecks the other two.
    auto *zeros = new QButtonGroup(this);
    for (QRadioButton *r : {LowerLeft, Centre, UpperLeft}) {
        zeros->addButton(r);
        layout->addWidget(r);
    }

    buttons_ = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("C&ancel"));
    RestoreDefaultsButton()->setText(QStringLiteral("Restore &Defaults"));
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &ProgramFormDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &ProgramFormDialog::reject);
    connect(RestoreDefaultsButton(), &QPushButton::clicked, this,
            &ProgramFormDialog::RestoreDefaults);
    // Comes last because Show writes to the boxes and radio buttons, which are null until they are
    // made above.
    Show(conventions);
}

QPushButton *ProgramFormDialog::RestoreDefaultsButton() const
{
    return buttons_->button(QDialogButtonBox::RestoreDefaults);
}

// Show fills the box with this text and accept compares the box with it to see whether the height
// was changed, so both have to get it from here.
QString ProgramFormDialog::TravelText(const ProgramConventions &c) const
{
    // Rounded to the unit's decimals, as the window's boxes.
    return c.travelHeight ? UnitText(InUnit(*c.travelHeight, c.unit), c.unit) : QString();
}

void ProgramFormDialog::Show(const ProgramConventions &c)
{
    shown_ = c;
    // A dwell of 0 is shown as an empty box, and accept turns an empty box back into 0.
    Dwell->setText(c.dwellSeconds > 0 ? QString::fromStdString(FloatToStr(c.dwellSeconds))
                                      : QString());
    TravelHeight->setText(TravelText(c));
    // In an exclusive group setChecked(false) has no effect on the checked button. The one call
    // with true moves the mark, so the order of the three calls does not matter.
    LowerLeft->setChecked(c.zero == WorkZero::LowerLeft);
    Centre->setChecked(c.zero == WorkZero::Centre);
    UpperLeft->setChecked(c.zero == WorkZero::UpperLeft);
}

void ProgramFormDialog::RestoreDefaults()
{
    // The unit is kept because the labels and tooltips were written in it by the constructor. Only
    // the boxes and buttons change here; conventions_ stays as it was until OK, so Cancel still
    // drops the defaults.
    ProgramConventions defaults;
    defaults.unit = conventions_.unit;
    Show(defaults);
}

void ProgramFormDialog::accept()
{
    // Works on a copy, so that a refused box leaves conventions_ untouched. The copy also carries
    // over the unit, for which there is no box.
    ProgramConventions c = conventions_;
    const ProgramUnit unit = c.unit;
    // Has to come before the boxes are read: a lone "-" becomes empty here and counts as none,
    // where it would otherwise be refused as a bad number.
    for (QLineEdit *box : {Dwell, TravelHeight})
        CommitNumberText(box);
    const QString dwell = Dwell->text().trimmed();
    const std::optional<double> seconds = NumberWithin(dwell, 0, kLongestDwell);
    // An empty box gives no number either, so the test for empty text tells "none" from a text to
    // refuse, such as 4000.
    if (!dwell.isEmpty() && !seconds) {
        dialogs_.MessageBox(this,
                            QStringLiteral("The spindle warm-up needs a number of seconds from 0 "
                                           "to %1, or nothing.")
                                .arg(QString::fromStdString(FloatToStr(kLongestDwell))),
                            windowTitle(), MessageIcon::Warning);
        Dwell->setFocus();
        return;
    }
    c.dwellSeconds = seconds.value_or(0);
    const QString travel = TravelHeight->text().trimmed();
    // The limit is converted to the unit of the typed number before the two are compared: 1000
    // inches are 25400 in millimetres.
    const double highest = InUnit(kHighestTravel, unit);
    const std::optional<double> height = NumberWithin(travel, 0, highest);
    if (!travel.isEmpty() && !height) {
        dialogs_.MessageBox(
            this,
            QStringLiteral("The travel height needs a number from 0 to %1 %2, or "
                           "nothing.")
                .arg(QString::fromStdString(LengthText(kHighestTravel, unit)), UnitWords(unit)),
            windowTitle(), MessageIcon::Warning);
        TravelHeight->setFocus();
        return;
    }
    // The copy may hold an earlier height. Without the reset, a box that was emptied would keep
    // it, since neither branch below would then assign anything.
    c.travelHeight.reset();
    // A height left as it was shown keeps its value exactly: the text may be rounded.
    if (TravelHeight->text() == TravelText(shown_))
        c.travelHeight = shown_.travelHeight;
    else if (height)
        c.travelHeight = InchesOf(*height, unit);
    c.zero = Centre->isChecked()      ? WorkZero::Centre
             : UpperLeft->isChecked() ? WorkZero::UpperLeft
                                      : WorkZero::LowerLeft;
    // Set before QDialog::accept, which closes the dialog and signals accepted, so that a slot on
    // that signal already reads the new form.
    conventions_ = c;
    QDialog::accept();
}
