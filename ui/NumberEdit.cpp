#include "ui/NumberEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "engine/NumberText.h"

QString WithFullStop(const QString &text)
{
    // There are no thousands separators in a box: a comma is someone's decimal separator (a
    // keypad's decimal key gives one), never a grouping of digits.
    if (text.count(u',') != 1 || text.contains(u'.'))
        return text;
    QString replaced = text;
    replaced.replace(u',', u'.');
    return replaced;
}

NumberText ClassifyNumberText(const QString &text)
{
    if (StrToFloat(text.toStdString()))
        return NumberText::Converts;
    // StrToFloat already takes a text that ends in the separator or in an exponent's letter or
    // sign ("1.", "1e", "1e-"). What it refuses on the way to a number is the empty text and
    // the lone sign, which are where every number starts when the box has been cleared.
    QString bare = text;
    bare.remove(u' ');
    if (bare.isEmpty() || bare == QLatin1String("-") || bare == QLatin1String("+"))
        return NumberText::OnItsWay;
    return NumberText::Refused;
}

NumberGuard::NumberGuard(QLineEdit *box, QString fallback, std::function<void()> refused)
    : QValidator(box), fallback_(std::move(fallback)), refused_(std::move(refused))
{
    box->installEventFilter(this);
}

QValidator::State NumberGuard::validate(QString &text, int &caret) const
{
    Q_UNUSED(caret);
    text = WithFullStop(text);
    switch (ClassifyNumberText(text)) {
    case NumberText::Converts:
        return Acceptable;
    case NumberText::OnItsWay:
        return Intermediate;
    case NumberText::Refused:
        break;
    }
    if (refused_)
        refused_();
    return Invalid;
}

void NumberGuard::fixup(QString &text) const
{
    if (ClassifyNumberText(text) != NumberText::Converts)
        text = fallback_;
}

bool NumberGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String(",")) {
            QKeyEvent stop(QEvent::KeyPress, Qt::Key_Period, key->modifiers(), QStringLiteral("."),
                           key->isAutoRepeat(), ushort(key->count()));
            QCoreApplication::sendEvent(watched, &stop);
            return true;
        }
    }
    return QValidator::eventFilter(watched, event);
}

NumberGuard *SetNumberGuard(QLineEdit *box, const QString &fallback, std::function<void()> refused)
{
    auto *guard = new NumberGuard(box, fallback, std::move(refused));
    box->setValidator(guard);
    return guard;
}

namespace {

const NumberGuard *GuardOf(const QLineEdit *box)
{
    return dynamic_cast<const NumberGuard *>(box->validator());
}

} // namespace

void SetNumberFallback(QLineEdit *box, const QString &fallback)
{
    // The guard is a child of the box; QLineEdit only hands out a const validator.
    for (NumberGuard *guard : box->findChildren<NumberGuard *>(Qt::FindDirectChildrenOnly)) {
        if (guard == box->validator())
            guard->SetFallback(fallback);
    }
}

void GuardNumberText(QLineEdit *box)
{
    const NumberGuard *guard = GuardOf(box);
    if (!guard || ClassifyNumberText(box->text()) != NumberText::Refused)
        return;
    // Setting the fallback runs this guard once more; the fallback converts.
    box->setText(guard->Fallback());
}

void CommitNumberText(QLineEdit *box)
{
    const NumberGuard *guard = GuardOf(box);
    if (guard && ClassifyNumberText(box->text()) != NumberText::Converts)
        box->setText(guard->Fallback());
}
