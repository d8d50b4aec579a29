/*
 * Builds two forms that only collect values: neither changes the picture, and the caller reads the
 * result through the getters. In LevelsDialog a changed value ends in ShowPreview, which draws the
 * histogram from the full picture and the preview from a small copy. The Black and White boxes
 * also move each other's limits, so the order in which they are set matters. LengthDialog has no
 * such links, and its colour box exists only when asked for.
 */
#include "ui/GrayEditDialogs.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/UnitTexts.h"

namespace {

constexpr int kHistogramWidth = 256;
constexpr int kHistogramHeight = 100;

// The histogram as bars, one column a level; the tallest bar fills the height. The black and
// white points are marked in red.
QPixmap HistogramPicture(const std::array<std::int64_t, 256> &counts, int black, int white)
{
    QImage image(kHistogramWidth, kHistogramHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    // At least 1, so that a histogram with nothing but zeros does not divide by zero.
    const std::int64_t tallest =
        std::max<std::int64_t>(1, *std::max_element(counts.begin(), counts.end()));
    QPainter painter(&image);
    painter.setPen(Qt::darkGray);
    for (int level = 0; level < 256; ++level) {
        // Multiplied before dividing, so that the fraction is not lost. With a tallest count of
        // 5000, a level with 50 pixels gets a bar of 1, and one with 49 gets 0 and is not drawn.
        const int bar = static_cast<int>(counts[std::size_t(level)] * kHistogramHeight / tallest);
        if (bar > 0) {
            // Both end points are drawn: a bar of 1 is row 99 alone, a bar of 100 reaches up to
            // row 0.
            painter.drawLine(level, kHistogramHeight - 1, level, kHistogramHeight - bar);
        }
    }
    // Drawn after the bars, so that no bar hides a marker.
    painter.setPen(Qt::red);
    painter.drawLine(black, 0, black, kHistogramHeight - 1);
    painter.drawLine(white, 0, white, kHistogramHeight - 1);
    return QPixmap::fromImage(image);
}

} // namespace

LevelsDialog::LevelsDialog(QWidget *parent, const QImage &gray) : QDialog(parent), gray_(gray)
{
    setObjectName(QStringLiteral("LevelsDialog"));
    setWindowTitle(QStringLiteral("Levels"));
    // The preview is a small copy, so it follows every change at once.
    small_ = gray.scaled(240, 180, Qt::KeepAspectRatio, Qt::FastTransformation);

    Histogram = new QLabel(this);
    Histogram->setObjectName(QStringLiteral("Histogram"));
    Histogram->setToolTip(QStringLiteral("How many pixels have each gray level, black on the "
                                         "left; the red lines are the black and white points"));
    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setMinimumSize(small_.size());

    Black = new QSpinBox(this);
    Black->setObjectName(QStringLiteral("Black"));
    Black->setRange(0, 254);
    White = new QSpinBox(this);
    White->setObjectName(QStringLiteral("White"));
    White->setRange(1, 255);
    // Set before the signals are connected, so no preview is drawn yet. Black at 0 and White at
    // 255 already fit the limits the handlers below would set: White from 1, Black up to 254.
    White->setValue(255);
    Gamma = new QDoubleSpinBox(this);
    Gamma->setObjectName(QStringLiteral("Gamma"));
    Gamma->setRange(kGammaLowest, kGammaHighest);
    Gamma->setDecimals(2);
    Gamma->setSingleStep(0.1);
    Gamma->setValue(1);
    Gamma->setToolTip(QStringLiteral("Above 1 lightens the middle tones, below 1 darkens them"));
    AutoButton = new QPushButton(QStringLiteral("&Auto"), this);
    AutoButton->setObjectName(QStringLiteral("Auto"));
    AutoButton->setToolTip(
        QStringLiteral("Black and white where 0.5 % of the pixels are darker and 0.5 % lighter"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Black point"), Black);
    form->addRow(QStringLiteral("&White point"), White);
    form->addRow(QStringLiteral("&Gamma"), Gamma);
    form->addRow(QString(), AutoButton);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *left = new QVBoxLayout;
    left->addWidget(Histogram);
    left->addLayout(form);
    left->addStretch();
    auto *row = new QHBoxLayout;
    row->addLayout(left);
    row->addWidget(Preview, 0, Qt::AlignTop);
    auto *all = new QVBoxLayout(this);
    all->addLayout(row);
    all->addWidget(buttons);

    // White stays above black.
    connect(Black, &QSpinBox::valueChanged, this, [this](int v) {
        // With Black at 80, White cannot go below 81. A spin box moves a value that falls outside
        // new limits, and that change emits valueChanged in turn.
        White->setMinimum(v + 1);
        ShowPreview();
    });
    connect(White, &QSpinBox::valueChanged, this, [this](int v) {
        Black->setMaximum(v - 1);
        ShowPreview();
    });
    connect(Gamma, &QDoubleSpinBox::valueChanged, this, &LevelsDialog::ShowPreview);
    connect(AutoButton, &QPushButton::clicked, this, &LevelsDialog::Auto);
    // The starting values were set before the connections, so the first drawing has to be asked
    // for.
    ShowPreview();
}

LevelsSettings LevelsDialog::Settings() const
{
    return {Black->value(), White->value(), Gamma->value()};
}

// Takes the settings from the full picture, not from the small copy, and leaves the redrawing to
// the handlers of the boxes it changes.
void LevelsDialog::Auto()
{
    const LevelsSettings settings = AutoLevels(gray_);
    // Widen the limits first, so neither box holds the other back.
    Black->setMaximum(254);
    White->setMinimum(1);
    // Going from 10 and 50 to 80 and 200, Black would stop at 49 under the old limit. Now it takes
    // 80, which pushes White to 81; the next line then sets White to 200 and so Black's maximum to
    // 199.
    Black->setValue(settings.black);
    White->setValue(settings.white);
    Gamma->setValue(settings.gamma);
}

void LevelsDialog::ShowPreview()
{
    Histogram->setPixmap(HistogramPicture(GrayHistogram(gray_), Black->value(), White->value()));
    const std::optional<QImage> preview = Levelled(small_, Settings());
    // When Levelled gives no image, the label keeps the preview it had.
    if (preview) {
        Preview->setPixmap(QPixmap::fromImage(*preview));
    }
}

LengthDialog::LengthDialog(QWidget *parent, const QString &title, const QString &text, double value,
                           double largest, ProgramUnit unit, bool withColour)
    : QDialog(parent)
{
    setObjectName(title + QStringLiteral("Dialog"));
    setWindowTitle(title);
    LengthBox = new QDoubleSpinBox(this);
    LengthBox->setObjectName(QStringLiteral("Length"));
    // Whole thousandths of an inch, hundredths of a millimetre.
    LengthBox->setDecimals(unit == ProgramUnit::Inch ? 3 : 2);
    LengthBox->setSingleStep(unit == ProgramUnit::Inch ? 0.01 : 0.25);
    LengthBox->setRange(0, largest);
    // Set after the decimals and the range, because the box rounds and clips a value as it
    // arrives: with the default two decimals, 0.125 would lose its last digit.
    LengthBox->setValue(value);
    LengthBox->setSuffix(QStringLiteral(" ") + UnitSymbol(unit));
    auto *form = new QFormLayout;
    form->addRow(text, LengthBox);
    if (withColour) {
        Colour = new QComboBox(this);
        Colour->setObjectName(QStringLiteral("Colour"));
        // White() relies on this order: index 0 is white.
        Colour->addItem(QStringLiteral("White (left uncut)"));
        Colour->addItem(QStringLiteral("Black (cut to the full depth)"));
        form->addRow(QStringLiteral("&Colour"), Colour);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(buttons);
}

double LengthDialog::Length() const
{
    return LengthBox->value();
}

bool LengthDialog::White() const
{
    // Without the colour box Colour is null, and the answer is white.
    return !Colour || Colour->currentIndex() == 0;
}
